// Trim and Preview, byte for byte, and what every run shares: the Xing frame of VBR output,
// the tag, the status texts, the analysed count, and leaving nothing behind when it stops.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include "core/xing.h"
#include "edit/job.h"
#include "edit/messages.h"
#include "edit/tools/preview.h"
#include "edit/tools/trim.h"
#include "edit/writer/frame_range_writer.h"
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

// Tests Trim and Preview byte for byte and what every save run shares, using synthetic streams
// from StreamBuilder written to a TempDir and scanned into records. A test either plans a job with
// planTrim or planPreview and a FakePrompter, which take the lengths as text, or builds a TrimJob,
// PreviewJob, SplitJob or JoinJob directly with frame counts. It then runs the job through runJob
// with a progress object and compares the output with slices of the builder's bytes cut at its
// frame positions. The later tests disturb a run from outside: a file size limit, an input changed
// before or during the run, or a target that already exists. Each of these expects a failure that
// names the file, and a directory left as it was.
const std::string kAnalysis = "Full MP3 Analysis - May take some time...";
// Reported after "Saving..." and before a second "Complete", only when the output is VBR and needs
// a Xing frame.
const std::string kXingStatus = "VBR Header Creation - May take some time...";

// A CBR stream of 100 frames behind an ID3v2 tag and three junk bytes, with an ID3v1 tag.
struct TaggedCbr {
    // Layout in bytes: tag, 3 junk bytes, frames, 5 junk bytes, ID3v1 tag. Tests compare outputs
    // with slices of bytes cut at frames, so any change here moves every expected slice.
    TaggedCbr() {
        StreamBuilder b;
        b.id3v2(100).junk(3).frames({}, 100).junk(5).id3v1({.title = "Old"});
        bytes = b.data();
        frames = b.framePositions();
        record = test::scanned(dir.write("tagged.mp3", bytes));
    }
    // Position of frame k (1-based); k = N + 1 is the byte after the last frame.
    std::int64_t at(std::size_t k) const {
        // k must be at least 1. For k past the last frame the result is the last frame's position
        // plus one default frame's length, which is where the 5 junk bytes begin.
        return k <= frames.size() ? frames[k - 1] : frames.back() + frameBytes({});
    }

    TempDir dir;
    Bytes bytes;
    std::vector<std::int64_t> frames;
    core::Mp3FileRecord record;
};

TEST(Trim, CopiesTheKeptFramesOfACbrFileAndNothingElse) {
    TaggedCbr in;
    ASSERT_EQ(in.record.frameCount, 100);
    FakePrompter prompter({in.dir.file("out.mp3")});
    const auto job = planTrim(in.record, {"1000", "1000"}, TagChoice{false, {}}, prompter);
    ASSERT_TRUE(job);
    RecordingProgress progress;
    const RunResult result = runJob(*job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.written, std::vector{in.dir.file("out.mp3")});
    EXPECT_EQ(result.frameCount, 101);
    // 38 frames off each end: frames 39 to 62.
    EXPECT_EQ(readFile(in.dir.file("out.mp3")), slice(in.bytes, in.at(39), in.at(63)));
    // A CBR output gets no Xing frame, so kXingStatus and its second "Complete" never appear here.
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{kAnalysis, "Complete", "Saving...", "Ready"}));
    EXPECT_FALSE(progress.badFractions);
}

TEST(Trim, OneEndOnlyRunsToTheAudioBoundaryOnTheOther) {
    TaggedCbr in;
    struct Case {
        const char* start;
        const char* end;
        std::int64_t from;
        std::int64_t to;  // exclusive
    };
    // A "0" end means no cut there: the kept range runs to audioEnd + 1 (exclusive) or starts at
    // audioStart, not at the file's edges.
    const Case cases[] = {
        {"1000", "0", in.at(39), in.record.audioEnd + 1},
        {"0", "1000", in.record.audioStart, in.at(63)},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto out = in.dir.file("out" + std::to_string(n++) + ".mp3");
        FakePrompter prompter({out});
        const auto job = planTrim(in.record, {c.start, c.end}, TagChoice{false, {}}, prompter);
        ASSERT_TRUE(job);
        RecordingProgress progress;
        ASSERT_EQ(runJob(*job, progress).outcome, Outcome::done);
        EXPECT_EQ(readFile(out), slice(in.bytes, c.from, c.to)) << c.start << "/" << c.end;
    }
    // The scan ends the audio at the last whole frame; the junk before the tag is not copied.
    EXPECT_EQ(in.record.audioEnd + 1, in.at(101));
}

TEST(Trim, AppendsTheTagPanelsTagWhenAsked) {
    TaggedCbr in;
    FakePrompter prompter({in.dir.file("out.mp3")});
    TagChoice tag{true, {}};
    tag.fields.title = "Song";
    tag.fields.year = "99";
    // The panel's item index is one above the ID3v1 genre byte, so item 1 is written as genre 0.
    tag.fields.genreItem = 1;  // Blues
    const auto job = planTrim(in.record, {"0", "1000"}, tag, prompter);
    ASSERT_TRUE(job);
    RecordingProgress progress;
    ASSERT_EQ(runJob(*job, progress).outcome, Outcome::done);
    EXPECT_EQ(readFile(in.dir.file("out.mp3")),
              concat({slice(in.bytes, in.record.audioStart, in.at(63)),
                      id3v1({.title = "Song", .year = "99", .genre = 0})}));
}

TEST(Trim, EmptyTagFieldsWriteNoTag) {
    TaggedCbr in;
    FakePrompter prompter({in.dir.file("out.mp3")});
    // A tag is asked for but every field is empty, so the output ends at frame 62 with no ID3v1
    // block.
    const auto job = planTrim(in.record, {"0", "1000"}, TagChoice{true, {}}, prompter);
    ASSERT_TRUE(job);
    RecordingProgress progress;
    ASSERT_EQ(runJob(*job, progress).outcome, Outcome::done);
    EXPECT_EQ(readFile(in.dir.file("out.mp3")), slice(in.bytes, in.record.audioStart, in.at(63)));
}

// What a VBR output starts with: a Xing frame for MPEG-1 Layer III at 44.1 kHz, joint stereo.
void expectXingFrame(const Bytes& out, std::size_t audioFrames, std::size_t lengthBeforeTag) {
    // The fixed offsets below place the Xing text at 36, after the 4-byte header and 32 bytes of
    // side information for MPEG-1 stereo. They are followed by fields at 40, 44 and 48, a
    // 100-entry table at 52 to 151, and a field at 152.
    ASSERT_GT(out.size(), 156u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFB);
    EXPECT_EQ(out[2], 0x30);  // 48 kbit/s at 44.1 kHz: a 156-byte frame
    EXPECT_EQ(out[3], 0x40);
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
    EXPECT_EQ(test::bigEndianAt(out, 40), 15u);
    // The stored count is one above the audio frames, so it counts the Xing frame itself.
    EXPECT_EQ(test::bigEndianAt(out, 44), audioFrames + 1);
    // The stored length covers the 156-byte Xing frame plus the audio, and leaves out any trailing
    // tag.
    EXPECT_EQ(test::bigEndianAt(out, 48), lengthBeforeTag);
    EXPECT_EQ(out[52], 0) << "table entry 0";
    // Checks each neighbouring pair of the table's 100 entries, indices 52 to 151.
    for (std::size_t i = 53; i < 152; ++i) {
        EXPECT_LE(out[i - 1], out[i]) << "the table never decreases";
    }
    EXPECT_EQ(test::bigEndianAt(out, 152), 50u);
}

TEST(Trim, VbrOutputGetsANewXingFrameBeforeTheFrames) {
    TempDir dir;
    const Stream vbr = vbrStream(100);
    const auto record = test::scanned(dir.write("vbr.mp3", vbr.bytes));
    ASSERT_TRUE(record.isVbr());
    ASSERT_EQ(record.frameCount, 100);
    FakePrompter prompter({dir.file("out.mp3")});
    TagChoice tag{true, {}};
    tag.fields.artist = "Band";
    const auto job = planTrim(record, {"260", "260"}, tag, prompter);  // 10 and 10
    ASSERT_TRUE(job);
    RecordingProgress progress;
    const RunResult result = runJob(*job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    const Bytes out = readFile(dir.file("out.mp3"));
    const Bytes audio = slice(vbr.bytes, vbr.framePositions[10], vbr.framePositions[90]);
    expectXingFrame(out, 80, 156 + audio.size());
    // After the new 156-byte frame come the kept frames, unchanged, then the tag with only the
    // artist set.
    EXPECT_EQ(Bytes(out.begin() + 156, out.end()), concat({audio, id3v1({.artist = "Band"})}));
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{kAnalysis, "Complete", "Saving...",
                                                           kXingStatus, "Complete", "Ready"}));
}

// A run fills the Xing frame of a VBR output from the frames it analysed, without reading the
// output again; the fields must be those the completion's own scan of the output gives, junk
// between frames and sections of every kind included.
TEST(SaveRun, XingFieldsFromTheAnalysisMatchTheCompletionsScan) {
    StreamBuilder b;
    // The input starts with a Xing frame claiming 300 frames, then mixes bit rates and puts 7 junk
    // bytes between two sections of 150 frames. The outputs therefore cross junk and frames of
    // several sizes.
    b.xing({}, {.frameCount = 300})
        .framesCycling({}, {128, 320, 32, 256}, 150)
        .junk(7)
        .framesCycling({}, {64, 160}, 150);
    TempDir dir;
    const auto record = test::scanned(dir.write("vbr.mp3", b.data()));
    ASSERT_TRUE(record.isVbr());
    std::vector<std::filesystem::path> split;
    for (int k = 1; k <= 3; ++k) {
        split.push_back(dir.file("part" + std::to_string(k) + ".mp3"));
    }
    // With countAllFrames off, the walk stops where the kept frames end. 160 frames reach past the
    // junk, while the 149-frame preview in the list ends just short of it.
    PreviewJob shortWalk{record, 160, dir.file("short.mp3"), std::nullopt};
    shortWalk.countAllFrames = false;
    const std::vector<Job> jobs = {
        TrimJob{record, 20, 20, dir.file("trim.mp3"), std::nullopt},
        TrimJob{record, 0, 0, dir.file("whole.mp3"), std::nullopt},
        SplitJob{record, 120, split, std::nullopt},
        PreviewJob{record, 149, dir.file("preview.mp3"), std::nullopt},
        shortWalk,
    };
    RecordingProgress progress;
    for (const Job& job : jobs) {
        ASSERT_EQ(runJob(job, progress).outcome, Outcome::done);
    }
    for (const auto& name : {"trim", "whole", "part1", "part2", "part3", "preview", "short"}) {
        SCOPED_TRACE(name);
        const auto out = dir.file(std::string(name) + ".mp3");
        const auto rescanned = dir.file(std::string(name) + ".scan");
        // The copy is completed by core::completeXingFrame, which scans the output again. The
        // original must equal the copy byte for byte, so the run's own Xing fields have to match
        // that scan.
        std::filesystem::copy_file(out, rescanned);
        core::NoProgress quiet;
        core::completeXingFrame(rescanned, 45, quiet);
        EXPECT_EQ(readFile(out), readFile(rescanned));
    }
}

// The trim copies what its analysis reads, window by window, and fetches from the file what the
// walk jumped over: a file several windows long, with junk and frames across their edges, comes
// out byte for byte.
TEST(Trim, LongFileComesOutWholeAcrossTheWalksWindows) {
    StreamBuilder b;
    b.id3v2(50).framesCycling({}, {128, 320, 32}, 2500).junk(70001).framesCycling({}, {320}, 2500);
    b.junk(9).frames({}, 1000);
    ASSERT_GT(b.data().size(), 3u << 20);
    TempDir dir;
    const auto record = test::scanned(dir.write("long.mp3", b.data()));
    const auto& at = b.framePositions();
    RecordingProgress progress;
    // 6000 frames in all. (7, 5) keeps frames from index 7 up to at[5995]. (2600, 1500) starts
    // past the large junk block, in the 320 section, and ends at at[4500], the 4501st frame, which
    // also lies in that section.
    for (const auto& [start, end] : {std::pair{0, 0}, {7, 5}, {2600, 1500}}) {
        SCOPED_TRACE(testing::Message() << start << " " << end);
        const auto out = dir.file("out" + std::to_string(start) + ".mp3");
        ASSERT_EQ(runJob(TrimJob{record, start, end, out, std::nullopt}, progress).outcome,
                  Outcome::done);
        const std::int64_t from =
            start == 0 ? record.audioStart : at[static_cast<std::size_t>(start)];
        // at[at.size() - end] is the first frame cut from the end, so the slice is exclusive of
        // it.
        const std::int64_t to = end == 0 ? record.audioEnd + 1 : at[at.size() - end];
        // The bit rate changes without a Xing frame to say so: the output is VBR.
        EXPECT_EQ(behindXingFrame(readFile(out)), slice(b.data(), from, to));
        expectXingAsScanned(out);
    }
}

// An output of no audio is no file: a trim that keeps no frame is refused and writes nothing.
TEST(Trim, AllFramesCutIsRefused) {
    TempDir dir;
    const auto record = test::scanned(dir.write("vbr.mp3", vbrStream(40).bytes));
    // 25 + 15 equals the 40 frames, so nothing would be kept; the run refuses rather than writing
    // an empty output.
    const TrimJob job{record, 25, 15, dir.file("out.mp3"), std::nullopt};
    RecordingProgress progress;
    const RunResult result = runJob(job, progress);
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.refusal, messages::trimTooBig);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"vbr.mp3"});
}

TEST(Trim, MoreFramesThanTheAnalysisFoundIsRefusedBeforeWriting) {
    TaggedCbr in;
    // 60 + 41 is 101, one more than the 100 frames, so the run refuses with the same message as an
    // empty trim.
    const TrimJob job{in.record, 60, 41, in.dir.file("out.mp3"), std::nullopt};
    RecordingProgress progress;
    const RunResult result = runJob(job, progress);
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.refusal, messages::trimTooBig);
    EXPECT_EQ(result.frameCount, 101) << "the analysis still counts for the open file";
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
}

TEST(Preview, KeepsTheFirstFramesFromTheFirstAudioFrame) {
    TaggedCbr in;
    FakePrompter prompter({in.dir.file("p.mp3")});
    const auto job = planPreview(in.record, {"1000"}, TagChoice{false, {}}, prompter);
    ASSERT_TRUE(job);
    RecordingProgress progress;
    const RunResult result = runJob(*job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.frameCount, 101);
    // The preview starts at at(1), past the ID3v2 tag and the 3 junk bytes, and 1000 keeps 38
    // frames (frames 1 to 38).
    EXPECT_EQ(readFile(in.dir.file("p.mp3")), slice(in.bytes, in.at(1), in.at(39)));
}

TEST(Preview, OfEveryFrameCopiesTheWholeAudioAndOneMoreIsRefused) {
    TaggedCbr in;
    RecordingProgress progress;
    ASSERT_EQ(runJob(PreviewJob{in.record, 100, in.dir.file("all.mp3"), {}}, progress).outcome,
              Outcome::done);
    EXPECT_EQ(readFile(in.dir.file("all.mp3")), slice(in.bytes, in.at(1), in.at(101)));

    // Asking for 101 frames from 100 is refused, and no output file is created.
    const RunResult result = runJob(PreviewJob{in.record, 101, in.dir.file("x.mp3"), {}}, progress);
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.refusal, messages::previewTooBig);
    EXPECT_FALSE(std::filesystem::exists(in.dir.file("x.mp3")));
}

// The command line's preview walks only as far as the kept frames reach: the same bytes as
// after a walk of the whole file, and no count for an open record.
TEST(Preview, WalkingOnlyTheKeptFramesGivesTheSameBytes) {
    TaggedCbr in;
    RecordingProgress progress;
    // 1 and 100 are the edges: a single frame, and every frame through to at(101).
    for (const std::int64_t p : {1, 2, 13, 99, 100}) {
        SCOPED_TRACE(p);
        const auto out = in.dir.file("p" + std::to_string(p) + ".mp3");
        PreviewJob job{in.record, p, out, {}};
        job.countAllFrames = false;
        const RunResult result = runJob(job, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << result.error;
        // A walk that stops early cannot know the file's total, so the result carries no frame
        // count.
        EXPECT_FALSE(result.frameCount);
        EXPECT_EQ(readFile(out), slice(in.bytes, in.at(1), in.at(static_cast<std::size_t>(p) + 1)));
    }
    PreviewJob tooLong{in.record, 101, in.dir.file("x.mp3"), {}};
    tooLong.countAllFrames = false;
    const RunResult refused = runJob(tooLong, progress);
    EXPECT_EQ(refused.outcome, Outcome::refused);
    EXPECT_EQ(refused.refusal, messages::previewTooBig);
    EXPECT_FALSE(std::filesystem::exists(in.dir.file("x.mp3")));
}

TEST(Preview, ShortWalkSearchesThroughJunkToTheNextFrame) {
    // The preview ends where frame 4 begins, 20000 junk bytes after frame 3.
    StreamBuilder b;
    b.frames({}, 3).junk(20000).frames({}, 50);
    TempDir dir;
    const core::Mp3FileRecord record = test::scanned(dir.write("junk.mp3", b.data()));
    PreviewJob job{record, 3, dir.file("p.mp3"), {}};
    job.countAllFrames = false;
    RecordingProgress progress;
    ASSERT_EQ(runJob(job, progress).outcome, Outcome::done);
    const auto& at = b.framePositions();
    // The kept range ends at the fourth frame's position, so the 20000 junk bytes after frame 3
    // are copied too. A short walk must search through them to find where frame 4 begins.
    EXPECT_EQ(readFile(dir.file("p.mp3")), slice(b.data(), at[0], at[3]));
}

TEST(Preview, GoesToThePlayFileWhenAsked) {
    TaggedCbr in;
    FakePrompter prompter;
    const auto playFile = in.dir.file("mp3temp.mp3");
    const auto job = planPreview(in.record, {"10"}, TagChoice{false, {}}, prompter, playFile);
    EXPECT_FALSE(job) << "below one frame";
    const auto again = planPreview(in.record, {"26"}, TagChoice{false, {}}, prompter, playFile);
    ASSERT_TRUE(again);
    RecordingProgress progress;
    ASSERT_EQ(runJob(*again, progress).outcome, Outcome::done);
    EXPECT_EQ(readFile(in.dir.file("mp3temp.mp3")), slice(in.bytes, in.at(1), in.at(2)));
    EXPECT_EQ(prompter.asked, 0);
}

TEST(SaveRun, CancelLeavesNothingBehind) {
    TaggedCbr in;
    const Bytes before = readFile(in.record.path);
    // Built with 0, this progress makes the run cancel. The outcome must still end with "Ready"
    // and leave the input unchanged and no output behind.
    RecordingProgress progress(0);
    const RunResult result =
        runJob(TrimJob{in.record, 10, 10, in.dir.file("out.mp3"), std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::cancelled);
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
    EXPECT_EQ(readFile(in.record.path), before);
    EXPECT_EQ(progress.statuses.back(), "Ready");
}

// Writes beyond a few kilobytes fail with EFBIG while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
        // test process. The old handler and limit are kept for the destructor.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit changes; the hard limit stays as it was, so setting the soft limit
        // back later is allowed.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is restored before the handler, so no write can go past the limit while the
        // default SIGXFSZ action is back in place.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SaveRun, AWriteFailureNamesTheFileAndLeavesNothingBehind) {
    TaggedCbr in;
    const Bytes before = readFile(in.record.path);
    // Declared outside the block so the limit is lifted when the block ends, before the checks
    // read and list files.
    RunResult result;
    {
        FileSizeLimit limit(10000);
        RecordingProgress progress;
        result = runJob(TrimJob{in.record, 1, 1, in.dir.file("out.mp3"), std::nullopt}, progress);
    }
    EXPECT_EQ(result.outcome, Outcome::failed);
    // "File too large" is the system's text for EFBIG, so the error ends with strerror's wording
    // after the output's path.
    EXPECT_EQ(result.error, "Cannot write " + in.dir.file("out.mp3").string() + ": File too large");
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
    EXPECT_EQ(readFile(in.record.path), before);
}

TEST(SaveRun, AnInputThatChangedSinceItsScanIsNotCut) {
    TaggedCbr in;
    // One extra byte changes the size, so the run sees the input differs from its scan and fails
    // naming the path.
    writeFile(in.record.path, concat({in.bytes, Bytes{1}}));
    RecordingProgress progress;
    const RunResult result =
        runJob(PreviewJob{in.record, 10, in.dir.file("out.mp3"), std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_NE(result.error.find(in.record.path.string()), std::string::npos) << result.error;
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
}

// A tagger rewrites the tag in place at the same size: the scan's positions no longer hold.
TEST(SaveRun, AnInputRewrittenAtTheSameSizeIsNotCut) {
    TaggedCbr in;
    StreamBuilder b;
    b.id3v2(50).junk(53).frames({}, 100).junk(5).id3v1({.title = "New"});
    ASSERT_EQ(b.data().size(), in.bytes.size());
    const auto scannedAt = std::filesystem::last_write_time(in.record.path);
    writeFile(in.record.path, b.data());
    // The time is moved 2 seconds on so a check of modification time can see the rewrite even
    // where times are coarse.
    std::filesystem::last_write_time(in.record.path, scannedAt + std::chrono::seconds(2));
    RecordingProgress progress;
    const RunResult result =
        runJob(TrimJob{in.record, 1, 1, in.dir.file("out.mp3"), std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_NE(result.error.find(in.record.path.string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("changed"), std::string::npos) << result.error;
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
}

// Cut short after its scan: the analysis would find fewer frames and refuse the trim as too
// big; the user must hear that the file changed.
TEST(SaveRun, AnInputCutShortSinceItsScanIsNamedNotRefused) {
    TaggedCbr in;
    // The file now holds bytes 1 to at(31), frames 1 to 30. A 40 + 40 trim would be refused as too
    // big, but the run must report that the file changed instead.
    writeFile(in.record.path, slice(in.bytes, 1, in.at(31)));  // frames 1 to 30
    RecordingProgress progress;
    const RunResult result =
        runJob(TrimJob{in.record, 40, 40, in.dir.file("out.mp3"), std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_NE(result.error.find(in.record.path.string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("changed"), std::string::npos) << result.error;
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});

    // The same for a preview that walks only as far as it keeps.
    const RunResult preview =
        runJob(PreviewJob{in.record, 40, in.dir.file("out.mp3"), std::nullopt, false}, progress);
    EXPECT_EQ(preview.outcome, Outcome::failed);
    EXPECT_NE(preview.error.find("changed"), std::string::npos) << preview.error;
    EXPECT_EQ(listing(in.dir.path()), std::vector<std::string>{"tagged.mp3"});
}

// Changes the input at the first "Saving...", when the run has opened and checked it and is
// writing its outputs: a new modification time, or the frames moved two bytes on at the same
// size and time (as on a file system whose times are too coarse to tell).
class RewritingProgress final : public core::Progress {
public:
    RewritingProgress(const TaggedCbr& in, bool moveFrames) : in_(in), moveFrames_(moveFrames) {}

    void status(const std::string& text) override {
        // Only the first "Saving..." acts: the flag stops later statuses, such as those of further
        // outputs of a split, from rewriting again.
        if (text != kSavingStatus || rewritten) {
            return;
        }
        rewritten = true;
        const std::filesystem::path& path = in_.record.path;
        const auto before = std::filesystem::last_write_time(path);
        if (!moveFrames_) {
            // Only the time changes; the bytes stay the same.
            std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
            return;
        }
        StreamBuilder b;
        // Swapping the junk lengths (5 before the frames, 3 after) moves every frame two bytes on
        // at the same size. The time is then set back so only the content tells.
        b.id3v2(100).junk(5).frames({}, 100).junk(3).id3v1({.title = "Old"});
        ASSERT_EQ(b.data().size(), in_.bytes.size());
        writeFile(path, b.data());
        std::filesystem::last_write_time(path, before);
    }
    void fraction(std::int64_t, std::int64_t) override {}
    bool cancelled() override { return false; }

    bool rewritten = false;

private:
    const TaggedCbr& in_;
    bool moveFrames_;
};

struct RewrittenCase {
    const char* name;
    bool moveFrames;
    // Builds the job from the fresh fixture and a second scanned record, used only by the join
    // case.
    std::function<Job(const TaggedCbr&, const core::Mp3FileRecord& other)> job;
};

// The frames moved show only to a run that walked the file before it wrote.
Job walkedFirst(Job job, const core::Mp3FileRecord& record) {
    core::NoProgress quiet;
    // The analysis is run ahead and attached as shared positions, so the run already holds the old
    // frame positions when the rewrite happens during saving.
    attachAnalysis(job, std::make_shared<const FramePositions>(analyse(record, quiet)));
    return job;
}

TEST(SaveRun, AnInputChangedWhileItsOutputsAreWrittenGivesNone) {
    const RewrittenCase cases[] = {
        {"trim", false,
         [](const TaggedCbr& in, const core::Mp3FileRecord&) -> Job {
             return TrimJob{in.record, 1, 1, in.dir.file("out.mp3")};
         }},
        {"split", false,
         [](const TaggedCbr& in, const core::Mp3FileRecord&) -> Job {
             return SplitJob{in.record,
                             38,
                             {in.dir.file("s1.mp3"), in.dir.file("s2.mp3"), in.dir.file("s3.mp3")}};
         }},
        {"join", false,
         [](const TaggedCbr& in, const core::Mp3FileRecord& other) -> Job {
             return JoinJob{{in.record, other}, in.dir.file("out.mp3")};
         }},
        {"preview", false,
         [](const TaggedCbr& in, const core::Mp3FileRecord&) -> Job {
             return PreviewJob{in.record, 10, in.dir.file("out.mp3")};
         }},
        {"trimOfFramesMoved", true,
         [](const TaggedCbr& in, const core::Mp3FileRecord&) {
             return walkedFirst(TrimJob{in.record, 1, 1, in.dir.file("out.mp3")}, in.record);
         }},
        {"splitOfFramesMoved", true,
         [](const TaggedCbr& in, const core::Mp3FileRecord&) {
             return walkedFirst(
                 SplitJob{in.record, 38, {in.dir.file("s1.mp3"), in.dir.file("s2.mp3")}},
                 in.record);
         }},
    };
    for (const RewrittenCase& c : cases) {
        TaggedCbr in;
        const core::Mp3FileRecord other =
            test::scanned(in.dir.write("other.mp3", cbrStream(20).bytes));
        const Job job = c.job(in, other);
        RewritingProgress progress(in, c.moveFrames);
        const RunResult result = runJob(job, progress);
        EXPECT_TRUE(progress.rewritten) << c.name;
        EXPECT_EQ(result.outcome, Outcome::failed) << c.name;
        // Every case fails with the same message naming the input, whichever kind of job or
        // change, and leaves no output: a split with outputs already written removes them too.
        EXPECT_EQ(result.error, "Cannot read " + in.record.path.string() +
                                    ": the file has changed since it was opened")
            << c.name;
        EXPECT_TRUE(result.written.empty()) << c.name;
        EXPECT_EQ(listing(in.dir.path()), (std::vector<std::string>{"other.mp3", "tagged.mp3"}))
            << c.name;
    }
}

TEST(SaveRun, NeverReplacesAFileThatAppearedAfterThePlan) {
    TaggedCbr in;
    // The job is built directly, so no planner sees the existing file; the writer must refuse to
    // replace it and leave its three bytes.
    const auto target = in.dir.write("out.mp3", {1, 2, 3});
    RecordingProgress progress;
    const RunResult result = runJob(PreviewJob{in.record, 10, target, std::nullopt}, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(listing(in.dir.path()), (std::vector<std::string>{"out.mp3", "tagged.mp3"}));
}

TEST(SaveRun, AnOutputNamedLikeItsInputIsRefused) {
    TaggedCbr in;
    FakePrompter prompter({in.record.path});
    // The play file skips the dialog's check; the writer still never replaces a file.
    const auto job = planTrim(in.record, {"1000", "0"}, TagChoice{}, prompter, in.record.path);
    ASSERT_TRUE(job);
    RecordingProgress progress;
    EXPECT_EQ(runJob(*job, progress).outcome, Outcome::failed);
    EXPECT_EQ(readFile(in.record.path), in.bytes);
}

// Real encoder output, cut and checked by an independent decoder.
TEST(RealFiles, CutsDecodeCleanly) {
    for (const char* name :
         {"lame_vbr_v2_44k_stereo.mp3", "lame_vbr_v4_48k_stereo.mp3", "lame_cbr128_44k_stereo.mp3",
          "lame_id3v2_id3v1.mp3", "lame_vbr_11k_mpeg25.mp3", "twolame_l2_128k_44k.mp2"}) {
        const auto source = test::dataFile(name);
        // GTEST_SKIP skips the whole test at the first missing file, not just that name.
        if (source.empty()) {
            GTEST_SKIP() << "no test data";
        }
        TempDir dir;
        const auto record = test::scanned(source);
        TagChoice tag{true, {}};
        tag.fields.title = "Cut";
        RecordingProgress progress;
        const auto trimmed = dir.file("trim.mp3");
        const auto previewed = dir.file("preview.mp3");
        const RunResult result = runJob(TrimJob{record, 5, 5, trimmed, tag.fields}, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << name;
        // The run's count is one above the frames in the file, so this is the file's frame count.
        const std::int64_t frames = *result.frameCount - 1;
        ASSERT_EQ(runJob(PreviewJob{record, 20, previewed, tag.fields}, progress).outcome,
                  Outcome::done)
            << name;
        EXPECT_TRUE(test::decodesCleanly(trimmed)) << name;
        EXPECT_TRUE(test::decodesCleanly(previewed)) << name;
        // A negative count means the independent counter is unavailable, and the count checks are
        // skipped; the decode checks above still run.
        if (const std::int64_t seen = test::independentFrameCount(trimmed); seen >= 0) {
            EXPECT_EQ(seen, frames - 10) << name;
            EXPECT_EQ(test::independentFrameCount(previewed), 20) << name;
        }
        const auto out = test::scanned(trimmed);
        EXPECT_EQ(out.isVbr(), record.isVbr()) << name;
        if (record.isVbr()) {
            // For VBR the output's scanned count is the kept frames (frames less 5 and 5) plus
            // one.
            EXPECT_EQ(out.frameCount, frames - 10 + 1) << name;
        }
    }
}

}  // namespace
}  // namespace tarvolin::edit
