// tarvolin-cli info, run as a user runs it, on the real files and on files built byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "cli/expected_files.h"
#include "cli/json_reader.h"
#include "cli/run_cli.h"
#include "cli/text.h"
#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

// Joins a fixture name onto TARVOLIN_TEST_DATA, the data directory set by the build, so the paths
// compared in the output are exactly the paths passed on the command line.
std::string dataFile(const std::string& name) {
    return (std::filesystem::path(TARVOLIN_TEST_DATA) / name).string();
}

// Substring test for the error and help texts, where only part of the output is pinned.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- the real files -------------------------------------------------------------------------

struct PanelCase {
    // Each field holds the exact text the panel prints after its label, so cases compare strings
    // rather than parsed numbers.
    const char* file;
    const char* type;
    const char* bitRate;
    const char* samplingRate;
    const char* frames;
    const char* length;
    const char* channelMode;
    const char* modeExtension;
    const char* copyrighted;
    const char* original;
    const char* checkSum;
};

// Header fields are those of the frame where the search for the audio stopped: for a file that
// opens with an encoder's Xing or Info frame, that frame's header.
constexpr std::array<PanelCase, 18> kPanelCases = {{
    {"ffmpeg_cbr96_id3v2.mp3", "MPEG Version 1 Layer III", "96 kbps", "44.1 kHz", "78", "2 secs",
     "Stereo", "Intensity OFF MS OFF", "No", "No", "No"},
    {"lame_album_cbr16_16k_mono.mp3", "MPEG Version 2 Layer III", "16 kbps", "16 kHz", "741",
     "19 secs", "Single Channel (Mono)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_album_vbr6_16k_mono.mp3", "MPEG Version 2 Layer III", "VBR", "16 kHz", "741", "19 secs",
     "Single Channel (Mono)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_cbr128_44k_stereo.mp3", "MPEG Version 1 Layer III", "128 kbps", "44.1 kHz", "78",
     "2 secs", "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_cbr16_8k_mpeg25_mono.mp3", "MPEG Version 2.5 Layer III", "16 kbps", "8 kHz", "30",
     "0 secs", "Single Channel (Mono)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_cbr64_22k_mpeg2.mp3", "MPEG Version 2 Layer III", "64 kbps", "22.05 kHz", "79", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS ON", "No", "Yes", "No"},
    {"lame_cbr64_44k_mono_crc.mp3", "MPEG Version 1 Layer III", "64 kbps", "44.1 kHz", "78",
     "2 secs", "Single Channel (Mono)", "Intensity OFF MS OFF", "Yes", "Yes", "Yes"},
    {"lame_id3v1.mp3", "MPEG Version 1 Layer III", "128 kbps", "44.1 kHz", "78", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_id3v2_id3v1.mp3", "MPEG Version 1 Layer III", "128 kbps", "44.1 kHz", "78", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_levels_cbr16_16k_mono.mp3", "MPEG Version 2 Layer III", "16 kbps", "16 kHz", "491",
     "12 secs", "Single Channel (Mono)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_levels_vbr6_16k_mono.mp3", "MPEG Version 2 Layer III", "VBR", "16 kHz", "491", "12 secs",
     "Single Channel (Mono)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_vbr_11k_mpeg25.mp3", "MPEG Version 2.5 Layer III", "VBR", "11.025 kHz", "41", "1 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS ON", "No", "Yes", "No"},
    {"lame_vbr_v2_44k_stereo.mp3", "MPEG Version 1 Layer III", "VBR", "44.1 kHz", "78", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"lame_vbr_v4_48k_stereo.mp3", "MPEG Version 1 Layer III", "VBR", "48 kHz", "64", "1 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS ON", "No", "Yes", "No"},
    {"mutagen_id3v23_cover_vbr.mp3", "MPEG Version 1 Layer III", "VBR", "44.1 kHz", "78", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"mutagen_id3v24_utf8.mp3", "MPEG Version 1 Layer III", "128 kbps", "44.1 kHz", "78", "2 secs",
     "Joint Stereo (Stereo)", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"twolame_l2_128k_44k.mp2", "MPEG Version 1 Layer II", "128 kbps", "44.1 kHz", "77", "2 secs",
     "Stereo", "Intensity OFF MS OFF", "No", "Yes", "No"},
    {"twolame_l2_64k_24k_mpeg2.mp2", "MPEG Version 2 Layer II", "64 kbps", "24 kHz", "42", "1 secs",
     "Stereo", "Intensity OFF MS OFF", "No", "Yes", "No"},
}};

// Passes all fixtures to one invocation, so it also checks that panels come out in argument order:
// index i of each label belongs to the i-th case.
TEST(InfoRealFiles, EveryPanelRowOfEveryFile) {
    const std::vector<ExpectedFile> expected = expectedFiles();
    // A fixture added to the expected-files list without a panel case fails here. A panel case
    // whose file is not listed fails at the find below.
    ASSERT_EQ(expected.size(), kPanelCases.size()) << "a fixture without a panel case";
    std::vector<std::string> args = {"info"};
    for (const PanelCase& c : kPanelCases) {
        args.push_back(dataFile(c.file));
    }
    const CliResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (int i = 0; i < static_cast<int>(kPanelCases.size()); ++i) {
        const PanelCase& c = kPanelCases[static_cast<std::size_t>(i)];
        SCOPED_TRACE(c.file);
        // The byte count is not kept in PanelCase. It comes from the expected-files list, matched
        // by name, so each file's size has one source.
        const auto size = std::find_if(expected.begin(), expected.end(),
                                       [&](const ExpectedFile& f) { return f.file == c.file; });
        ASSERT_NE(size, expected.end());
        EXPECT_EQ(rowValue(r.out, "File:", i), dataFile(c.file));
        EXPECT_EQ(rowValue(r.out, "Size:", i), std::to_string(size->size) + " bytes");
        EXPECT_EQ(rowValue(r.out, "Type:", i), c.type);
        EXPECT_EQ(rowValue(r.out, "Bit Rate:", i), c.bitRate);
        EXPECT_EQ(rowValue(r.out, "Sampling Rate:", i), c.samplingRate);
        EXPECT_EQ(rowValue(r.out, "No. Frames:", i), c.frames);
        EXPECT_EQ(rowValue(r.out, "Length of Song:", i), c.length);
        EXPECT_EQ(rowValue(r.out, "Channel Mode:", i), c.channelMode);
        // Emphasis, Private and Non-Mpeg Data read the same for every real file, so they are
        // checked against constants rather than per case.
        EXPECT_EQ(rowValue(r.out, "Emphasis:", i), "None");
        EXPECT_EQ(rowValue(r.out, "Mode Extension:", i), c.modeExtension);
        EXPECT_EQ(rowValue(r.out, "Copyrighted:", i), c.copyrighted);
        EXPECT_EQ(rowValue(r.out, "Original:", i), c.original);
        EXPECT_EQ(rowValue(r.out, "Private:", i), "No");
        EXPECT_EQ(rowValue(r.out, "Check Sum:", i), c.checkSum);
        EXPECT_EQ(rowValue(r.out, "Non-Mpeg Data:", i), "None");
    }
}

// Pins the whole text panel, including the label column width and row order, for a file with an
// ID3v1 tag. Tag rows sit between Check Sum and Non-Mpeg Data. Duration is 78 frames × 1152
// samples / 44100 Hz ≈ 2.0376 s, shown as about 00:02.04, while Length of Song truncates it to 2
// secs.
TEST(InfoRealFiles, WholeOutputOfATaggedFile) {
    const CliResult r = runCli({"info", dataFile("lame_id3v1.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "File:            " + dataFile("lame_id3v1.mp3") +
                         "\n"
                         "Size:            33145 bytes\n"
                         "Type:            MPEG Version 1 Layer III\n"
                         "Bit Rate:        128 kbps\n"
                         "Sampling Rate:   44.1 kHz\n"
                         "No. Frames:      78\n"
                         "Length of Song:  2 secs\n"
                         "Duration:        about 00:02.04\n"
                         "Channel Mode:    Joint Stereo (Stereo)\n"
                         "Emphasis:        None\n"
                         "Mode Extension:  Intensity OFF MS OFF\n"
                         "Copyrighted:     No\n"
                         "Original:        Yes\n"
                         "Private:         No\n"
                         "Check Sum:       No\n"
                         "Title:           Caf\xC3\xA9 Tune\n"  // Latin-1 0xE9 in the tag
                         "Artist:          Tarvolin Fixtures\n"
                         "Album:           Test Album\n"
                         "Year:            2024\n"
                         "Comment:         made by make-fixtures\n"
                         "Genre:           Jazz\n"
                         "Non-Mpeg Data:   None\n");
}

// With --json each file gives one object on its own line, in argument order, so objects[0] and
// objects[1] match the two paths.
TEST(InfoRealFiles, JsonOfTaggedFiles) {
    const CliResult r =
        runCli({"info", "--json", dataFile("lame_id3v1.mp3"), dataFile("lame_id3v2_id3v1.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto objects = lines(r.out);
    ASSERT_EQ(objects.size(), 2u);
    const auto v1 = parseFlatJsonObject(objects[0]);
    // The encoder pads the tag's fields with NULs; they stay in the record, as read.
    EXPECT_EQ(std::get<std::string>(v1.at("title")), "Caf\xC3\xA9 Tune" + std::string(21, '\0'));
    // genreItem reads one above the genre number in these comments (9 for genre 8, 18 for 17),
    // which leaves 0 for no genre, as the tag test below expects.
    EXPECT_EQ(std::get<std::int64_t>(v1.at("genreItem")), 9);  // Jazz is genre 8
    EXPECT_EQ(std::get<bool>(v1.at("hasId3v1")), true);
    EXPECT_EQ(std::get<bool>(v1.at("hasId3v2")), false);
    // An ID3v1 tag fills the last 128 bytes, and audioEnd is a 1-based inclusive position, so the
    // audio ends at byte 33145 − 128 = 33017.
    EXPECT_EQ(std::get<std::int64_t>(v1.at("audioEnd")), 33145 - 128);
    const auto both = parseFlatJsonObject(objects[1]);
    EXPECT_EQ(std::get<std::string>(both.at("title")), "Both Tags" + std::string(21, '\0'));
    EXPECT_EQ(std::get<std::int64_t>(both.at("genreItem")), 18);  // Rock is genre 17
    EXPECT_EQ(std::get<bool>(both.at("hasId3v2")), true);
    // audioStart is 1-based: 614 means the ID3v2 tag and anything else before the first frame take
    // bytes 1-613.
    EXPECT_EQ(std::get<std::int64_t>(both.at("audioStart")), 614);
}

// ---- files built byte by byte ---------------------------------------------------------------

class InfoBuilt : public ::testing::Test {
protected:
    // Both overloads write into this test's temporary directory and return the full path as a
    // string, ready for the command line.
    std::string write(const std::string& name, const StreamBuilder& b) {
        return dir_.write(name, b.data()).string();
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        return dir_.write(name, bytes).string();
    }

    // Each test gets its own TempDir, so files with the same name in different tests do not
    // collide.
    TempDir dir_;
};

TEST_F(InfoBuilt, JunkBeforeTheAudioAndATruncatedLastFrame) {
    // The ID3v2 tag adds its 10-byte header to the 100 bytes asked for, so the tag fills bytes
    // 1-110 and the two junk bytes follow.
    const std::string leading =
        write("leading.mp3", StreamBuilder().id3v2(100).junk(2).frames({}, 10));
    // A whole frame cut to 200 bytes is less than the 417 its header promises, so it cannot count
    // as audio and must be reported as trailing data.
    Bytes cut = frame({});
    cut.resize(200);
    const std::string truncated = write("truncated.mp3", StreamBuilder().frames({}, 10).bytes(cut));
    // The same stream with an ID3v1 tag after the cut frame, checking that the trailing range
    // still ends before the tag.
    const std::string tagged = write(
        "truncated_tagged.mp3", StreamBuilder().frames({}, 10).bytes(cut).id3v1({.title = "T"}));

    const CliResult r = runCli({"info", leading, truncated, tagged});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 10 + 100 bytes of ID3v2, then the two junk bytes.
    EXPECT_EQ(rowValue(r.out, "Non-Mpeg Data:", 0), "bytes 111-112 (2 bytes) before the audio");
    EXPECT_EQ(rowValue(r.out, "No. Frames:", 0), "10");
    // Ten frames of 417 bytes, then the 200 bytes of the cut one (before the tag, if any).
    EXPECT_EQ(rowValue(r.out, "Non-Mpeg Data:", 1), "bytes 4171-4370 (200 bytes) after the audio");
    EXPECT_EQ(rowValue(r.out, "Non-Mpeg Data:", 2), "bytes 4171-4370 (200 bytes) after the audio");
    EXPECT_EQ(rowValue(r.out, "Title:", 2), "T");

    const CliResult json = runCli({"info", "--json", leading});
    const auto o = parseFlatJsonObject(json.out);
    // The JSON bounds are 1-based and inclusive: junk at 111-112, audio from 113, and ten 417-byte
    // frames ending at 112 + 4170 = 4282.
    EXPECT_EQ(std::get<std::int64_t>(o.at("leadingDataStart")), 111);
    EXPECT_EQ(std::get<std::int64_t>(o.at("leadingDataEnd")), 112);
    EXPECT_EQ(std::get<std::int64_t>(o.at("audioStart")), 113);
    EXPECT_EQ(std::get<std::int64_t>(o.at("audioEnd")), 112 + 10 * 417);
}

// A Xing frame's count becomes the frame count. Flags 14 leave the frames bit (1) clear, so the
// uncounted file shows 0 frames and 0 secs. Both files show VBR.
TEST_F(InfoBuilt, XingFrameCounts) {
    const std::string counted =
        write("counted.mp3", StreamBuilder().xing({}, {.frameCount = 2000}).frames({}, 500));
    const std::string uncounted =
        write("uncounted.mp3", StreamBuilder().xing({}, {.flags = 14}).frames({}, 3));
    const CliResult r = runCli({"info", counted, uncounted});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(rowValue(r.out, "Bit Rate:", 0), "VBR");
    EXPECT_EQ(rowValue(r.out, "No. Frames:", 0), "2000");
    EXPECT_EQ(rowValue(r.out, "Length of Song:", 0), "51 secs");
    EXPECT_EQ(rowValue(r.out, "Bit Rate:", 1), "VBR");
    EXPECT_EQ(rowValue(r.out, "No. Frames:", 1), "0");
    EXPECT_EQ(rowValue(r.out, "Length of Song:", 1), "0 secs");
}

// The scan's count is exact only when a Xing or VBRI frame gives it; otherwise it divides the
// audio by the first frame's length. --exact walks the frames: a file whose rates change
// becomes VBR and, like a Xing frame without a count, takes the frames found plus one; a file
// of one rate, the frames found; a header's count stays.
struct CountCase {
    // Also names the file written for the case, and labels a failing expectation.
    const char* name;
    StreamBuilder file;
    std::int64_t scanned;
    // Whether the plain scan reports its count as exact. Under --exact the flag is expected true
    // for every case.
    bool scannedExact;
    std::int64_t walked;
    // Expected bitRateText under --exact only: "128" for a single rate, "VBR" once rates change or
    // a Xing or VBRI frame is present.
    const char* walkedRate;
};

TEST_F(InfoBuilt, FrameCountsScannedAndWalked) {
    // Junk case: 20 × 417 + 2000 = 10340 bytes, and 10340 / 417 ≈ 24.8, reported as 25, while the
    // walk skips the junk and finds 20. Rates case: frames of 1044 and 104 bytes give 10 × 1044 +
    // 10 × 104 = 11480 bytes, and 11480 / 1044 ≈ 11.0.
    const CountCase cases[] = {
        {"cbr", StreamBuilder().frames({}, 10), 10, false, 10, "128"},
        // The 2000 bytes of junk pass for almost five more frames.
        {"junkBetweenFrames", StreamBuilder().frames({}, 10).junk(2000).frames({}, 10), 25, false,
         20, "128"},
        // 10 frames of 320 kbps and 10 of 32 take the room of 11 frames of 320 kbps.
        {"ratesChange", StreamBuilder().framesCycling({}, {320, 32}, 20), 11, false, 21, "VBR"},
        {"xingCounted", StreamBuilder().xing({}, {.frameCount = 2000}).frames({}, 500), 2000, true,
         2000, "VBR"},
        {"xingUncounted", StreamBuilder().xing({}, {.flags = 14}).frames({}, 3), 0, false, 4,
         "VBR"},
        {"vbri", StreamBuilder().vbri({}, 50).frames({}, 15), 50, true, 50, "VBR"},
    };
    std::vector<std::string> files;
    for (const CountCase& c : cases) {
        files.push_back(write(std::string(c.name) + ".mp3", c.file));
    }
    // The same files run twice, first as a plain scan and then with --exact, each run in one
    // invocation, so objects[i] lines up with cases[i].
    for (const bool exact : {false, true}) {
        std::vector<std::string> args = {"info", "--json"};
        if (exact) {
            args.push_back("--exact");
        }
        args.insert(args.end(), files.begin(), files.end());
        const CliResult r = runCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto objects = lines(r.out);
        ASSERT_EQ(objects.size(), std::size(cases));
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const CountCase& c = cases[i];
            const auto o = parseFlatJsonObject(objects[i]);
            EXPECT_EQ(std::get<std::int64_t>(o.at("frameCount")), exact ? c.walked : c.scanned)
                << c.name << (exact ? " --exact" : "");
            // frameCountExact is true for every file under --exact. Without it, it is true only
            // where a Xing count or a VBRI frame supplies the count.
            EXPECT_EQ(std::get<bool>(o.at("frameCountExact")), exact || c.scannedExact)
                << c.name << (exact ? " --exact" : "");
            if (exact) {
                EXPECT_EQ(std::get<std::string>(o.at("bitRateText")), c.walkedRate) << c.name;
            }
        }
    }
    // The text panel agrees with the JSON for the changing-rate file: the walk turns it to VBR and
    // gives 20 frames found + 1 = 21.
    const CliResult text = runCli({"info", "--exact", files[2]});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(rowValue(text.out, "Bit Rate:"), "VBR");
    EXPECT_EQ(rowValue(text.out, "No. Frames:"), "21");
}

// A protectionBit of 0 means the frame carries a CRC, hence Check Sum Yes. Dual Channel, emphasis
// 3 and modeExtension 1 set rows that none of the real files show.
TEST_F(InfoBuilt, HeaderFlagsAndRarerFields) {
    const FrameSpec shape = {.versionIndex = kMpeg2,
                             .bitRateKbps = 32,
                             .sampleRateHz = 16000,
                             .channelMode = kDualChannel,
                             .modeExtension = 1,
                             .protectionBit = 0,
                             .emphasis = 3,
                             .copyrightBit = 1,
                             .originalBit = 0,
                             .privateBit = 1};
    const CliResult r = runCli({"info", write("flags.mp3", StreamBuilder().frames(shape, 8))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(rowValue(r.out, "Type:"), "MPEG Version 2 Layer III");
    EXPECT_EQ(rowValue(r.out, "Bit Rate:"), "32 kbps");
    EXPECT_EQ(rowValue(r.out, "Sampling Rate:"), "16 kHz");
    EXPECT_EQ(rowValue(r.out, "Channel Mode:"), "Dual Channel (Stereo)");
    EXPECT_EQ(rowValue(r.out, "Mode Extension:"), "Intensity ON MS OFF");
    EXPECT_EQ(rowValue(r.out, "Emphasis:"), "CCIT J.17");
    EXPECT_EQ(rowValue(r.out, "Copyrighted:"), "Yes");
    EXPECT_EQ(rowValue(r.out, "Original:"), "No");
    EXPECT_EQ(rowValue(r.out, "Private:"), "Yes");
    EXPECT_EQ(rowValue(r.out, "Check Sum:"), "Yes");
}

// song.txt holds the same valid frames as fine.mp3 yet is refused, so that refusal turns on the
// name alone. junk.mp3 has the right name but no frames.
TEST_F(InfoBuilt, RefusedFilesAreNamedAndTheOthersStillShown) {
    const Bytes good = StreamBuilder().frames({}, 10).data();
    const std::string notMp3Name = write("song.txt", good);
    const std::string junkOnly = write("junk.mp3", junk(5000));
    const std::string missing = dir_.file("missing.mp3").string();
    const std::string fine = write("fine.mp3", good);

    const CliResult r = runCli({"info", notMp3Name, fine, junkOnly, missing});
    // Any failed file makes the exit code 1, yet the accepted file is still shown.
    EXPECT_EQ(r.exitCode, 1);
    for (const std::string& refused : {notMp3Name, junkOnly}) {
        EXPECT_TRUE(contains(r.err, refused + ": Not An MPEG File\n")) << r.err;
    }
    // For a missing path the message after the colon is the system's error text.
    EXPECT_TRUE(contains(r.err, missing + ": No such file or directory\n")) << r.err;
    EXPECT_FALSE(contains(r.err, fine));
    EXPECT_EQ(rowValue(r.out, "File:", 0), fine);
    EXPECT_EQ(rowValue(r.out, "No. Frames:", 0), "10");
    // A refused file prints no panel, so fine.mp3 is panel 0 and there is no second File: row.
    EXPECT_EQ(rowValue(r.out, "File:", 1), "");  // nothing shown for the refused ones

    // In JSON a refused file still gets an object in argument order, marked accepted false and
    // carrying its error text.
    const CliResult json = runCli({"info", "--json", notMp3Name, fine});
    EXPECT_EQ(json.exitCode, 1);
    const auto objects = lines(json.out);
    ASSERT_EQ(objects.size(), 2u);
    const auto refused = parseFlatJsonObject(objects[0]);
    EXPECT_EQ(std::get<std::string>(refused.at("path")), notMp3Name);
    EXPECT_EQ(std::get<bool>(refused.at("accepted")), false);
    EXPECT_EQ(std::get<std::string>(refused.at("error")), "Not An MPEG File");
    // A refused file's record keeps fileSize 0 rather than the real size on disk.
    EXPECT_EQ(std::get<std::int64_t>(refused.at("fileSize")), 0);  // the scan left it empty
    EXPECT_EQ(std::get<bool>(parseFlatJsonObject(objects[1]).at("accepted")), true);
}

TEST_F(InfoBuilt, AFileThatCannotBeReadFailsAloneToo) {
    // A directory with an .mp3 name cannot be read as a file. Only the "path: " prefix is pinned,
    // because the reason comes from the system.
    std::filesystem::create_directory(dir_.file("folder.mp3"));
    const std::string fine = write("fine.mp3", StreamBuilder().frames({}, 10));
    const CliResult r = runCli({"info", dir_.file("folder.mp3").string(), fine});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, dir_.file("folder.mp3").string() + ": ")) << r.err;
    EXPECT_EQ(rowValue(r.out, "File:", 0), fine);
}

// In text mode control bytes become '?' and the Latin-1 byte is converted to two UTF-8 bytes. The
// JSON keeps the raw control bytes, which parsing them back shows were escaped, not dropped.
TEST_F(InfoBuilt, TagTextsCannotBreakTheTerminalOrTheJson) {
    const std::string path =
        write("evil.mp3", StreamBuilder().frames({}, 10).id3v1({.title = "Evil\x1b[2J\x07",
                                                                .artist = "Ma\xEFve",  // Latin-1
                                                                .comment = "say \"hi\"\\",
                                                                .genre = 148}));
    const CliResult r = runCli({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(rowValue(r.out, "Title:"), "Evil?[2J?");
    EXPECT_EQ(rowValue(r.out, "Artist:"), "Ma\xC3\xAFve");
    EXPECT_EQ(rowValue(r.out, "Comment:"), "say \"hi\"\\");
    EXPECT_EQ(rowValue(r.out, "Genre:"), "");  // 148 is past the list: no genre

    const CliResult json = runCli({"info", "--json", path});
    const auto o = parseFlatJsonObject(json.out);
    EXPECT_EQ(std::get<std::string>(o.at("title")), "Evil\x1b[2J\x07");
    EXPECT_EQ(std::get<std::string>(o.at("artist")), "Ma\xC3\xAFve");
    EXPECT_EQ(std::get<std::string>(o.at("comment")), "say \"hi\"\\");
    // genreItem 0 matches the empty Genre row: a genre byte past the list maps to no genre.
    EXPECT_EQ(std::get<std::int64_t>(o.at("genreItem")), 0);
}

// Two lowercase hex digits per byte, high nibble first: 0xE9 gives "e9" and a newline (0x0A) gives
// "0a". Iterating as unsigned char keeps c >> 4 within 0-15 for bytes of 0x80 and up.
std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (const unsigned char c : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

// File names are bytes: one with control characters or bytes that are not UTF-8 is shown so
// that a script can open it again, in text (quoted as the shell reads it) and in JSON.
TEST_F(InfoBuilt, NamesThatAreNotPlainTextCanBeReadBack) {
    const std::string name = "caf\xE9\n.mp3";
    const std::string path = write(name, StreamBuilder().frames({}, 10));
    const CliResult r = runCli({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The text panel shows such a path in the shell's $'...' form, with the byte written as \xe9
    // and the newline as \n.
    EXPECT_EQ(rowValue(r.out, "File:"), "$'" + dir_.path().string() + "/caf\\xe9\\n.mp3'");

    const auto o = parseFlatJsonObject(runCli({"info", "--json", path}).out);
    // pathBytes carries the name's exact bytes as hex so a script can rebuild it. A plain name has
    // no pathBytes key.
    EXPECT_EQ(std::get<std::string>(o.at("pathBytes")), hexOf(path));
    const std::string plain = write("plain.mp3", StreamBuilder().frames({}, 10));
    EXPECT_EQ(parseFlatJsonObject(runCli({"info", "--json", plain}).out).count("pathBytes"), 0u);

    const std::string out = dir_.file("part\x01\xFF.mp3").string();
    // preview echoes its output path with the same quoting: \x01 and \xff for the two bytes that
    // are not plain text.
    const CliResult preview = runCli({"preview", path, "--length", "100", "-o", out});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_EQ(preview.out, "$'" + dir_.path().string() + "/part\\x01\\xff.mp3'\n");
}

TEST_F(InfoBuilt, JsonHoldsEveryFieldWithItsType) {
    // A file name that is not UTF-8, as Linux allows.
    const std::string path = write("bad\xFFname.mp3", StreamBuilder().frames({}, 10));
    const CliResult r = runCli({"info", "--json", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(lines(r.out).size(), 1u);
    // The output is one line, so the whole of it parses as the single object.
    const auto o = parseFlatJsonObject(r.out);
    const std::array<const char*, 8> strings = {"path",   "pathBytes", "bitRateText", "title",
                                                "artist", "album",     "year",        "comment"};
    const std::array<const char*, 19> numbers = {
        "fileSize",         "versionIndex",   "layerIndex",    "sampleRateIndex", "channelMode",
        "emphasis",         "copyrightBit",   "originalBit",   "privateBit",      "protectionBit",
        "modeExtension",    "audioStart",     "audioEnd",      "genreItem",       "frameCount",
        "leadingDataStart", "leadingDataEnd", "lastAudioByte", "trailingDataEnd"};
    for (const char* name : strings) {
        ASSERT_TRUE(o.contains(name)) << name;
        const std::string& s = std::get<std::string>(o.at(name));
        // validUtf8 returning a string unchanged shows that every string field is already valid
        // UTF-8, the path included.
        EXPECT_EQ(cli::validUtf8(s), s) << name;
    }
    for (const char* name : numbers) {
        ASSERT_TRUE(o.contains(name)) << name;
        EXPECT_TRUE(std::holds_alternative<std::int64_t>(o.at(name))) << name;
    }
    for (const char* name : {"accepted", "hasId3v1", "hasId3v2", "frameCountExact"}) {
        ASSERT_TRUE(o.contains(name)) << name;
        EXPECT_TRUE(std::holds_alternative<bool>(o.at(name))) << name;
    }
    EXPECT_EQ(o.at("id3v2"), JsonValue(nullptr));
    // The typed fields: 128 kb/s at 44.1 kHz, 10 frames; no tag.
    EXPECT_EQ(o.at("sampleRateHz"), JsonValue(std::int64_t{44100}));
    EXPECT_EQ(o.at("bitrateKbps"), JsonValue(std::int64_t{128}));
    // 10 frames × 1152 samples / 44100 Hz ≈ 0.2612 s, written as 0.261.
    EXPECT_EQ(o.at("durationSeconds"), JsonValue(0.261));
    EXPECT_EQ(o.at("genre"), JsonValue(nullptr));
    EXPECT_EQ(o.at("id3v1"), JsonValue(nullptr));
    // 28 record fields, accepted, frameCountExact, pathBytes (the name is not UTF-8), id3v2,
    // and the five typed fields
    EXPECT_EQ(o.size(), strings.size() + numbers.size() + 10);
    // The 0xFF byte becomes the UTF-8 form of the Unicode replacement character in path, while
    // pathBytes keeps the original byte.
    EXPECT_EQ(std::get<std::string>(o.at("path")),
              (dir_.path() / "bad\xEF\xBF\xBDname.mp3").string());
    EXPECT_EQ(std::get<std::string>(o.at("pathBytes")), hexOf(path));
    // Ten 417-byte frames and no tags make 4170 bytes, with the audio starting at byte 1.
    EXPECT_EQ(std::get<std::int64_t>(o.at("fileSize")), 4170);
    EXPECT_EQ(std::get<std::int64_t>(o.at("audioStart")), 1);
    EXPECT_EQ(std::get<std::string>(o.at("bitRateText")), "128");
}

// ---- the program's own arguments ------------------------------------------------------------

TEST(CliArguments, UsageErrorsExitWithTwo) {
    // Usage errors: no arguments, info without a file, a misspelled option, an unknown command,
    // and help on an unknown command.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"info"}, {"info", "--jsn", "a.mp3"}, {"frobnicate"}, {"help", "frobnicate"}};
    for (const auto& args : cases) {
        const CliResult r = runCli(args);
        // Labels the failing case by its last argument, or "(none)" for an empty command line.
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(none)" : args.back());
        EXPECT_FALSE(r.err.empty());
        // Usage errors write only to stderr, leaving stdout empty.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliArguments, HelpAndVersion) {
    const CliResult version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("tarvolin-cli ") + TARVOLIN_VERSION_TEXT + "\n");

    const CliResult help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The general help lists info as an indented command line.
    EXPECT_TRUE(contains(help.out, "\n  info  ")) << help.out;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", "--help"}, {"help", "info"}, {"info", "x", "-h"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.starts_with("Usage: tarvolin-cli info [--json] [--exact] FILE...\n"))
            << r.out;
    }
}

}  // namespace
}  // namespace tarvolin::test
