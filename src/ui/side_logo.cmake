# The gradient strip down the left edge of the main window, kept in a library of its own so it
# can be built and tested without the rest of the window.
add_library(tarvolin_side_logo STATIC
    ${CMAKE_CURRENT_LIST_DIR}/side_logo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/side_logo.h
)
target_include_directories(tarvolin_side_logo PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tarvolin_side_logo PUBLIC Qt6::Widgets)
set_target_properties(tarvolin_side_logo PROPERTIES AUTOMOC ON)
