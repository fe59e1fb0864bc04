#include "edit/tools/section_names.h"

#include <algorithm>

namespace tarvolin::edit {

int sectionNumberWidth(std::int64_t n) {
    return std::max(2, static_cast<int>(std::to_string(std::max<std::int64_t>(n, 0)).size()));
}

namespace {

std::string padded(std::int64_t k, int width) {
    std::string digits = std::to_string(k);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

}  // namespace

std::string sectionFileName(std::string_view stem, std::int64_t k, std::int64_t n) {
    return std::string(stem) + " - part " + padded(k, sectionNumberWidth(n)) + ".mp3";
}

std::string sectionNamePattern(std::string_view stem) {
    return std::string(stem) + " - part " + std::string(kNumberField) + ".mp3";
}

std::string expandNamePattern(std::string_view pattern, std::int64_t k, std::string_view name,
                              int width) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.substr(i).starts_with(kNumberField)) {
            out += padded(k, width);
            i += kNumberField.size();
        } else if (pattern.substr(i).starts_with(kNameField)) {
            out += name;
            i += kNameField.size();
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace tarvolin::edit
