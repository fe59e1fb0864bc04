// info's fields for scripts: the duration from the frames and the file's own frame length, the
// rates in Hz and kb/s, the genre's name and the ID3v1 texts without their padding.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/expected_files.h"
#include "cli/json_reader.h"
#include "cli/run_cli.h"

namespace tarvolin::test {
namespace {

double samplesPerFrame(const ExpectedFile& f) {
    return f.layer == 1 ? 384 : (f.layer == 3 && f.version != "1") ? 576 : 1152;
}

TEST(InfoTyped, DurationIsWithinAFrameOfTheDecodersOnEveryRealFile) {
    for (const ExpectedFile& f : expectedFiles()) {
        SCOPED_TRACE(f.file);
        const CliResult r = runCli({"info", "--json", "--exact", f.path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const JsonObjectValues o = parseFlatJsonObject(r.out);
        // One frame in seconds; it is also the tolerance, since duration is checked only to the
        // nearest frame.
        const double frame = samplesPerFrame(f) / f.sampleRate;
        const double expected = static_cast<double>(f.framesFfprobe) * frame;
        EXPECT_NEAR(std::get<double>(o.at("durationSeconds")), expected, frame);
        EXPECT_EQ(o.at("sampleRateHz"), JsonValue(std::int64_t{f.sampleRate}));
        // Only a file with a "Xing" tag gets null; a CBR file, even with an "Info" tag, gets a
        // number.
        EXPECT_EQ(std::holds_alternative<std::nullptr_t>(o.at("bitrateKbps")), f.vbrTag == "Xing");
        EXPECT_EQ(o.at("frameCountExact"), JsonValue(true));
    }
}

TEST(InfoTyped, TheDurationRowSaysAboutWhileTheCountIsEstimated) {
    const std::string file = std::string(TARVOLIN_TEST_DATA) + "/lame_id3v1.mp3";
    // Without --exact the count is estimated and the row says "about"; with it the same time is
    // shown plainly.
    EXPECT_NE(runCli({"info", file}).out.find("Duration:        about 00:02.04\n"),
              std::string::npos);
    EXPECT_NE(runCli({"info", "--exact", file}).out.find("Duration:        00:02.04\n"),
              std::string::npos);
}

TEST(InfoTyped, TagTextsComeWithoutPaddingAndTheGenreByName) {
    const auto info = [](const char* name) {
        return parseFlatJsonObject(
            runCli({"info", "--json", std::string(TARVOLIN_TEST_DATA) + "/" + name}).out);
    };
    const JsonObjectValues tagged = info("lame_id3v1.mp3");
    EXPECT_EQ(tagged.at("genre"), JsonValue(std::string("Jazz")));
    // id3v1 comes as a nested object kept as its text, so it is parsed again.
    const JsonObjectValues v1 = parseFlatJsonObject(std::get<JsonNested>(tagged.at("id3v1")).text);
    EXPECT_EQ(v1.at("title"), JsonValue(std::string("Café Tune")));
    EXPECT_EQ(v1.at("comment"), JsonValue(std::string("made by make-fixtures")));
    // Today's field keeps its padding, for the scripts that read it.
    EXPECT_NE(std::get<std::string>(tagged.at("title")).find('\0'), std::string::npos);

    const JsonObjectValues untagged = info("lame_cbr128_44k_stereo.mp3");
    // A file without an ID3v1 tag gives null for both the genre and the id3v1 member.
    EXPECT_EQ(untagged.at("genre"), JsonValue(nullptr));
    EXPECT_EQ(untagged.at("id3v1"), JsonValue(nullptr));
}

}  // namespace
}  // namespace tarvolin::test
