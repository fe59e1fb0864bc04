#include "core/frame_analysis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "recording_progress.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::FrameSpec;
using test::StreamBuilder;
using test::TempDir;

// The frame positions the walk finds in the audio region of the file b makes.
FrameIndex walk(const StreamBuilder& b, Mp3FileRecord* scanned = nullptr) {
    TempDir dir;
    Mp3FileRecord r;
    EXPECT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index{7, 7, 7};  // earlier contents must not survive
    NoProgress progress;
    const std::int64_t count = analyseFrames(r, index, progress);
    EXPECT_EQ(count, static_cast<std::int64_t>(index.size()));
    if (scanned) {
        *scanned = r;
    }
    return index;
}

FrameIndex expectedIndex(const StreamBuilder& b) {
    FrameIndex index{0};
    index.insert(index.end(), b.framePositions().begin(), b.framePositions().end());
    return index;
}

struct WalkCase {
    const char* name;
    std::function<void(StreamBuilder&)> build;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

const WalkCase kWalkCases[] = {
    {"Cbr", [](StreamBuilder& b) { b.frames({}, 100); }},
    {"AlternatingBitRates",
     [](StreamBuilder& b) {
         b.framesCycling({}, {128, 320}, 50);
     }},
    {"PaddedFramesAreOneByteLonger",
     [](StreamBuilder& b) {
         for (int i = 0; i < 20; ++i) {
             b.frame({.paddingBit = i % 3 == 0 ? 1 : 0});
         }
     }},
    {"JunkBetweenFramesIsSearchedThrough",
     [](StreamBuilder& b) { b.frames({}, 3).junk(3).frames({}, 3).junk(500).frames({}, 3); }},
    {"FreeFormatHeaderIsNotAFrame",
     [](StreamBuilder& b) {
         b.frames({}, 3).bytes(test::frame({.bitRateIndex = 0, .length = 100})).frames({}, 3);
     }},
    {"XingFrameStaysOutOfTheIndex",
     [](StreamBuilder& b) {
         b.junk(5).xing({}).framesCycling({}, {32, 320, 128}, 30);
     }},
    {"PaddedLayerI",
     [](StreamBuilder& b) {
         for (int i = 0; i < 20; ++i) {
             b.frame({.layerIndex = test::kLayerI,
                      .bitRateKbps = 384,
                      .sampleRateHz = 44100,
                      .paddingBit = i % 2});
         }
     }},
    {"Mpeg2LayerII",
     [](StreamBuilder& b) {
         b.framesCycling({.versionIndex = test::kMpeg2,
                          .layerIndex = test::kLayerII,
                          .sampleRateHz = 22050,
                          .paddingBit = 1},
                         {64, 160, 8}, 30);
     }},
    {"Mpeg25MonoWithCrc",
     [](StreamBuilder& b) {
         b.frames({.versionIndex = test::kMpeg25,
                   .bitRateKbps = 16,
                   .sampleRateHz = 8000,
                   .channelMode = test::kMono,
                   .protectionBit = 0},
                  40);
     }},
    {"TrailingJunkAndTag",
     [](StreamBuilder& b) { b.id3v2(300).frames({}, 10).junk(77).id3v1({.genre = 255}); }},
};

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, FindsEveryFrameAndNothingElse) {
    StreamBuilder b;
    GetParam().build(b);
    EXPECT_EQ(walk(b), expectedIndex(b));
}

TEST_P(Walk, StopsAtTheFramesAskedFor) {
    StreamBuilder b;
    GetParam().build(b);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    const FrameIndex all = expectedIndex(b);
    const auto n = static_cast<std::int64_t>(all.size()) - 1;
    for (const std::int64_t limit :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, n - 1, n, n + 1}) {
        SCOPED_TRACE(limit);
        FrameIndex index;
        NoProgress progress;
        const std::int64_t count = analyseFrames(r, index, progress, limit);
        const auto kept = static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, n) + 1);
        EXPECT_EQ(count, static_cast<std::int64_t>(kept));
        EXPECT_EQ(index, FrameIndex(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Walk, testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyseFrames, ReportsStartAndCompletion) {
    StreamBuilder b;
    b.frames({}, 100);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index;
    RecordingProgress progress;
    EXPECT_EQ(analyseFrames(r, index, progress), 101);
    EXPECT_EQ(index[1], 1);
    EXPECT_EQ(index[100], 1 + 99 * 417);
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Full MP3 Analysis - May take some time...", "Complete"}));
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
}

TEST(AnalyseFrames, EmptyRegionGivesCountOne) {
    StreamBuilder b;
    b.xing({});
    Mp3FileRecord scanned;
    const FrameIndex index = walk(b, &scanned);
    EXPECT_GT(scanned.audioStart, scanned.audioEnd);
    EXPECT_EQ(index.size(), 1u);
}

TEST(AnalyseFrames, StopsWhenCancelled) {
    StreamBuilder b;
    b.frames({.versionIndex = test::kMpeg25, .bitRateKbps = 8, .sampleRateHz = 12000}, 20000);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index;
    RecordingProgress progress;
    progress.cancelAfterPolls = 2;
    EXPECT_THROW(analyseFrames(r, index, progress), Cancelled);
    EXPECT_EQ(progress.polls, 3);
    EXPECT_GT(progress.fractions, 0);
}

TEST(AnalyseFrames, PositionsBeyondFourGibibytes) {
    TempDir dir;
    const auto path = dir.file("big.mp3");
    const test::Stream tail = test::vbrStream(50, {128, 320, 64}, {}, false);
    const std::int64_t tailStart = (std::int64_t{1} << 32) + 77;
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(tailStart - 1);
        out.write(reinterpret_cast<const char*>(tail.bytes.data()),
                  static_cast<std::streamsize>(tail.bytes.size()));
    }
    // The walk reads only the region it is given, so a record pointing at the tail will do.
    Mp3FileRecord r;
    r.path = path;
    r.audioStart = tailStart;
    r.audioEnd = tailStart - 1 + static_cast<std::int64_t>(tail.bytes.size());
    FrameIndex index;
    NoProgress progress;
    ASSERT_EQ(analyseFrames(r, index, progress), 51);
    for (std::size_t k = 1; k <= 50; ++k) {
        ASSERT_EQ(index[k], tailStart - 1 + tail.framePositions[k - 1]) << k;
    }
}

}  // namespace
}  // namespace tarvolin::core
