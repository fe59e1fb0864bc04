#include "edit/writer/frame_range_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>

#include "edit/job.h"
#include "edit/messages.h"
#include "edit/tools/tool_runs.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::behindXingFrame;
using test::concat;
using test::expectXingAsScanned;
using test::listing;
using test::RecordingProgress;
using test::slice;

// What the whole walk teaches the record, by the kind of file.
TEST(AnalysedRecord, TakesTheCountOnlyWhereTheScanCouldNotKnowIt) {
    struct Case {
        const char* name;
        StreamBuilder stream;
        std::int64_t frameCount;  // after the walk
        bool vbr;
    };
    std::vector<Case> cases;
    cases.push_back({"xing with a count",
                     StreamBuilder().xing({}, {.frameCount = 7}).framesCycling({}, {128, 320}, 30),
                     7, true});
    cases.push_back({"xing without a count",
                     StreamBuilder().xing({}, {.flags = 14}).framesCycling({}, {128, 320}, 30), 31,
                     true});
    cases.push_back({"one rate, no xing", StreamBuilder().frames({}, 30), 30, false});
    cases.push_back(
        {"rates vary, no xing", StreamBuilder().framesCycling({}, {32, 320}, 30), 31, true});
    cases.push_back({"rates vary behind an info frame",
                     StreamBuilder()
                         .xing({}, {.tag = "Info", .frameCount = 30})
                         .framesCycling({}, {32, 320}, 30),
                     31, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto scanned = test::scanned(dir.write("in.mp3", c.stream.data()));
        RecordingProgress progress;
        const FramePositions frames = analyse(scanned, progress);
        EXPECT_EQ(frames.count(), 30);
        EXPECT_EQ(frames.record.frameCount, c.frameCount);
        EXPECT_EQ(frames.record.isVbr(), c.vbr);
    }
}

// A Xing frame without a count no longer makes every file "too big": the run cuts by the frames
// it found, and each section of a rate-varying file without a Xing frame gets one, though the
// split was planned on the scan (the sections are written again once the walk shows it).
TEST(FrameRangeWriter, SplitsFilesWhoseCountOnlyTheWalkKnows) {
    for (const bool withXing : {true, false}) {
        SCOPED_TRACE(withXing);
        StreamBuilder b;
        if (withXing) {
            b.xing({}, {.flags = 14});
        }
        b.framesCycling({}, {32, 320, 128}, 100);
        TempDir dir;
        const auto record = test::scanned(dir.write("in.mp3", b.data()));
        RecordingProgress progress;
        const FramePositions frames = analyse(record, progress);
        ASSERT_EQ(frames.record.frameCount, 101);
        const std::vector<std::filesystem::path> outputs = {dir.file("1.mp3"), dir.file("2.mp3"),
                                                            dir.file("3.mp3")};
        const RunResult result = runJob(
            SplitJob{withXing ? frames.record : record, 40, outputs, std::nullopt}, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << result.error;
        const auto& at = b.framePositions();
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int64_t to = k == 2 ? record.audioEnd + 1 : at[40 * (k + 1)];
            EXPECT_EQ(behindXingFrame(readFile(outputs[k])), slice(b.data(), at[40 * k], to));
            expectXingAsScanned(outputs[k]);
        }
        // The sections first written without a Xing frame left nothing behind.
        EXPECT_EQ(listing(dir.path()),
                  (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3", "in.mp3"}));
    }
}

// Every output is closed once whole, so a split into many more sections than the process may
// hold files open still works.
TEST(FrameRangeWriter, ManySectionsNeedFewOpenFiles) {
    TempDir dir;
    const auto record = test::scanned(dir.write("in.mp3", cbrStream(600).bytes));
    std::vector<std::filesystem::path> outputs;
    for (int k = 1; k <= 300; ++k) {
        outputs.push_back(dir.file("p" + std::to_string(k) + ".mp3"));
    }
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit limit = previous;
    limit.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    RecordingProgress progress;
    const RunResult result = runJob(SplitJob{record, 2, outputs, std::nullopt}, progress);
    setrlimit(RLIMIT_NOFILE, &previous);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.written, outputs);
}

// Lists the output directory at every report of a run: what another program could see then.
// Reports after the commit of all find just the committed names.
class WatchingProgress final : public core::Progress {
public:
    WatchingProgress(std::filesystem::path dir, std::vector<std::string> committed)
        : dir_(std::move(dir)), committed_(std::move(committed)) {}
    void status(const std::string& text) override {
        if (text == "VBR Header Creation - May take some time...") {
            // Section k's audio is all written now and its file still open.
            ++xingStarted;
            look(xingStarted - 1);
        } else {
            look(xingStarted);
        }
    }
    void fraction(std::int64_t, std::int64_t) override { look(xingStarted); }
    bool cancelled() override { return false; }

    int xingStarted = 0;
    int looks = 0;
    std::vector<std::string> seenTooEarly;

private:
    // At most `finished` entries, all of them hidden temporary names.
    void look(int finished) {
        ++looks;
        const std::vector<std::string> names = listing(dir_);
        if (names == committed_) {
            return;
        }
        const bool hidden = std::all_of(names.begin(), names.end(),
                                        [](const std::string& n) { return n.starts_with("."); });
        if (static_cast<int>(names.size()) > finished || !hidden) {
            seenTooEarly.insert(seenTooEarly.end(), names.begin(), names.end());
        }
    }
    std::filesystem::path dir_;
    std::vector<std::string> committed_;
};

// The section being written has no entry in the directory at any moment of the run; those
// already whole wait under hidden names for the commit of all.
TEST(FrameRangeWriter, NoOutputHasANameWhileItIsWritten) {
    TempDir dir;
    const auto record =
        test::scanned(dir.write("in.mp3", StreamBuilder()
                                              .xing({}, {.frameCount = 120})
                                              .framesCycling({}, {32, 320, 128}, 120)
                                              .data()));
    const auto outDir = dir.file("out");
    std::filesystem::create_directory(outDir);
    const std::vector<std::filesystem::path> outputs = {outDir / "1.mp3", outDir / "2.mp3",
                                                        outDir / "3.mp3"};
    const std::vector<std::string> names = {"1.mp3", "2.mp3", "3.mp3"};
    WatchingProgress progress(outDir, names);
    const RunResult result = runJob(SplitJob{record, 50, outputs, std::nullopt}, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(progress.xingStarted, 3);
    EXPECT_GT(progress.looks, progress.xingStarted);
    EXPECT_EQ(progress.seenTooEarly, std::vector<std::string>{});
    EXPECT_EQ(listing(outDir), names);
    for (const auto& out : outputs) {
        expectXingAsScanned(out);
    }
}

// An analysis handed over from the open file is used as it is: the run does not walk again.
// One of a file changed since is not.
TEST(FrameRangeWriter, UsesTheOpenFilesAnalysisWhileTheFileIsUnchanged) {
    TempDir dir;
    const Stream in = cbrStream(50);
    const auto path = dir.write("in.mp3", in.bytes);
    const auto record = test::scanned(path);
    RecordingProgress quiet;
    const Analysis analysis = std::make_shared<const FramePositions>(analyse(record, quiet));
    const std::string walk = "Full MP3 Analysis - May take some time...";

    Job job = TrimJob{record, 5, 5, dir.file("a.mp3"), std::nullopt};
    attachAnalysis(job, analysis);
    RecordingProgress progress;
    ASSERT_EQ(runJob(job, progress).outcome, Outcome::done);
    EXPECT_EQ(std::count(progress.statuses.begin(), progress.statuses.end(), walk), 0);
    EXPECT_EQ(readFile(dir.file("a.mp3")),
              slice(in.bytes, in.framePositions[5], in.framePositions[45]));

    // Rewritten at the same size: the record and the analysis both describe the old file.
    Bytes changed = in.bytes;
    changed[100] ^= 1;
    writeFile(path, changed);
    job = TrimJob{record, 5, 5, dir.file("b.mp3"), std::nullopt};
    attachAnalysis(job, analysis);
    const RunResult result = runJob(job, progress);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.mp3")));
}

}  // namespace
}  // namespace tarvolin::edit
