#pragma once

#include <string_view>

namespace tarvolin::ui {

// What Help > About shows: a plain message box with an OK button and no icon.
struct AboutText {
    std::string_view title;
    std::string_view text;
};

constexpr AboutText aboutText() {
    return {"Tarvolin Version 1.0",
            "Tarvolin cuts, splits, joins and previews MP3 files without re-encoding them."};
}

}  // namespace tarvolin::ui
