#pragma once

// CUE sheets through libcue: the album's texts and, per track, its FILE and where INDEX 01 lies
// in it. Nothing of libcue shows here, so it can be replaced in cue_sheet.cpp alone.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin::media {

struct CueTrack {
    int number = 0;             // TRACK nn
    std::string title{};        // UTF-8; empty when absent
    std::string performer{};    // the track's own; empty when absent
    std::string file{};         // the FILE the track belongs to, as written in the sheet
    std::int64_t index01 = -1;  // INDEX 01 in CD frames (75 per second) from the start of its
                                // FILE; -1 when absent
    int line = 0;  // 1-based line of the sheet where the track's INDEX 01 stands (else its TRACK)
};

struct CueSheet {
    std::string title{};             // the album's TITLE
    std::string performer{};         // the album's PERFORMER
    std::string date{};              // REM DATE
    std::string genre{};             // REM GENRE
    std::vector<CueTrack> tracks{};  // in the sheet's order; never empty
};

// what() says what is wrong with the sheet (or the file), in words a user can act on.
struct CueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A sheet's bytes: UTF-8 with or without a BOM, else (not valid UTF-8) read as Windows-1252.
// Every text comes out in UTF-8. Throws CueError when the bytes are no sheet libcue can read.
CueSheet parseCueSheet(std::string_view bytes);

// Reads and parses a file of at most a few MB. Throws CueError, naming the file, when it cannot
// be read or parsed.
CueSheet readCueSheet(const std::filesystem::path& path);

}  // namespace tarvolin::media
