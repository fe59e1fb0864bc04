/*
 * Checks the auto-split search. autoSplitValues takes a frame count and a lookup of 1-based frame
 * positions, and returns the first frame starting beyond kFloppyBytes together with texts for the
 * split fields, or nothing when no frame does. runAutoSplit scans an open file's record first and
 * reports a failure inside its result instead of throwing.
 */
#include "edit/tools/auto_split.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;

TEST(AutoSplit, FindsTheFirstFrameBeyondAFloppyDisk) {
    // Frame 3448 is the first to start beyond byte 1,440,000; 9999 frames in all.
    const auto at = [](std::int64_t k) { return k * 4177 / 10; };
    ASSERT_LE(at(3447), kFloppyBytes);
    ASSERT_GT(at(3448), kFloppyBytes);
    const auto values = autoSplitValues(10000, at);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->frames, 3448);
    EXPECT_EQ(values->framesText, "3448");
    EXPECT_EQ(values->secText, "89558");
    EXPECT_EQ(values->totalText, "3");
    // The first frame and the last one can be the answer.
    EXPECT_EQ(autoSplitValues(5, [](std::int64_t k) { return k + kFloppyBytes; })->frames, 1);
    EXPECT_EQ(
        autoSplitValues(5, [](std::int64_t k) { return k + (k == 4) * kFloppyBytes; })->frames, 4);
}

TEST(AutoSplit, NothingBeyondTheDiskChangesNothing) {
    // A position equal to kFloppyBytes is not beyond it, so no frame qualifies, even with a count
    // of 1.
    const auto at = [](std::int64_t k) { return k == 1 ? 1 : kFloppyBytes; };
    EXPECT_FALSE(autoSplitValues(3, at));
    EXPECT_FALSE(autoSplitValues(1, at));
}

TEST(AutoSplit, AnalysesTheOpenFile) {
    TempDir dir;
    const Stream s = cbrStream(3500);
    const auto record = test::scanned(dir.write("big.mp3", s.bytes));
    std::int64_t k = 0;
    // Finds the first 0-based index past the limit; the increment after the loop makes it the
    // 1-based frame number the result uses.
    while (s.framePositions[static_cast<std::size_t>(k)] <= kFloppyBytes) {
        ++k;
    }
    ++k;  // 1-based
    test::RecordingProgress progress;
    const AutoSplitResult result = runAutoSplit(record, progress);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.frameCount, 3501);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(result.values->frames, k);
    EXPECT_EQ(result.values->secText, std::to_string(k * 1000 * 10 / 385));
    EXPECT_EQ(result.values->totalText, "2");
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Full MP3 Analysis - May take some time...", "Complete",
                                        "Ready"}));
}

TEST(AutoSplit, AMissingFileIsReportedNotThrown) {
    core::Mp3FileRecord record;
    record.path = "/nonexistent/tarvolin/song.mp3";
    record.audioStart = 1;
    record.audioEnd = 100;
    test::RecordingProgress progress;
    const AutoSplitResult result = runAutoSplit(record, progress);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent/tarvolin/song.mp3"), std::string::npos);
    // Even on failure the status ends at Ready.
    EXPECT_EQ(progress.statuses.back(), "Ready");
}

}  // namespace
}  // namespace tarvolin::edit
