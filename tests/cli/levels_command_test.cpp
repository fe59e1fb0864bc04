// tarvolin-cli levels: the loudness of a file over time, decoded or estimated.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/run_cli.h"

namespace tarvolin::test {
namespace {

// Folder of the fixture files, fixed at build time.
const std::string kData = TARVOLIN_TEST_DATA;

// Splits on '\n' without keeping it; a final newline adds no empty line, because the loop stops
// once at reaches the end, e.g. "a\nb\n" gives {"a", "b"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\n', at);
        if (next == std::string::npos) {
            next = text.size();
        }
        out.push_back(text.substr(at, next - at));
    }
    return out;
}

// 78 frames of 1152 samples at 44.1 kHz: 2.038 s, nine steps of a quarter second.
TEST(LevelsCommand, OneLinePerStepTimedByTheFramesOwnDuration) {
    const std::string file = kData + "/lame_cbr128_44k_stereo.mp3";
    // Both runs already pass --step 0.25; only the "--fast" entry adds a flag.
    for (const char* mode : {"--step", "--fast"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {"levels", file, "--step", "0.25"};
        if (std::string(mode) == "--fast") {
            args.push_back("--fast");
        }
        const CliResult r = runCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = linesOf(r.out);
        ASSERT_EQ(lines.size(), 9u) << r.out;
        EXPECT_EQ(lines[1].substr(0, 10), "00:00.25  ");
        EXPECT_EQ(lines[8].substr(0, 10), "00:02.00  ");
        // Time as mm:ss.cc, at least two spaces, then a level in dB with one decimal, possibly
        // negative.
        const std::regex line(R"(\d\d:\d\d\.\d\d  +-?\d+\.\d)");
        for (const auto& l : lines) {
            EXPECT_TRUE(std::regex_match(l, line)) << l;
        }
    }
    const CliResult json = runCli({"levels", "--json", "--step", "0.5", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"stepSeconds\": 0.500, \"durationSeconds\": 2.038, \"dB\": [", 0),
              0u)
        << json.out;
    // Two commas separate the header fields; steps of 0.5 s over 2.038 s give five values at 0,
    // 0.5, 1, 1.5 and 2, with four commas between them.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), ','), 2 + 4);  // five values
}

TEST(LevelsCommand, LayerTwoIsDecodedEvenWhenFastIsAsked) {
    const CliResult r = runCli({"levels", kData + "/twolame_l2_128k_44k.mp2", "--fast"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The CLI says on stderr that it decodes instead, and still prints levels.
    EXPECT_NE(r.err.find("decoding instead"), std::string::npos) << r.err;
    EXPECT_FALSE(r.out.empty());
}

TEST(LevelsCommand, RefusesBadStepsAndFilesThatAreNotMpeg) {
    const std::string file = kData + "/lame_cbr128_44k_stereo.mp3";
    // Zero, text, a negative, and both very small and very large values all get exit code 2 and
    // the same message.
    for (const char* step : {"0", "abc", "-1", "0.001", "4000", "1e999"}) {
        const CliResult r = runCli({"levels", file, "--step", step});
        EXPECT_EQ(r.exitCode, 2) << step;
        EXPECT_NE(r.err.find("--step takes seconds"), std::string::npos) << r.err;
    }
    // A text file among the fixtures; it is refused with exit code 1, not 2.
    const CliResult notMpeg = runCli({"levels", kData + "/expected.tsv"});
    EXPECT_EQ(notMpeg.exitCode, 1);
    EXPECT_NE(notMpeg.err.find("Not An MPEG File"), std::string::npos) << notMpeg.err;
}

}  // namespace
}  // namespace tarvolin::test
