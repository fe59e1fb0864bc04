/*
 * Loads the fixture tables expected.tsv and album.tsv from TARVOLIN_TEST_DATA into ExpectedFile
 * and AlbumFile records. readTsv skips blank and '#' lines, takes the first remaining line as the
 * column names, and hands each later row to a callback as a lookup from column name to field. The
 * two public loaders turn those fields into typed members with stoi, stoll and stod. A row with
 * the wrong field count or an empty table is recorded as a gtest failure, while an unknown column
 * or an unparsable number throws.
 */
#include "cli/expected_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace tarvolin::test {

namespace {

// getline with a tab delimiter gives "a\t\tb" three fields, the middle one empty, but "a\t" only
// one, since no empty field follows a final tab.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

using Row = std::function<const std::string&(const std::string& column)>;

// Calls onRow for every row of tests/data/NAME, a TSV file whose first line that is no
// comment names its columns.
void readTsv(const std::string& name, const std::function<void(const Row&)>& onRow) {
    const auto tsv = std::filesystem::path(TARVOLIN_TEST_DATA) / name;
    std::ifstream in(tsv);
    // A stream that failed to open yields no lines, so rows stays 0 and the check at the end fails
    // as well.
    EXPECT_TRUE(in) << "cannot read " << tsv;
    std::vector<std::string> columns;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> fields = splitTabs(line);
        // The first non-comment line becomes the header, and every later line is matched against
        // it.
        if (columns.empty()) {
            columns = fields;
            continue;
        }
        // A row of the wrong width is reported and skipped, so onRow never sees it.
        if (fields.size() != columns.size()) {
            ADD_FAILURE() << name << ": " << fields.size() << " fields in: " << line;
            continue;
        }
        // The lookup captures fields and columns by reference, so it may be used only during this
        // onRow call; each call scans the header linearly.
        onRow([&](const std::string& column) -> const std::string& {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] == column) {
                    return fields[i];
                }
            }
            // An unknown column escapes through onRow and out of readTsv as an exception.
            throw std::runtime_error(name + " has no column " + column);
        });
        ++rows;
    }
    EXPECT_GT(rows, 0) << tsv << " lists no files";
}

// "sound:0.0000-3.0691 silence:3.0691-5.0691 ..."
std::vector<AlbumPart> albumParts(const std::string& text) {
    std::vector<AlbumPart> parts;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const std::size_t colon = word.find(':');
        const std::size_t dash = word.find('-', colon);
        if (colon == std::string::npos || dash == std::string::npos) {
            throw std::runtime_error("album.tsv: no KIND:START-END: " + word);
        }
        parts.push_back({.kind = word.substr(0, colon),
                         .start = std::stod(word.substr(colon + 1, dash - colon - 1)),
                         .end = std::stod(word.substr(dash + 1))});
    }
    return parts;
}

}  // namespace

std::vector<ExpectedFile> expectedFiles() {
    std::vector<ExpectedFile> files;
    readTsv("expected.tsv", [&files](const Row& at) {
        ExpectedFile f;
        f.file = at("file");
        // stoll and stoi throw on an empty or non-numeric field, which aborts the whole load.
        f.size = std::stoll(at("size"));
        f.layer = std::stoi(at("layer"));
        f.version = at("version");
        f.sampleRate = std::stoi(at("sample_rate"));
        f.channels = std::stoi(at("channels"));
        f.framesFfprobe = std::stoll(at("frames_ffprobe"));
        f.framesMpg123 = std::stoll(at("frames_mpg123"));
        f.audioFirst = std::stoll(at("audio_first"));
        f.audioLast = std::stoll(at("audio_last"));
        f.vbrTag = at("vbr_tag");
        f.vbrTagOffset = std::stoll(at("vbr_tag_offset"));
        // Only the exact text "1" counts as present; "0", "yes" or an empty field all give false.
        f.id3v2 = at("id3v2") == "1";
        f.id3v1 = at("id3v1") == "1";
        files.push_back(f);
    });
    return files;
}

std::vector<AlbumFile> albumFiles() {
    std::vector<AlbumFile> files;
    readTsv("album.tsv", [&files](const Row& at) {
        files.push_back(
            {.file = at("file"), .sheet = at("sheet"), .parts = albumParts(at("parts"))});
    });
    return files;
}

}  // namespace tarvolin::test
