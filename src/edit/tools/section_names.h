#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Names of split sections: the name offered for each, and names made from one pattern.
namespace tarvolin::edit {

// Where a pattern puts the section number, and the name of the input without its extension.
inline constexpr std::string_view kNumberField = "{n}";
inline constexpr std::string_view kNameField = "{name}";

// Digits of a section number among n sections: as many as n has, at least two, so that a file
// manager lists the sections in order.
int sectionNumberWidth(std::int64_t n);

// "song - part 03.mp3": section k of n of a file whose name without its extension is stem.
std::string sectionFileName(std::string_view stem, std::int64_t k, std::int64_t n);

// The pattern first offered for naming every section at once: "song - part {n}.mp3".
std::string sectionNamePattern(std::string_view stem);

// What a section's name is made of.
struct SectionNameFields {
    std::int64_t number = 1;
    int width = 1;        // digits of {n} at least
    std::string name{};   // the input's name without its extension
    std::string title{};  // the section's tag texts
    std::string artist{};
    std::string album{};
};

// pattern with "{n}" replaced by the number (width digits at least), "{n:02}" by the number in
// two digits at least (any count), "{name}", "{title}", "{artist}" and "{album}" by their texts,
// in which '/' and NUL (not allowed in a file's name) become '_'. Other text stays as it is.
std::string expandSectionPattern(std::string_view pattern, const SectionNameFields& fields);

// pattern with each "{n}" replaced by k, written with at least width digits (leading zeros),
// and each "{name}" by name.
std::string expandNamePattern(std::string_view pattern, std::int64_t k, std::string_view name,
                              int width = 1);

}  // namespace tarvolin::edit
