// A CUE sheet's tracks as sections of one file: cut at the frame nearest each INDEX 01, tagged
// with the sheet's texts, and refused, naming the line, when the sheet does not fit the file.
#include "edit/tools/cue_split.h"

#include <gtest/gtest.h>

#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {
namespace {

// Seconds per 1152-sample frame at 44.1 kHz, about 26.12 ms.
constexpr double kFrame = 1152.0 / 44100;
// 2000 × 26.12 ms = 52.24 s, the audio end quoted in the past-the-end refusal.
constexpr std::int64_t kFrames = 2000;  // 52.2 s

// Times are mm:ss:ff at 75 frames per second. Track 2 has a pregap INDEX 00 and its own PERFORMER.
const char* const kAlbum = R"(REM GENRE Rock
REM DATE 1999
PERFORMER "The Band"
TITLE "The Album"
FILE "album.mp3" MP3
  TRACK 01 AUDIO
    TITLE "One"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Two"
    PERFORMER "A Guest"
    INDEX 00 00:09:70
    INDEX 01 00:10:00
  TRACK 03 AUDIO
    TITLE "Three"
    INDEX 01 00:30:37
)";

TEST(CueSplit, TracksStartAtTheNearestFrameAndCarryTheSheetsTexts) {
    const CueSplit split = cueSections(media::parseCueSheet(kAlbum), "album.mp3", kFrame, kFrames);
    ASSERT_EQ(split.sections.size(), 3u);
    EXPECT_EQ(split.numbers, (std::vector<std::int64_t>{1, 2, 3}));
    // Frame numbers are 1-based; each track starts one past the rounded frame count of its INDEX
    // 01 time.
    EXPECT_EQ(split.sections[0].first, 1);
    EXPECT_EQ(split.sections[0].last, 383);    // 10 s = 382.8 frames
    EXPECT_EQ(split.sections[1].first, 384);   // INDEX 01, not the pregap's INDEX 00
    EXPECT_EQ(split.sections[2].first, 1168);  // 30 s + 37/75 = 1167.3 frames
    // The last track runs to kLastFrame, the end of the audio, not a counted frame.
    EXPECT_EQ(split.sections[2].last, kLastFrame);
    const media::Id3v2Changes& two = split.sections[1].texts;
    EXPECT_EQ(two.title, "Two");
    // A track's PERFORMER overrides the sheet's; track 1 has none, so it keeps the sheet's.
    EXPECT_EQ(two.artist, "A Guest");
    EXPECT_EQ(split.sections[0].texts.artist, "The Band");
    EXPECT_EQ(two.album, "The Album");
    EXPECT_EQ(two.year, "1999");
    EXPECT_EQ(two.genre, "Rock");
    // The track text is number/total, counting every track of the sheet.
    EXPECT_EQ(two.track, "2/3");
}

TEST(CueSplit, AMultiFileSheetGivesEachFileItsOwnTracks) {
    const char* sheet = R"(FILE "side a.mp3" MP3
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:20:00
FILE "side b.mp3" MP3
  TRACK 03 AUDIO
    INDEX 01 00:00:00
  TRACK 04 AUDIO
    INDEX 01 00:15:00
)";
    const CueSplit split = cueSections(media::parseCueSheet(sheet), "side b.mp3", kFrame, kFrames);
    // Only the named file's tracks are cut, keeping the sheet's numbering; the total still counts
    // all four tracks.
    EXPECT_EQ(split.numbers, (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(split.sections[1].first, 575);  // 15 s = 574.2 frames
    EXPECT_EQ(split.sections[1].texts.track, "4/4");
}

TEST(CueSplit, ASheetThatDoesNotFitTheFileIsRefusedNamingTheLine) {
    struct Case {
        const char* why;
        const char* fileName;
        std::string sheet;
        const char* refusal;
    };
    const std::string head = "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    const Case cases[] = {
        {"another file", "other.mp3", head, "no track of FILE \"other.mp3\""},
        {"backwards", "album.mp3", head + "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
         "line 5: track 2 begins at 00:00:00, not after track 1"},
        {"past the end", "album.mp3", head + "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n",
         "line 5: track 2 begins at 01:00:00, past the end of the audio (00:52.24)"},
        {"no INDEX 01", "album.mp3", head + "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n",
         "track 2 has no INDEX 01"},
    };
    // Each sheet must throw CueRefused with a message containing the expected text; returning
    // without a throw fails the case.
    for (const Case& c : cases) {
        try {
            cueSections(media::parseCueSheet(c.sheet), c.fileName, kFrame, kFrames);
            ADD_FAILURE() << c.why << ": not refused";
        } catch (const CueRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos)
                << c.why << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace tarvolin::edit
