/*
 * Makes file names for split sections. padded zero-fills numbers to a width from
 * sectionNumberWidth. sectionFileName and sectionNamePattern give the default name and the default
 * pattern. expandSectionPattern scans a pattern left to right, replacing "{n:0W}" fields and the
 * named fields, and expandNamePattern calls it with only a number, a width and the input's name.
 */
#include "edit/tools/section_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace tarvolin::edit {

int sectionNumberWidth(std::int64_t n) {
    // A negative n counts as 0. For example, n = 7 gives 2 digits and n = 120 gives 3.
    return std::max(2, static_cast<int>(std::to_string(std::max<std::int64_t>(n, 0)).size()));
}

namespace {

std::string padded(std::int64_t k, int width) {
    std::string digits = std::to_string(k);
    if (static_cast<int>(digits.size()) < width) {
        // A number already as wide as width is left as it is, and a width of 0 or below adds
        // nothing.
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

namespace {

// A field's text as part of a file name.
std::string nameSafe(std::string_view text) {
    std::string safe(text);
    std::replace_if(
        safe.begin(), safe.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
    return safe;
}

// The width of "{n:0W}" at the start of text, its length beside; nothing when it is not one.
std::optional<std::pair<int, std::size_t>> paddedNumberField(std::string_view text) {
    if (!text.starts_with("{n:0")) {
        return std::nullopt;
    }
    std::size_t end = 4;
    // end < 6 allows at most two width digits, so "{n:0123}" is not a field and is copied as text.
    while (end < text.size() && end < 6 && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    // end == 4 rejects "{n:0}", where no digit follows "{n:0". "{n:02}" gives width 2 and length
    // 6.
    if (end == 4 || end >= text.size() || text[end] != '}') {
        return std::nullopt;
    }
    return std::pair(std::stoi(std::string(text.substr(4, end - 4))), end + 1);
}

}  // namespace

std::string expandSectionPattern(std::string_view pattern, const SectionNameFields& fields) {
    const std::pair<std::string_view, std::string> texts[] = {
        {kNumberField, padded(fields.number, fields.width)},
        {kNameField, fields.name},
        {"{title}", nameSafe(fields.title)},
        {"{artist}", nameSafe(fields.artist)},
        {"{album}", nameSafe(fields.album)},
    };
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        // Replacements are appended and never scanned again, so a title that contains "{n}" stays
        // as written.
        if (const auto number = paddedNumberField(rest)) {
            out += padded(fields.number, number->first);
            i += number->second;
            continue;
        }
        // No field text is a prefix of another ("{n}" differs from "{name}" at its third
        // character), so the array's order does not change the result.
        const auto field = std::find_if(std::begin(texts), std::end(texts), [rest](const auto& f) {
            return rest.starts_with(f.first);
        });
        if (field != std::end(texts)) {
            out += field->second;
            i += field->first.size();
        } else {
            // Text that starts no field, including a lone '{', is copied one character at a time.
            out += pattern[i++];
        }
    }
    return out;
}

std::string expandNamePattern(std::string_view pattern, std::int64_t k, std::string_view name,
                              int width) {
    return expandSectionPattern(pattern, {.number = k, .width = width, .name = std::string(name)});
}

}  // namespace tarvolin::edit
