#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvolin::core {

inline constexpr std::size_t kId3v1Size = 128;

// The 148 genre names; the tag panel lists them after an empty item 0.
extern const std::array<std::string_view, 148> genreNames;

// The genre item (k for genreNames[k - 1]) of a genre's name in any case; 0 for a name the
// list lacks.
int genreItemNamed(std::string_view name);

// The five texts and the genre item of the tag panel. Texts in UTF-8.
struct Id3v1Fields {
    std::string title{};
    std::string artist{};
    std::string album{};
    std::string year{};
    std::string comment{};
    int genreItem = 0;  // 0 = none, k = genreNames[k - 1]

    bool empty() const;
};

// text cut or padded with blanks to exactly length characters.
std::string padRight(std::string_view text, std::size_t length);

// UTF-8 <-> ISO-8859-1; a character outside ISO-8859-1 becomes '?'.
std::string utf8ToLatin1(std::string_view utf8);
std::string latin1ToUtf8(std::string_view latin1);

// The 128 tag bytes for fields.
std::array<std::uint8_t, kId3v1Size> buildId3v1Tag(const Id3v1Fields& fields);

// Reads the tag from its 128 bytes; false when they do not start with "TAG".
bool parseId3v1Tag(const std::uint8_t* bytes, Id3v1Fields& fields);

// Appends the tag for fields to the file at path, or does nothing when fields are empty.
// Returns whether a tag was written; throws IoError on failure.
bool writeId3v1Tag(const std::filesystem::path& path, const Id3v1Fields& fields);

}  // namespace tarvolin::core
