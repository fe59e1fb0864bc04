/*
 * Tests the join tool. joinIsVbr decides from the records' bit-rate texts whether the output needs
 * a Xing frame. planJoin asks through the prompter about mismatched files and for the output name,
 * and only then yields a JoinJob. runJob writes each input's audio back to back, leaves out the
 * inputs' own tags, and adds a new ID3v1 tag or a Xing frame as chosen.
 */
#include "edit/tools/join.h"

#include <gtest/gtest.h>

#include "edit/job.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::concat;
using test::FakePrompter;
using test::RecordingProgress;
using test::slice;

// Writes the stream into the directory, then keeps both its bytes and the scan of the written
// file.
struct Input {
    Input(const TempDir& dir, const std::string& name, const StreamBuilder& b)
        : bytes(b.data()), record(test::scanned(dir.write(name, bytes))) {}
    // audioEnd is inclusive, hence the +1 against slice's excluded end, giving just the audio
    // between the tags.
    Bytes audio() const { return slice(bytes, record.audioStart, record.audioEnd + 1); }

    Bytes bytes;
    core::Mp3FileRecord record;
};

// With tags on, the stream gets a 30-byte ID3v2 tag and two junk bytes in front and an ID3v1 tag
// behind, and a join must leave all of them out.
StreamBuilder cbr(int kbps, int frames, bool tags) {
    StreamBuilder b;
    if (tags) {
        b.id3v2(30).junk(2);
    }
    b.frames({.bitRateKbps = kbps}, frames);
    if (tags) {
        b.id3v1({.title = "x"});
    }
    return b;
}

// Only a list whose bit-rate texts are all the same number is CBR; any second rate, or any "VBR",
// needs a Xing frame, and an empty list needs none.
TEST(Join, DecidesTheXingFrameByTheBitRateTexts) {
    core::Mp3FileRecord a, b, v;
    a.bitRateText = "128";
    b.bitRateText = "192";
    v.bitRateText = "VBR";
    EXPECT_FALSE(joinIsVbr({a, a, a}));
    EXPECT_TRUE(joinIsVbr({a, b}));
    EXPECT_TRUE(joinIsVbr({a, a, b}));
    EXPECT_TRUE(joinIsVbr({v, a}));
    EXPECT_TRUE(joinIsVbr({a, v}));
    EXPECT_TRUE(joinIsVbr({v, v}));
    EXPECT_FALSE(joinIsVbr({}));
}

TEST(Join, SameBitRatesGoBackToBackWithoutTheirTags) {
    TempDir dir;
    const Input first(dir, "a.mp3", cbr(128, 20, true));
    const Input second(dir, "b.mp3", cbr(128, 30, false));
    // The first record appears twice, so the same input may be joined more than once.
    JoinSettings settings{{first.record, second.record, first.record}};
    // The prompter's only queued answer is the output path to save under.
    FakePrompter prompter({dir.file("joined.mp3")});
    TagChoice tag{true, {}};
    tag.fields.comment = "joined";
    const auto job = planJoin(first.record, settings, tag, prompter);
    ASSERT_TRUE(job);
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_FALSE(std::get<JoinJob>(*job).vbr);
    RecordingProgress progress;
    const RunResult result = runJob(*job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // The join result carries no frame count.
    EXPECT_FALSE(result.frameCount) << "a join changes no open record";
    EXPECT_EQ(readFile(dir.file("joined.mp3")),
              concat({first.audio(), second.audio(), first.audio(), id3v1({.comment = "joined"})}));
    // One "Saving..." status for each of the three inputs, then "Ready".
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Saving...", "Saving...", "Saving...", "Ready"}));
}

TEST(Join, FilesOfDifferentRatesAreJoinedOnlyWhenTheUserSaysYes) {
    TempDir dir;
    const Input first(dir, "a.mp3", cbr(128, 20, false));
    StreamBuilder slow;
    // MPEG 2 at 22.05 kHz differs from the first file in version and sampling rate, which triggers
    // the question.
    slow.frames({.versionIndex = kMpeg2, .bitRateKbps = 64, .sampleRateHz = 22050}, 20);
    const Input second(dir, "b.mp3", slow);
    const JoinSettings settings{{first.record, second.record}};
    for (const bool yes : {false, true}) {
        FakePrompter prompter({dir.file("joined.mp3")});
        prompter.confirmAnswers = {yes};
        const auto job = planJoin(first.record, settings, {}, prompter);
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.questions[0].title, "Rodorir Udirar: Join");
        EXPECT_EQ(job.has_value(), yes);
        EXPECT_EQ(prompter.asked, yes ? 1 : 0) << "No asks for no name";
        EXPECT_TRUE(prompter.messages.empty());
    }
}

TEST(Join, DifferentBitRatesGetAXingFrameFromTheFirstFile) {
    TempDir dir;
    const Input first(dir, "a.mp3", cbr(128, 20, true));
    const Input second(dir, "b.mp3", cbr(192, 25, false));
    RecordingProgress progress;
    const RunResult result = runJob(
        JoinJob{{first.record, second.record}, dir.file("j.mp3"), true, std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    const Bytes out = readFile(dir.file("j.mp3"));
    ASSERT_GT(out.size(), 156u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xFF, 0xFB, 0x30, 0x40}));
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
    // The count 46 is the 20 + 25 audio frames plus the Xing frame itself, the same plus-one the
    // real-file join below shows.
    EXPECT_EQ(test::bigEndianAt(out, 44), 46u);
    // Behind the Xing frame comes only the inputs' audio, with the first file's ID3v2, junk and
    // ID3v1 bytes gone.
    EXPECT_EQ(Bytes(out.begin() + 156, out.end()), concat({first.audio(), second.audio()}));
    test::expectXingAsScanned(dir.file("j.mp3"));
}

TEST(Join, RealFilesJoinIntoOneThatDecodes) {
    const auto a = test::dataFile("lame_cbr128_44k_stereo.mp3");
    const auto b = test::dataFile("lame_vbr_v2_44k_stereo.mp3");
    // dataFile yields an empty path when the fixture is absent, and the test is then skipped.
    if (a.empty() || b.empty()) {
        GTEST_SKIP() << "no test data";
    }
    TempDir dir;
    const auto ra = test::scanned(a);
    const auto rb = test::scanned(b);
    RecordingProgress progress;
    const RunResult result = runJob(
        JoinJob{{ra, rb, ra}, dir.file("j.mp3"), joinIsVbr({ra, rb, ra}), std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_TRUE(test::decodesCleanly(dir.file("j.mp3")));
    test::expectXingAsScanned(dir.file("j.mp3"));
    // A negative count means no independent counter was available, so the check is made only when
    // one answered.
    if (const std::int64_t seen = test::independentFrameCount(dir.file("j.mp3")); seen >= 0) {
        EXPECT_EQ(seen, 78 * 3);
    }
    const auto joined = test::scanned(dir.file("j.mp3"));
    EXPECT_TRUE(joined.isVbr());
    // The rescanned output counts one frame more than the independent counter.
    EXPECT_EQ(joined.frameCount, 78 * 3 + 1);
}

}  // namespace
}  // namespace tarvolin::edit
