#pragma once

// The real encoder-made files in tests/data and what ffprobe and mpg123 said about them when
// tests/data/make-fixtures made them (expected.tsv); where the album files' passages and the
// silences between them lie (album.tsv).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvolin::test {

struct ExpectedFile {
    std::string file;
    std::int64_t size = 0;
    int layer = 0;        // 1, 2 or 3
    std::string version;  // "1", "2" or "2.5"
    int sampleRate = 0;   // Hz
    int channels = 0;
    std::int64_t framesFfprobe = 0;
    std::int64_t framesMpg123 = 0;
    std::int64_t audioFirst = 0;  // 1-based first byte of the first audio frame
    std::int64_t audioLast = 0;   // 1-based last byte of the last audio frame
    std::string vbrTag;           // "Xing", "Info" or "none"
    std::int64_t vbrTagOffset = -1;
    bool id3v2 = false;
    bool id3v1 = false;

    std::filesystem::path path() const { return std::filesystem::path(TARVOLIN_TEST_DATA) / file; }
};

// Every row of expected.tsv; fails the calling test (and returns nothing) when it is unreadable.
std::vector<ExpectedFile> expectedFiles();

// A stretch of an album file: "sound" (a passage), "silence" (digital zero) or "hiss", in
// seconds from its first audio frame.
struct AlbumPart {
    std::string kind;
    double start = 0;
    double end = 0;
};

struct AlbumFile {
    std::string file;
    std::string sheet;  // its CUE sheet, in tests/data
    std::vector<AlbumPart> parts;

    std::filesystem::path path() const { return std::filesystem::path(TARVOLIN_TEST_DATA) / file; }
    std::filesystem::path sheetPath() const {
        return std::filesystem::path(TARVOLIN_TEST_DATA) / sheet;
    }
};

// Every row of album.tsv; fails the calling test (and returns nothing) when it is unreadable.
std::vector<AlbumFile> albumFiles();

}  // namespace tarvolin::test
