/*
 * Tests joinQuestion and confirmMixedJoin. joinQuestion builds one question naming every property
 * that differs among the files to be joined, and lists each property's values in the order they
 * first appear. confirmMixedJoin puts that question to the prompter only when there is one, and
 * returns the answer. Bit rate, and the difference between the stereo modes, never count as a
 * difference.
 */
#include "edit/tools/join_check.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;

// question is the exact text expected, or nullopt when the files may be joined without asking.
struct MismatchCase {
    const char* name;
    std::vector<FrameSpec> files;
    std::optional<std::string> question;
};

// The only frame shape used here that changes the channel count.
constexpr FrameSpec kMonoFrame{.channelMode = kMono};

// Wraps the list of differing properties in the full question text, so the cases below give only
// the varying part.
std::string differ(const std::string& what) {
    return "These files differ in " + what +
           "; the joined file will not play correctly. Join anyway?";
}

// Each case scans real files made from its frame shapes, so the values come out of the scan
// exactly as a join sees them.
TEST(JoinCheck, NamesEveryPropertyThatDiffersWithItsValuesInOrder) {
    // Properties appear in the order version, layer, sampling rate, channel count, joined by
    // commas and a final "and".
    const std::vector<MismatchCase> cases = {
        {"same files", {{}, {}, {}}, std::nullopt},
        {"bit rates only", {{.bitRateKbps = 128}, {.bitRateKbps = 320}}, std::nullopt},
        {"all stereo modes are two channels",
         {{.channelMode = kStereo}, {.channelMode = kJointStereo}, {.channelMode = kDualChannel}},
         std::nullopt},
        {"sampling rate, repeats shown once",
         {{.sampleRateHz = 48000}, {}, {.sampleRateHz = 48000}, {.sampleRateHz = 32000}},
         differ("sampling rate (48 kHz, 44.1 kHz, 32 kHz)")},
        {"rates below 44.1 kHz keep their decimals",
         {{.versionIndex = kMpeg25, .sampleRateHz = 11025},
          {.versionIndex = kMpeg25, .sampleRateHz = 8000}},
         differ("sampling rate (11.025 kHz, 8 kHz)")},
        {"same rate index, other version",
         {{}, {.versionIndex = kMpeg2, .sampleRateHz = 22050}},
         differ("MPEG version (MPEG 1, MPEG 2) and sampling rate (44.1 kHz, 22.05 kHz)")},
        {"layer", {{}, {.layerIndex = kLayerII}}, differ("layer (Layer III, Layer II)")},
        {"channel count", {{}, kMonoFrame, {}}, differ("channel count (stereo, mono)")},
        {"everything",
         {{.versionIndex = kMpeg25, .sampleRateHz = 12000},
          {.versionIndex = kMpeg1, .layerIndex = kLayerII, .channelMode = kMono},
          {.versionIndex = kMpeg2, .layerIndex = kLayerI, .sampleRateHz = 24000}},
         differ("MPEG version (MPEG 2.5, MPEG 1, MPEG 2), layer (Layer III, Layer II, Layer I), "
                "sampling rate (12 kHz, 44.1 kHz, 24 kHz) and channel count (stereo, mono)")},
    };
    TempDir dir;
    // A running counter gives every file a distinct name across all cases, since they share one
    // directory.
    int made = 0;
    for (const MismatchCase& c : cases) {
        std::vector<core::Mp3FileRecord> records;
        for (const FrameSpec& shape : c.files) {
            const std::string name = std::to_string(++made) + ".mp3";
            // Each file is scanned from disk, so joinQuestion sees the values exactly as the scan
            // reports them.
            records.push_back(test::scanned(dir.write(name, cbrStream(4, shape).bytes)));
        }
        EXPECT_EQ(joinQuestion(records), c.question) << c.name;
    }
}

TEST(JoinCheck, OnlyFilesThatDifferAreAskedAboutAndTheAnswerDecides) {
    TempDir dir;
    const auto stereo = test::scanned(dir.write("s.mp3", cbrStream(4).bytes));
    const auto mono = test::scanned(dir.write("m.mp3", cbrStream(4, kMonoFrame).bytes));
    // The answer passes through unchanged, and the same single question with its title is asked
    // either way.
    for (const bool yes : {false, true}) {
        test::FakePrompter prompter;
        prompter.confirmAnswers = {yes};
        EXPECT_EQ(confirmMixedJoin({stereo, mono}, prompter), yes);
        EXPECT_EQ(prompter.questions,
                  (std::vector<test::Question>{
                      {differ("channel count (stereo, mono)"), "Rodorir Udirar: Join"}}));
    }
    // Files that match return true without any question.
    test::FakePrompter prompter;
    EXPECT_TRUE(confirmMixedJoin({stereo, stereo}, prompter));
    EXPECT_TRUE(prompter.questions.empty());
}

}  // namespace
}  // namespace tarvolin::edit
