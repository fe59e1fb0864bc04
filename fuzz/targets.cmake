# The fuzz targets: fuzz/NAME_fuzzer.cpp holds the entry point of target NAME, fuzz/corpus/NAME
# its corpus. Included by fuzz/CMakeLists.txt (libFuzzer builds, clang) and by tests/robust (the
# replay of every corpus in each test build, any compiler).
set(TARVOLIN_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# The names of the targets whose code is built; the CLI's comes with tarvolin-cli.
function(tarvolin_fuzz_targets out)
    set(names scan xing id3v1)
    if(TARGET tarvolin_media)
        list(APPEND names id3v2 cue)
    endif()
    if(TARGET tarvolin_edit)
        list(APPEND names plan)
    endif()
    if(TARGET tarvolin_cli_commands)
        list(APPEND names cli_args)
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# An executable around target NAME's entry point; extra arguments are more sources (a main).
function(tarvolin_add_fuzz_executable exe name)
    add_executable(${exe} ${TARVOLIN_FUZZ_DIR}/${name}_fuzzer.cpp
                          ${TARVOLIN_FUZZ_DIR}/scratch_file.cpp ${ARGN})
    target_include_directories(${exe} PRIVATE ${TARVOLIN_FUZZ_DIR})
    if(name STREQUAL "cli_args")
        target_link_libraries(${exe} PRIVATE tarvolin_cli_commands)
    elseif(name STREQUAL "id3v2" OR name STREQUAL "cue")
        target_link_libraries(${exe} PRIVATE tarvolin_media)
    elseif(name STREQUAL "plan")
        target_link_libraries(${exe} PRIVATE tarvolin_edit)
    else()
        target_link_libraries(${exe} PRIVATE tarvolin_core)
    endif()
endfunction()
