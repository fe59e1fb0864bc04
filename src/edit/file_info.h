#pragma once

// The texts the program shows for an open file: the rows of the MPEG information panel, the tag
// panel's texts and where the bytes that are not MPEG audio lie. The command line prints them;
// the window's panels can show the same texts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/id3v1.h"
#include "core/mp3_file.h"

namespace tarvolin::edit {

struct InfoRow {
    std::string_view caption;  // "Size:", "Type:", ...
    std::string value;         // "41796 bytes", "MPEG Version 1 Layer III", ...
};

inline constexpr std::size_t kMpegInfoRowCount = 13;
inline constexpr std::size_t kTagRowCount = 6;

// Rows "Size:" to "Check Sum:" of the MPEG information panel, top to bottom.
std::array<InfoRow, kMpegInfoRowCount> mpegInfoRows(const core::Mp3FileRecord& record);

// "Title:" ... "Comment:" and "Genre:", as the tag panel's boxes show them (a text ends at its
// first NUL, as in a text box).
std::array<InfoRow, kTagRowCount> tagRows(const core::Mp3FileRecord& record);

// A sampling rate in kHz without trailing zeros: 44100 gives "44.1 kHz", 48000 "48 kHz".
std::string samplingRateText(int hertz);

// The genre list item's text: empty for item 0 and for anything outside the list.
std::string_view genreName(int genreItem);

// The part of a tag text that a text box shows: everything before the first NUL.
std::string_view shownText(std::string_view text);

// The tag panel's fields after opening record: its tag with each text cut at its first NUL.
// A save with the panel untouched writes these, in the window and on the command line alike.
core::Id3v1Fields shownFields(const core::Mp3FileRecord& record);

// A stretch of bytes, first and last position both included.
struct ByteStretch {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t size() const { return last - first + 1; }
};

// The non-MPEG bytes before the first audio frame, if any.
std::optional<ByteStretch> leadingData(const core::Mp3FileRecord& record);
// The non-MPEG bytes after the last whole audio frame (before an ID3v1 tag), if any.
std::optional<ByteStretch> trailingData(const core::Mp3FileRecord& record);
// Whether "View Data" has anything to show.
bool hasNonMpegData(const core::Mp3FileRecord& record);

}  // namespace tarvolin::edit
