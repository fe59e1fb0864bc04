// Files made by real encoders (tests/data/make-fixtures), checked against what ffprobe and
// mpg123 reported about them when they were made (tests/data/expected.tsv).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/frame_analysis.h"
#include "core/mp3_file.h"

namespace tarvolin::core {
namespace {

const std::filesystem::path kData = TARVOLIN_TEST_DATA;

using Row = std::map<std::string, std::string>;

// Skips blank lines and lines that start with #. The first remaining line names the columns, and
// each later line becomes a map from column to cell. Cells past the last column are dropped, and a
// short row lacks the later keys, so row.at on them throws. A missing file yields no rows.
std::vector<Row> expectedRows() {
    std::ifstream in(kData / "expected.tsv");
    std::vector<std::string> columns;
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) {
            cells.push_back(cell);
        }
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        Row row;
        for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
            row[columns[i]] = cells[i];
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RealFiles, ScanAndWalkAgreeWithIndependentReaders) {
    const auto rows = expectedRows();
    // Requiring at least ten rows makes an unreadable or emptied table fail here instead of
    // passing with nothing checked.
    ASSERT_GE(rows.size(), 10u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("file"));
        Mp3FileRecord r;
        ASSERT_TRUE(scanMp3File(kData / row.at("file"), r));
        const std::int64_t frames = std::stoll(row.at("frames_ffprobe"));
        EXPECT_EQ(r.audioStart, std::stoll(row.at("audio_first")));
        EXPECT_EQ(r.audioEnd, std::stoll(row.at("audio_last")));
        EXPECT_EQ(r.isVbr(), row.at("vbr_tag") == "Xing");
        EXPECT_EQ(r.frameCount, frames);
        // The layer column holds the layer number, while layerIndex is the header's value, so
        // Layer III gives 1.
        EXPECT_EQ(r.layerIndex, 4 - std::stoi(row.at("layer")));
        EXPECT_EQ(r.hasId3v1, row.at("id3v1") == "1");
        EXPECT_EQ(r.hasId3v2, row.at("id3v2") == "1");
        FrameIndex index;
        NoProgress progress;
        EXPECT_EQ(analyseFrames(r, index, progress), frames + 1);
    }
}

TEST(RealFiles, LameTagTextsAreRead) {
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(kData / "lame_id3v1.mp3", r));
    // The text is cut at the first NUL, because the record keeps the tag's NUL padding.
    EXPECT_EQ(r.title.substr(0, r.title.find('\0')), "Caf\xC3\xA9 Tune");
    EXPECT_EQ(r.artist.substr(0, r.artist.find('\0')), "Tarvolin Fixtures");
    EXPECT_EQ(r.year, "2024");
    // genreItem is the tag's genre byte plus one.
    EXPECT_EQ(r.genreItem, 9);  // Jazz
}

}  // namespace
}  // namespace tarvolin::core
