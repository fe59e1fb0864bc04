// Times on the command line: every form, to the nearest frame of the file's own length (or the
// window's 38.5 a second when asked), trim --from/--to, and refusals that say what to change.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/expected_files.h"
#include "cli/json_reader.h"
#include "cli/run_cli.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

std::string data(const char* name) {
    return std::string(TARVOLIN_TEST_DATA) + "/" + name;
}

// Measures a written file through the CLI itself: info --exact counts its frames, and
// durationSeconds is read from the JSON.
double secondsOf(const std::string& file) {
    const CliResult r = runCli({"info", "--json", "--exact", file});
    return std::get<double>(parseFlatJsonObject(r.out).at("durationSeconds"));
}

// A fixture and one of its frames in seconds, used as the tolerance when checking its outputs.
struct RateCase {
    const char* file;
    double frame;  // seconds
};

// 44.1 kHz CBR and VBR, 48 kHz VBR, MPEG-2 22.05 kHz, MPEG-2.5 8 kHz: frames of 26.1 to 72 ms.
constexpr RateCase kRates[] = {{"lame_cbr128_44k_stereo.mp3", 1152.0 / 44100},
                               {"lame_vbr_v2_44k_stereo.mp3", 1152.0 / 44100},
                               {"lame_vbr_v4_48k_stereo.mp3", 1152.0 / 48000},
                               {"lame_cbr64_22k_mpeg2.mp3", 576.0 / 22050},
                               {"lame_cbr16_8k_mpeg25_mono.mp3", 576.0 / 8000}};

// The numbers with a point are seconds, so the cut keeps 1.4 − 0.4 = 1.0 s.
TEST(Times, FromToKeepsThePartBetweenWithinAFrameAtEveryRate) {
    TempDir dir;
    for (const RateCase& c : kRates) {
        const std::string out = dir.file(std::string("part-") + c.file).string();
        const CliResult r =
            runCli({"trim", data(c.file), "--from", "0.4", "--to", "0:01.4", "-o", out});
        ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
        EXPECT_NEAR(secondsOf(out), 1.0, c.frame) << c.file;
    }
}

TEST(Times, EveryFormOfALengthCutsTheSameFramesAndWindowLengthsKeepsTheWindowsRule) {
    TempDir dir;
    const std::string in = data("lame_cbr16_8k_mpeg25_mono.mp3");  // 72 ms frames
    std::vector<Bytes> outputs;
    // Five spellings of half a second; the bare "500" is milliseconds, while "0.5" is seconds.
    for (const char* length : {"500", "500ms", "0.5s", "0.5", "0:00.5"}) {
        const std::string out = dir.file("p" + std::to_string(outputs.size()) + ".mp3").string();
        ASSERT_EQ(runCli({"preview", in, "--length", length, "-o", out}).exitCode, 0) << length;
        outputs.push_back(readFile(out));
        // Each output must match the first byte for byte, so every spelling cuts the same frames.
        EXPECT_EQ(outputs.back(), outputs.front()) << length;
    }
    // 500 ms / 72 ms ≈ 6.94, which rounds to 7 frames: 0.504 s.
    EXPECT_NEAR(secondsOf(dir.file("p0.mp3").string()), 0.504, 0.001);  // 7 frames
    // The window counts 38.5 frames a second whatever the file: 19 frames of 72 ms.
    const std::string window = dir.file("window.mp3").string();
    ASSERT_EQ(runCli({"preview", in, "--length", "500", "--window-lengths", "-o", window}).exitCode,
              0);
    // 0.5 s × 38.5 = 19.25, which rounds to 19 frames, each playing 72 ms here.
    EXPECT_NEAR(secondsOf(window), 19 * 0.072, 0.001);
}

TEST(Times, RefusalsSayWhatToChange) {
    TempDir dir;
    const std::string in = data("lame_cbr128_44k_stereo.mp3");  // 78 frames, 2.04 s
    const std::string out = dir.file("out.mp3").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    // Frames of 26.12 ms: 1.5 s is 57 frames and 1 s is 38, so both ends take 95 > 78; 10 ms is
    // 0.38 of a frame, so 0; 3 s is 114.8, so 115; 5 s is 191.4, so 191, which plays 4.99 s.
    const Case cases[] = {
        {{"trim", in, "--start", "1.5", "--end", "1s", "-o", out},
         1,
         "Trim Is Too Big: the file has 78 frames (00:02.04); the cut asks for 95 frames "
         "(00:02.48)"},
        {{"trim", in, "--start", "10ms", "-o", out},
         1,
         "No Valid Trim Set: each end's length comes to 0 frames (a frame plays 26.1 ms)"},
        {{"preview", in, "--length", "3s", "-o", out},
         1,
         "Preview Is Too Big: the file has 78 frames (00:02.04); the preview asks for 115 frames"},
        {{"split", in, "--length", "5s", "--pattern", dir.file("{n}.mp3").string()},
         1,
         "No Valid Split Set: sections of 191 frames (00:04.99) leave a file of 78 frames"},
        {{"trim", in, "--from", "1", "--to", "3", "-o", out},
         1,
         "--to must come at least a frame after --from"},  // "3" is 3 ms
        {{"trim", in, "--from", "1s", "--to", "3s", "-o", out},
         1,
         "--to 00:03.00 lies past the end"},
        {{"trim", in, "--from", "1s", "--start", "1s", "-o", out}, 2, "not both"},
        {{"trim", in, "--start", "1:75", "-o", out}, 2, "needs a time such as 1:30"},
        {{"trim", in, "--start", "1s", "-o", dir.file("none/out.mp3").string()},
         1,
         "the folder " + dir.file("none").string() + " does not exist"},
    };
    // Refusals of an option's form or combination give 2, the others 1; the message needs only to
    // contain c.err.
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        // args[3] is the value of the first option, which is enough to tell the cases apart.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[3] << " " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // No case, not even those that got as far as the output folder, leaves out.mp3 behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// "-" reads the input from stdin and "-o -" writes the output to stdout, byte for byte as with
// files, leaving no temporary file behind; several outputs cannot go to stdout.
TEST(Streams, StdinAndStdoutGiveTheBytesOfFiles) {
    TempDir dir;
    const std::string in = data("lame_vbr_v2_44k_stereo.mp3");
    const std::string file = dir.file("file.mp3").string();
    ASSERT_EQ(runCli({"trim", in, "--from", "0.3", "--to", "1.7", "-o", file}).exitCode, 0);
    // The same trim, with "-" reading the input from stdin (fed from the file) and "-o -" writing
    // to stdout.
    const CliResult streamed =
        runCliWithInput({"trim", "-", "--from", "0.3", "--to", "1.7", "-o", "-"}, in);
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    EXPECT_EQ(Bytes(streamed.out.begin(), streamed.out.end()), readFile(file));
    const CliResult joined = runCli({"join", "-o", "-", in, in});
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    // Only a lower bound is checked: the joined stream must be more than twice the input size less
    // 1000 bytes.
    EXPECT_GT(joined.out.size(), 2 * readFile(in).size() - 1000);

    // Two "-o -" mean several outputs for stdout, which is refused with exit code 2.
    EXPECT_EQ(runCli({"split", in, "--length", "1s", "-o", "-", "-o", "-"}).exitCode, 2);
    // Empty stdin is no MPEG input and gives exit code 1.
    EXPECT_EQ(runCliWithInput({"preview", "-", "--length", "1s", "-o", "-"}, "/dev/null").exitCode,
              1);
    // Only the file written above remains in the folder afterwards.
    EXPECT_TRUE(listing(dir.path()) == std::vector<std::string>{"file.mp3"});
}

// A batch takes the length in each file's own frames, and working on several files at once
// writes the very same files.
TEST(Times, BatchTakesEachFilesOwnFramesAndJobsChangeNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("in"));
    for (const RateCase& c : kRates) {
        std::filesystem::copy_file(data(c.file), dir.file("in") / c.file);
    }
    // Each tool and jobs count writes to its own folder, such as "preview1" or "split3"; the check
    // at the end reads "preview1".
    const auto batch = [&](const char* tool, const char* jobs) {
        const std::string out = dir.file(std::string(tool) + jobs).string();
        std::filesystem::create_directories(out);
        const CliResult r = runCli({"batch", tool, "--source", dir.file("in").string(), "--output",
                                    out, "--length", "0:00.8", "--jobs", jobs, "-q"});
        EXPECT_EQ(r.exitCode, 0) << tool << jobs << ": " << r.err;
        return out;
    };
    for (const char* tool : {"preview", "split"}) {
        const std::string one = batch(tool, "1");
        const std::string three = batch(tool, "3");
        // With 1 job and with 3 jobs, the folders must hold the same names with the same bytes.
        EXPECT_EQ(listing(one), listing(three)) << tool;
        for (const std::string& name : listing(one)) {
            EXPECT_EQ(readFile(std::filesystem::path(one) / name),
                      readFile(std::filesystem::path(three) / name))
                << tool << " " << name;
        }
    }
    for (const RateCase& c : kRates) {
        // Half a frame is enough because each file is cut in its own frames: at 44.1 kHz, 0.8 s is
        // 30.6 frames, so 31 (0.810 s); at 8 kHz it is 11.1, so 11 (0.792 s).
        EXPECT_NEAR(secondsOf(dir.file("preview1").string() + "/" + c.file), 0.8, c.frame / 2)
            << c.file;
    }
}

}  // namespace
}  // namespace tarvolin::test
