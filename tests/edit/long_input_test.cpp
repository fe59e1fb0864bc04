// Inputs with more frames than a frame index keeps: every cut, every Xing frame and the auto
// split must still land on the frames the analysis found, now found again in the file.

#include <gtest/gtest.h>

#include <string>

#include "core/frame_index.h"
#include "core/xing.h"
#include "edit/job.h"
#include "edit/tools/auto_split.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::scanned;
using test::slice;

// The smallest frames there are (MPEG 2.5 Layer III at 8 kHz, 72 and 144 bytes), behind junk
// and between junk, so that the index has to drop positions and step through junk to find them.
struct LongVbr {
    LongVbr() {
        const FrameSpec shape{.versionIndex = kMpeg25, .bitRateKbps = 8, .sampleRateHz = 8000};
        const auto frames = static_cast<int>(core::kMaxKeptFramePositions / 2) + 1000;
        StreamBuilder b;
        b.xing(shape, {}).junk(11).framesCycling(shape, {8, 16, 8}, frames).junk(5);
        b.framesCycling(shape, {16, 8}, frames);
        bytes = b.data();
        at = b.framePositions();
        record = scanned(dir.write("long.mp3", bytes));
    }
    // Frame k (1-based) up to the byte after the audio for k = N + 1.
    std::int64_t position(std::size_t k) const {
        return k <= at.size() ? at[k - 1] : record.audioEnd + 1;
    }
    // What a cut of frames first..last copies: from the start of the audio for the first.
    Bytes audio(std::size_t first, std::size_t last) const {
        const std::int64_t from = first == 1 ? record.audioStart : position(first);
        return slice(bytes, from, position(last + 1));
    }

    TempDir dir;
    Bytes bytes;
    std::vector<std::int64_t> at;
    core::Mp3FileRecord record;
};

// The Xing frame written from the analysis is the one a scan of the output writes.
void expectXingAsScanned(const std::filesystem::path& out) {
    const auto rescanned = out.string() + ".scan";
    std::filesystem::copy_file(out, rescanned);
    core::NoProgress quiet;
    core::completeXingFrame(rescanned, core::buildXingFrame(scanned(out)).frameCountPosition,
                            quiet);
    EXPECT_EQ(readFile(out), readFile(rescanned));
}

TEST(LongInput, CutsLandOnTheFramesTheIndexNoLongerHolds) {
    const LongVbr in;
    ASSERT_GT(in.at.size(), core::kMaxKeptFramePositions);
    ASSERT_TRUE(in.record.isVbr());
    const std::size_t n = in.at.size();
    const std::int64_t half = static_cast<std::int64_t>(n / 2) + 1;  // an even frame number
    std::vector<std::filesystem::path> parts = {in.dir.file("part1.mp3"), in.dir.file("part2.mp3")};
    const std::vector<std::pair<Job, std::vector<std::pair<std::filesystem::path, Bytes>>>> cases =
        {
            {TrimJob{in.record, 1001, 777, in.dir.file("trim.mp3"), std::nullopt},
             {{in.dir.file("trim.mp3"), in.audio(1002, n - 777)}}},
            {SplitJob{in.record, half, parts, std::nullopt},
             {{parts[0], in.audio(1, static_cast<std::size_t>(half))},
              {parts[1], in.audio(static_cast<std::size_t>(half) + 1, n)}}},
            {PreviewJob{in.record, 199'999, in.dir.file("preview.mp3"), std::nullopt},
             {{in.dir.file("preview.mp3"), in.audio(1, 199'999)}}},
        };
    for (const auto& [job, outputs] : cases) {
        test::RecordingProgress progress;
        const RunResult result = runJob(job, progress);
        ASSERT_EQ(result.outcome, Outcome::done) << result.error;
        EXPECT_EQ(result.frameCount, static_cast<std::int64_t>(n) + 1);
        for (const auto& [path, audio] : outputs) {
            SCOPED_TRACE(path.filename().string());
            const Bytes out = readFile(path);
            const auto xing = static_cast<std::size_t>(scanned(path).audioStart - 1);
            EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(xing), out.end()), audio);
            expectXingAsScanned(path);
        }
    }
}

// The search for it looks at frames all over the file, most of them not kept.
TEST(LongInput, AutoSplitFindsTheFirstFrameBeyondTheDisk) {
    const LongVbr in;
    std::size_t k = 1;
    while (in.position(k) <= kFloppyBytes) {
        ++k;
    }
    core::NoProgress quiet;
    const AutoSplitResult result = runAutoSplit(in.record, quiet);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.values);
    EXPECT_EQ(result.values->frames, static_cast<std::int64_t>(k));
}

}  // namespace
}  // namespace tarvolin::edit
