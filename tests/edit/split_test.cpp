/*
 * These tests run split jobs and compare each output with the input's bytes. A Source writes and
 * scans a stream and keeps its frame positions to give the expected bytes of any frame range.
 * Tests cover CBR and VBR sections and the tags or Xing frame on each. They also cover sections
 * skipped past the last frame, cancel or failure removing every finished section, long files read
 * in several windows, and real files whose sections must decode and add back up to the whole
 * audio.
 */
#include "edit/tools/split.h"

#include <gtest/gtest.h>

#include "edit/job.h"
#include "edit/messages.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::behindXingFrame;
using test::concat;
using test::expectXingAsScanned;
using test::FakePrompter;
using test::listing;
using test::RecordingProgress;
using test::slice;

// The stream's bytes and the 1-based start of each frame, kept next to the scanned record of the
// file written from them.
struct Source {
    explicit Source(const StreamBuilder& b) : bytes(b.data()), frames(b.framePositions()) {
        record = test::scanned(dir.write("song.mp3", bytes));
    }
    // Frames first..last (1-based) of the stream.
    Bytes framesOf(std::size_t first, std::size_t last) const {
        // The last frame ends at the record's audio end, so trailing junk or a tag after it is
        // left out.
        const std::int64_t end = last < frames.size() ? frames[last] : record.audioEnd + 1;
        return slice(bytes, frames[first - 1], end);
    }
    std::vector<std::filesystem::path> outputs(int n) const {
        std::vector<std::filesystem::path> paths;
        for (int k = 1; k <= n; ++k) {
            paths.push_back(dir.file("part" + std::to_string(k) + ".mp3"));
        }
        return paths;
    }

    TempDir dir;
    Bytes bytes;
    std::vector<std::int64_t> frames;
    core::Mp3FileRecord record;
};

// A 50-byte ID3v2 tag, CBR frames and an ID3v1 tag with title "Old". Neither tag may reach a
// section unless the chosen tag puts it there.
StreamBuilder taggedCbr(int frames) {
    StreamBuilder b;
    b.id3v2(50).frames({}, frames).id3v1({.title = "Old"});
    return b;
}

TEST(Split, CutsEverySectionAtFrameBoundariesWithTheTagOnEach) {
    Source in(taggedCbr(100));
    ASSERT_EQ(in.record.frameCount, 100);
    FakePrompter prompter(in.outputs(3));
    // Writing a tag from fields with only the album set gives each section a new ID3v1 tag with
    // just the album. The old ID3v2 tag and title are dropped.
    TagChoice tag{true, {}};
    tag.fields.album = "Live";
    const SplitPlan plan = planSplit(in.record, {"1000"}, tag, prompter);
    ASSERT_TRUE(plan.job);
    EXPECT_EQ(plan.framesText, "38");
    EXPECT_EQ(plan.totalText, "3");
    RecordingProgress progress;
    const RunResult result = runJob(*plan.job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // The job reports one more than the 100 frames written, as the real-file test below expects.
    EXPECT_EQ(result.frameCount, 101);
    EXPECT_EQ(result.written, in.outputs(3));
    EXPECT_TRUE(result.skipped.empty());
    const Bytes t = id3v1({.album = "Live"});
    EXPECT_EQ(readFile(in.outputs(3)[0]), concat({in.framesOf(1, 38), t}));
    EXPECT_EQ(readFile(in.outputs(3)[1]), concat({in.framesOf(39, 76), t}));
    EXPECT_EQ(readFile(in.outputs(3)[2]), concat({in.framesOf(77, 100), t}));
    // One status for the analysis, one when it completes, one Saving... per section, then Ready.
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Full MP3 Analysis - May take some time...", "Complete",
                                        "Saving...", "Saving...", "Saving...", "Ready"}));
}

TEST(Split, VbrSectionsEachGetTheirOwnXingFrame) {
    StreamBuilder b;
    b.xing({}, {.frameCount = 90}).framesCycling({}, {128, 320, 64}, 90);
    Source in(b);
    RecordingProgress progress;
    const RunResult result = runJob(SplitJob{in.record, 40, in.outputs(3), std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // 90 frames at 40 each: 40, 40 and the last 10.
    const std::size_t counts[] = {40, 40, 10};
    std::size_t first = 1;
    for (int k = 0; k < 3; ++k) {
        const Bytes out = readFile(in.outputs(3)[static_cast<std::size_t>(k)]);
        ASSERT_GT(out.size(), 156u);
        // In each section's Xing frame, the tag is at byte 36, the frame count at 44 (one more
        // than the section's frames) and the file size at 48. The section's own frames begin at
        // byte 156.
        EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
        EXPECT_EQ(test::bigEndianAt(out, 44), counts[k] + 1);
        EXPECT_EQ(test::bigEndianAt(out, 48), out.size());
        EXPECT_EQ(Bytes(out.begin() + 156, out.end()), in.framesOf(first, first + counts[k] - 1));
        first += counts[k];
    }
}

TEST(Split, WritesNoSectionThatWouldHoldNoFrames) {
    // A count taken from an estimate above the frames the analysis finds, or an exact
    // multiple, asks for sections that begin past the last frame.
    Source in(taggedCbr(100));
    RecordingProgress progress;
    const auto outputs = in.outputs(4);
    // Four outputs at 50 frames each: the 100 frames fill two. The last two names are reported as
    // skipped and no file is created for them.
    const RunResult result = runJob(SplitJob{in.record, 50, outputs, std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.written, (std::vector{outputs[0], outputs[1]}));
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].path, outputs[2]);
    EXPECT_EQ(result.skipped[1].path, outputs[3]);
    EXPECT_EQ(readFile(outputs[0]), in.framesOf(1, 50));
    EXPECT_EQ(readFile(outputs[1]), in.framesOf(51, 100));
    EXPECT_FALSE(std::filesystem::exists(outputs[2]));
}

TEST(Split, ASectionCutShortByTheEndHoldsTheRest) {
    Source in(taggedCbr(100));
    RecordingProgress progress;
    const auto outputs = in.outputs(3);
    const RunResult result = runJob(SplitJob{in.record, 70, outputs, std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(readFile(outputs[0]), in.framesOf(1, 70));
    EXPECT_EQ(readFile(outputs[1]), in.framesOf(71, 100));
    // 70 frames per section: the second holds the last 30 and the third is skipped.
    EXPECT_EQ(result.skipped.size(), 1u);
}

TEST(Split, CancelOrFailureMidwayLeavesNoSectionAtAll) {
    Source in(taggedCbr(100));
    // A progress told to cancel at the second section: the finished first section is removed too.
    RecordingProgress cancelAtSecond(1);
    RunResult result = runJob(SplitJob{in.record, 38, in.outputs(3), std::nullopt}, cancelAtSecond);
    EXPECT_EQ(result.outcome, Outcome::cancelled);
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(result.frameCount) << "stopped while the walk was writing";
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"song.mp3"});

    // The third name is taken between the plan and the run: the first two go again.
    writeFile(in.outputs(3)[2], {9});
    RecordingProgress progress;
    result = runJob(SplitJob{in.record, 38, in.outputs(3), std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(listing(in.dir.path()), (std::vector<std::string>{"part3.mp3", "song.mp3"}));
    EXPECT_EQ(readFile(in.outputs(3)[2]), Bytes{9});
}

// In a file several read windows long, with junk and frames across their edges, every section
// comes out byte for byte, whichever frame it starts at. Its bit rate changes without a Xing
// frame to say so, so the sections are VBR and each gets a Xing frame filled as a scan of it
// would fill it.
TEST(Split, LongFileComesOutWholeAcrossTheWalksWindows) {
    StreamBuilder b;
    // 2500 VBR frames behind 11 bytes of junk, 70001 bytes of junk, 2500 frames at 320 kbps, 9
    // more bytes of junk, then 1000 default frames: 6000 frames in all.
    b.junk(11).framesCycling({}, {128, 320, 32}, 2500).junk(70001).framesCycling({}, {320}, 2500);
    b.junk(9).frames({}, 1000);
    ASSERT_GT(b.data().size(), 3u << 20);
    TempDir dir;
    const auto record = test::scanned(dir.write("long.mp3", b.data()));
    const auto& at = b.framePositions();
    // Section counts are 6000 / f + 1: 1237 gives 5 (the last has 1052 frames), 2500 gives 3
    // (2500, 2500, 1000), 4999 gives 2.
    for (const std::int64_t f : {std::int64_t{1237}, std::int64_t{2500}, std::int64_t{4999}}) {
        SCOPED_TRACE(f);
        std::vector<std::filesystem::path> outputs;
        const std::int64_t n = static_cast<std::int64_t>(at.size()) / f + 1;
        for (std::int64_t k = 1; k <= n; ++k) {
            outputs.push_back(dir.file(std::to_string(f) + "-" + std::to_string(k) + ".mp3"));
        }
        RecordingProgress progress;
        const RunResult result = runJob(SplitJob{record, f, outputs, std::nullopt}, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << result.error;
        ASSERT_EQ(result.written, outputs);
        for (std::int64_t k = 1; k <= n; ++k) {
            // Section k starts at frame (k - 1) * f + 1, found at at[(k - 1) * f]. The first
            // section starts at the audio start, and the last ends at the byte after the audio.
            const std::int64_t from =
                k == 1 ? record.audioStart : at[static_cast<std::size_t>((k - 1) * f)];
            const std::int64_t to =
                k == n ? record.audioEnd + 1 : at[static_cast<std::size_t>(k * f)];
            const auto& out = outputs[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(behindXingFrame(readFile(out)), slice(b.data(), from, to)) << "section " << k;
            expectXingAsScanned(out);
        }
    }
}

TEST(Split, RealFilesSplitIntoSectionsThatDecodeAndAddUp) {
    for (const char* name : {"lame_vbr_v2_44k_stereo.mp3", "lame_cbr64_22k_mpeg2.mp3",
                             "twolame_l2_64k_24k_mpeg2.mp2"}) {
        const auto source = test::dataFile(name);
        if (source.empty()) {
            GTEST_SKIP() << "no test data";
        }
        TempDir dir;
        const auto record = test::scanned(source);
        const std::vector<std::filesystem::path> outputs{dir.file("1.mp3"), dir.file("2.mp3"),
                                                         dir.file("3.mp3")};
        RecordingProgress progress;
        const RunResult result = runJob(SplitJob{record, 30, outputs, std::nullopt}, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << name << result.error;
        const Bytes whole = readFile(source);
        Bytes audio;
        std::int64_t seen = 0;
        // Each section must decode. Their audio spans, joined in order, must equal the source's
        // audio span byte for byte.
        for (const auto& out : result.written) {
            EXPECT_TRUE(test::decodesCleanly(out)) << name << " " << out;
            seen += test::independentFrameCount(out);
            const auto section = test::scanned(out);
            const Bytes bytes = readFile(out);
            audio = concat({audio, slice(bytes, section.audioStart, section.audioEnd + 1)});
        }
        EXPECT_EQ(audio, slice(whole, record.audioStart, record.audioEnd + 1)) << name;
        if (seen >= 0) {
            // The frames an independent counter finds across the sections must be one fewer than
            // the frame count the job reports.
            EXPECT_EQ(seen, *result.frameCount - 1) << name;
        }
    }
}

}  // namespace
}  // namespace tarvolin::edit
