/*
 * Checks that sheet text is parsed into a CueSheet: album fields, plus per-track number, FILE,
 * INDEX 01 position in CD frames and source line. The helpers render each track as one text line,
 * so a whole list compares in one expectation, and build sheets of any track count. The cases
 * cover a ripper's REM lines, encodings and line breaks, multi-file sheets, tracks without INDEX
 * 01, and texts libcue cuts short. They also cover the 99-track limit, the CueError messages for
 * refused input, state left between parses and across threads, and reading from disk.
 */
#include "media/cue_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/mp3_fixture.h"

namespace tarvolin::media {
namespace {

using ::testing::HasSubstr;

// As a ripper writes one for a single-file image, with the REM lines it adds. The comment holds
// DATE, which libcue would take for a REM DATE of its own.
const std::string kRipped = R"(REM GENRE "Hard Rock"
REM DATE 1994
REM DISCID 8D0A6A0B
REM COMMENT "UPDATED rip, ExactAudioCopy v1.0b3"
PERFORMER "The Band"
TITLE "The Album"
FILE "The Band - The Album.mp3" MP3
  TRACK 01 AUDIO
    TITLE "First"
    PERFORMER "Singer"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Second"
    INDEX 00 03:10:00
    INDEX 01 03:12:37

  TRACK 03 AUDIO
    TITLE "Third"
    PERFORMER "Guest"
    REM REPLAYGAIN_TRACK_GAIN -7.20 dB
    INDEX 00 06:59:70
    INDEX 01 07:00:00
)";

// mm:ss:ff in CD frames.
constexpr std::int64_t frames(int minutes, int seconds, int frames) {
    // Worked example: frames(3, 12, 37) is (3 * 60 + 12) * 75 + 37 = 192 * 75 + 37 = 14437, the
    // value expected for track 2 of kRipped.
    return (minutes * 60 + seconds) * 75 + frames;
}

// Each track becomes "number file index01 @line", so a failure shows every field of every track at
// once.
std::string asText(const std::vector<CueTrack>& tracks) {
    std::string out;
    for (const CueTrack& t : tracks) {
        out += std::to_string(t.number) + " " + t.file + " " + std::to_string(t.index01) + " @" +
               std::to_string(t.line) + "\n";
    }
    return out;
}

// Used to drop the final line break from a sheet; s must not be empty, since pop_back needs a
// character to remove.
std::string chopped(std::string s) {
    s.pop_back();
    return s;
}

// The REM COMMENT line also holds DATE, yet the date must stay 1994. Track 2 has no PERFORMER and
// reads as empty, so the album performer is not copied down.
TEST(CueSheet, ReadsARippersSheet) {
    const CueSheet sheet = parseCueSheet(kRipped);
    EXPECT_EQ(sheet.title, "The Album");
    EXPECT_EQ(sheet.performer, "The Band");
    EXPECT_EQ(sheet.date, "1994");
    EXPECT_EQ(sheet.genre, "Hard Rock");
    ASSERT_EQ(sheet.tracks.size(), 3u);
    EXPECT_EQ(sheet.tracks[0].title, "First");
    EXPECT_EQ(sheet.tracks[0].performer, "Singer");
    EXPECT_EQ(sheet.tracks[1].title, "Second");
    EXPECT_EQ(sheet.tracks[1].performer, "");
    EXPECT_EQ(sheet.tracks[2].performer, "Guest");
    const std::string file = "The Band - The Album.mp3";
    EXPECT_EQ(asText(sheet.tracks), "1 " + file + " 0 @11\n" +          //
                                        "2 " + file + " 14437 @15\n" +  //
                                        "3 " + file + " " +             //
                                        std::to_string(frames(7, 0, 0)) + " @22\n");
}

// The same sheet in each encoding and line break a sheet comes in.
TEST(CueSheet, ReadsEveryEncodingAsUtf8) {
    const auto sheet = [](std::string performer, std::string title, std::string eol) {
        return "PERFORMER \"" + performer + "\"" + eol + "TITLE \"" + title + "\"" + eol +
               "FILE \"a.mp3\" MP3" + eol + "  TRACK 01 AUDIO" + eol + "    TITLE \"" + title +
               "\"" + eol + "    INDEX 01 00:00:00" + eol;
    };
    // The Windows-1252 cases give the same texts in single-byte form; every case must come out as
    // the UTF-8 literals below.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", sheet("Motörhead", "Café ’Night’", "\n")},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" + sheet("Motörhead", "Café ’Night’", "\n")},
        {"Windows-1252", sheet("Mot\xF6rhead", "Caf\xE9 \x92Night\x92", "\n")},
        {"Windows-1252, CRLF", sheet("Mot\xF6rhead", "Caf\xE9 \x92Night\x92", "\r\n")},
        {"UTF-8, CR only", sheet("Motörhead", "Café ’Night’", "\r")},
        {"UTF-8, no last line break", chopped(sheet("Motörhead", "Café ’Night’", "\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CueSheet read = parseCueSheet(c.bytes);
        EXPECT_EQ(read.performer, "Motörhead");
        EXPECT_EQ(read.title, "Café ’Night’");
        ASSERT_EQ(read.tracks.size(), 1u);
        EXPECT_EQ(read.tracks[0].title, "Café ’Night’");
        EXPECT_EQ(read.tracks[0].line, 6);
    }
}

// Each track keeps the FILE it stands under, and its times count from that file's start. The
// second FILE comes between track 2's INDEX 00 and INDEX 01: its pregap ends the first file.
TEST(CueSheet, KeepsEachTracksFileInAMultiFileSheet) {
    // Track 2's INDEX 00 lies in one.mp3, but its INDEX 01 comes after FILE "two.mp3", so the
    // track belongs to two.mp3 and starts at frame 0 there.
    const CueSheet sheet = parseCueSheet(R"(TITLE "Multi"
FILE "one.mp3" MP3
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 00 04:00:00
FILE "two.mp3" MP3
    INDEX 01 00:00:00
  TRACK 03 AUDIO
    INDEX 01 03:00:00
  TRACK 04 AUDIO
    INDEX 01 05:00:00
FILE "three.mp3" MP3
  TRACK 05 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:02:00
  TRACK 06 AUDIO
    INDEX 01 01:00:00
)");
    // Times count from each file's own start: 03:00:00 gives 180 * 75 = 13500, 05:00:00 gives
    // 22500, 00:02:00 gives 150 and 01:00:00 gives 4500.
    EXPECT_EQ(asText(sheet.tracks),
              "1 one.mp3 0 @4\n"
              "2 two.mp3 0 @8\n"
              "3 two.mp3 13500 @10\n"
              "4 two.mp3 22500 @12\n"
              "5 three.mp3 150 @16\n"
              "6 three.mp3 4500 @18\n");
}

TEST(CueSheet, TellsATrackWithoutIndex01ByItsTrackLine) {
    const CueSheet sheet = parseCueSheet(R"(FILE "a.mp3" MP3
  TRACK 01 AUDIO
    TITLE "Hidden"
    INDEX 00 00:00:00
  TRACK 02 AUDIO
    TITLE "No index at all"
  TRACK 03 AUDIO
    INDEX 01 00:05:00
)");
    EXPECT_EQ(asText(sheet.tracks),
              "1 a.mp3 -1 @2\n"
              "2 a.mp3 -1 @5\n"
              "3 a.mp3 375 @8\n");
    // A track with no INDEX still keeps the fields written under it.
    EXPECT_EQ(sheet.tracks[1].title, "No index at all");
}

// libcue cuts a text at about 1 KB, which may split a character: "a" and then two-byte ones
// make the cut fall inside one, whether libcue keeps an odd or an even count of bytes.
TEST(CueSheet, ATextCutByLibcueIsStillUtf8) {
    // "a" and "ab" give odd and even byte offsets before the two-byte characters, so either cut
    // length lands inside a character in one of the two runs.
    for (const std::string start : {"a", "ab"}) {
        std::string title = start;
        for (int i = 0; i < 700; ++i) {
            title += "é";
        }
        const CueSheet sheet = parseCueSheet(
            "TITLE \"" + title + "\"\nFILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 0\n");
        EXPECT_GT(sheet.title.size(), 1000u);
        // Once the one- or two-byte start is removed, an even remainder means only whole two-byte
        // characters were kept.
        EXPECT_EQ((sheet.title.size() - start.size()) % 2, 0u) << start;
        // The result must be a prefix of the input: characters are dropped only at the end, and
        // none is altered.
        EXPECT_TRUE(title.starts_with(sheet.title));
    }
}

// One FILE with n tracks, track i at frame i.
std::string sheetOfTracks(int n) {
    std::string sheet = "FILE \"a.mp3\" MP3\n";
    for (int i = 1; i <= n; ++i) {
        sheet += "TRACK " + std::to_string(i) + " AUDIO\nINDEX 01 " + std::to_string(i) + "\n";
    }
    return sheet;
}

// 99 is the most a sheet holds, and all as many as libcue keeps apart.
TEST(CueSheet, ReadsAllOf99Tracks) {
    const CueSheet sheet = parseCueSheet(sheetOfTracks(99));
    ASSERT_EQ(sheet.tracks.size(), 99u);
    EXPECT_EQ(asText({sheet.tracks.back()}), "99 a.mp3 99 @199\n");
}

// Each case must throw a CueError whose message contains the text given. Any other exception type
// escapes the catch and fails the test.
TEST(CueSheet, RefusesWhatIsNoSheetSaying) {
    const std::string tooMany = sheetOfTracks(100);
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "no TRACK line"},
        {"\x89PNG\r\n\x1a\n", "no TRACK line"},
        {std::string("\xFF\xFE"
                     "F\0I\0L\0E\0",
                     10),
         "UTF-16"},
        {"FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\n", "line 2: TRACK 1 has no lines under it"},
        {"FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nREM COMMENT x\nTRACK 02 AUDIO\nINDEX 01 0\n",
         "line 2: TRACK 1 has no lines under it"},
        {"file \"a.mp3\" mp3\ntrack 01 audio\nindex 01 00:00:00\n", "no TRACK line"},
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: TRACK 1 comes before any FILE"},
        {"FILE \"a.ogg\" OGG\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: a FILE line"},
        {"FILE \"a.mp3\" MP3\nTRACK AUDIO\nINDEX 01 00:00:00\n", "line 2: TRACK without"},
        {"FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nTITLE \"open\nTRACK 02 AUDIO\nTITLE \"x\"\n",
         "2 TRACK lines"},
        {"FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 99999999:00:00\n",
         "line 3: an INDEX time too large"},
        {"FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\n\xFF INDEX 01 99999999:00:00\n",
         "line 3: an INDEX time too large"},
        {tooMany, "line 200: more than 99 tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        try {
            parseCueSheet(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const CueError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.why));
        }
    }
}

// libcue keeps its scanner's state from one sheet to the next: a sheet that ends inside a
// command must not change how the next one reads.
TEST(CueSheet, ASheetLeavesNothingBehindForTheNext) {
    const std::string good = "FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:05\n";
    const std::string before[] = {good + "TITLE", good + "TITLE\n", good + "REM DATE\n",
                                  good + "REM GENRE\n", sheetOfTracks(99) + "TITLE\n"};
    for (const std::string& sheet : before) {
        SCOPED_TRACE(sheet.substr(sheet.size() - 10));
        try {
            // Errors from the unfinished sheet are ignored on purpose; only the next parse is
            // checked.
            parseCueSheet(sheet);
        } catch (const CueError&) {
        }
        EXPECT_EQ(asText(parseCueSheet(good).tracks), "1 a.mp3 5 @3\n");
    }
}

// libcue parses with global state: sheets read at once on several threads must not mix.
TEST(CueSheet, ReadsOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // Each thread parses its own file name and frame 300 times; the 400-character title makes
        // each parse longer, so parses overlap. Each thread writes only wrong[t].
        threads.emplace_back([t, &wrong] {
            const std::string sheet =
                "FILE \"" + std::to_string(t) + ".mp3\" MP3\nTRACK 01 AUDIO\nTITLE \"" +
                std::string(400, 'x') + "\"\nINDEX 01 " + std::to_string(t) + "\n";
            for (int i = 0; i < 300; ++i) {
                const CueTrack track = parseCueSheet(sheet).tracks.at(0);
                // Counts a parse that returned another thread's file or frame.
                wrong[t] += track.file != std::to_string(t) + ".mp3" || track.index01 != t;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CueSheet, ReadsAFileAndNamesItInErrors) {
    test::TempDir dir;
    // A file holding kRipped must read like the text itself.
    const auto path = dir.write("a.cue", test::Bytes(kRipped.begin(), kRipped.end()));
    EXPECT_EQ(readCueSheet(path).tracks.size(), 3u);

    const auto notASheet = dir.write("b.cue", test::Bytes(10, 'x'));
    // 5u << 20 is 5,242,880 bytes of spaces.
    const auto tooLarge = dir.write("c.cue", test::Bytes(5u << 20, ' '));
    // Four inputs: ten bytes that are no sheet, an oversized file, a missing file and a directory.
    // Each message must name the path in the form "Cannot read <path>: ".
    for (const auto& bad : {notASheet, tooLarge, dir.file("missing.cue"), dir.path()}) {
        SCOPED_TRACE(bad);
        try {
            readCueSheet(bad);
            ADD_FAILURE() << "no error";
        } catch (const CueError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Cannot read " + bad.string() + ": "));
        }
    }
}

}  // namespace
}  // namespace tarvolin::media
