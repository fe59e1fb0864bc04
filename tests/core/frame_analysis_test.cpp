/*
 * Tests the frame walk: analyseFrames reads a scanned file's audio region and fills a FrameIndex
 * with the 1-based start of each frame. Each test writes a fixture stream to a temporary file and
 * runs scanMp3File to get the Mp3FileRecord that analyseFrames needs. It then reads the positions
 * back through FrameIndex::at and listPositions with a ByteReader, and compares them with the
 * positions the builder recorded. An index that keeps few positions has to find the rest again by
 * reading the file. Limits, progress and cancellation, offsets past 32 bits and a changed file are
 * covered as well.
 */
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

using Positions = std::vector<std::int64_t>;

// Every position the index gives, frame 1 first.
Positions listed(const FrameIndex& index, const Mp3FileRecord& r) {
    // Looks up frames 1 to count one at a time, then checks that the bulk listPositions gives the
    // same list, so the two lookup paths are compared with each other.
    ByteReader reader(r.path);
    Positions all;
    for (std::int64_t k = 1; k <= index.count(); ++k) {
        all.push_back(index.at(k, reader));
    }
    EXPECT_EQ(listPositions(index, reader), all);
    return all;
}

// The frame positions the walk finds in the audio region of the file b makes, with an index
// keeping at most maxKept of them.
Positions walk(const StreamBuilder& b, std::size_t maxKept = kMaxKeptFramePositions,
               Mp3FileRecord* scanned = nullptr) {
    TempDir dir;
    Mp3FileRecord r;
    EXPECT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index(maxKept);
    index.add(7);  // earlier contents must not survive
    NoProgress progress;
    const std::int64_t count = analyseFrames(r, index, progress);
    // The returned count runs one above the number of indexed frames: 100 frames give 101, and an
    // empty region gives 1.
    EXPECT_EQ(count, index.count() + 1);
    if (scanned) {
        *scanned = r;
    }
    return listed(index, r);
}

// The expectation is exactly the builder's recorded frame starts, so the walk must skip any junk,
// tag, Xing or free-format bytes the builder adds.
Positions expectedIndex(const StreamBuilder& b) {
    return b.framePositions();
}

struct WalkCase {
    const char* name;
    std::function<void(StreamBuilder&)> build;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case only builds the stream; the three parameterised tests below run every case through a
// full index, sparse indexes and frame limits.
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
         // Bit-rate index 0 marks a free-format header, whose 100 bytes must be passed over
         // between the two runs of ordinary frames.
         b.frames({}, 3).bytes(test::frame({.bitRateIndex = 0, .length = 100})).frames({}, 3);
     }},
    {"XingFrameStaysOutOfTheIndex",
     [](StreamBuilder& b) {
         // Cycling bit rates of 32, 320 and 128 kbit/s makes consecutive frame lengths differ.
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
         // With padding, 160 kbit/s gives 144 × 160000 / 22050 = 1044 + 1 = 1045 bytes and 8
         // kbit/s only 52 + 1 = 53.
         b.framesCycling({.versionIndex = test::kMpeg2,
                          .layerIndex = test::kLayerII,
                          .sampleRateHz = 22050,
                          .paddingBit = 1},
                         {64, 160, 8}, 30);
     }},
    {"Mpeg25MonoWithCrc",
     [](StreamBuilder& b) {
         // A protection bit of 0 means a CRC follows each header; the frames are 72 × 16000 / 8000
         // = 144 bytes.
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

// An index that keeps only a few positions finds the others again in the file.
TEST_P(Walk, SparseIndexGivesTheSamePositions) {
    StreamBuilder b;
    GetParam().build(b);
    for (const std::size_t maxKept : {2, 3, 7}) {
        SCOPED_TRACE(maxKept);
        EXPECT_EQ(walk(b, maxKept), expectedIndex(b));
    }
}

TEST_P(Walk, StopsAtTheFramesAskedFor) {
    StreamBuilder b;
    GetParam().build(b);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    const Positions all = expectedIndex(b);
    const auto n = static_cast<std::int64_t>(all.size());
    // Limits 0, 1, 2 and n − 1 stop the walk early, while n and n + 1 must both give the whole
    // stream.
    for (const std::int64_t limit :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, n - 1, n, n + 1}) {
        SCOPED_TRACE(limit);
        FrameIndex index;
        NoProgress progress;
        const std::int64_t count = analyseFrames(r, index, progress, limit);
        // For example, with n = 100 and a limit of 101, kept is 100 and the expected count is 101.
        const auto kept = std::clamp<std::int64_t>(limit, 0, n);
        EXPECT_EQ(count, kept + 1);
        EXPECT_EQ(listed(index, r), Positions(all.begin(), all.begin() + kept));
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
    // Unpadded 417-byte frames from byte 1 put frame 100 at 1 + 99 × 417 = 41284.
    EXPECT_EQ(index.last(), 1 + 99 * 417);
    // Exactly one start status and one completion status, in that order.
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Full MP3 Analysis - May take some time...", "Complete"}));
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
}

TEST(AnalyseFrames, EmptyRegionGivesCountOne) {
    StreamBuilder b;
    b.xing({});
    Mp3FileRecord scanned;
    EXPECT_TRUE(walk(b, kMaxKeptFramePositions, &scanned).empty());
    // With only a Xing frame there is no audio to walk, which the scan records as a start past the
    // end.
    EXPECT_GT(scanned.audioStart, scanned.audioEnd);
}

TEST(AnalyseFrames, StopsWhenCancelled) {
    StreamBuilder b;
    // MPEG-2.5 at 8 kbit/s and 12 kHz gives 72 × 8000 / 12000 = 48-byte frames, so 20000 of them
    // make a long walk with room for several polls.
    b.frames({.versionIndex = test::kMpeg25, .bitRateKbps = 8, .sampleRateHz = 12000}, 20000);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index;
    RecordingProgress progress;
    progress.cancelAfterPolls = 2;
    EXPECT_THROW(analyseFrames(r, index, progress), Cancelled);
    // The third poll ended the walk with Cancelled, and some progress fractions had already been
    // reported.
    EXPECT_EQ(progress.polls, 3);
    EXPECT_GT(progress.fractions, 0);
}

TEST(AnalyseFrames, PositionsBeyondFourGibibytes) {
    TempDir dir;
    const auto path = dir.file("big.mp3");
    const test::Stream tail = test::vbrStream(50, {128, 320, 64}, {}, false);
    // The tail starts 77 bytes past 2^32, so its positions do not fit in 32 bits.
    const std::int64_t tailStart = (std::int64_t{1} << 32) + 77;
    {
        std::ofstream out(path, std::ios::binary);
        // seekp takes a 0-based offset, so tailStart − 1 puts the tail's first byte at 1-based
        // position tailStart; nothing before it is read.
        out.seekp(tailStart - 1);
        out.write(reinterpret_cast<const char*>(tail.bytes.data()),
                  static_cast<std::streamsize>(tail.bytes.size()));
    }
    // The walk reads only the region it is given, so a record pointing at the tail will do.
    Mp3FileRecord r;
    r.path = path;
    r.audioStart = tailStart;
    // audioEnd is inclusive: the 1-based position of the tail's last byte.
    r.audioEnd = tailStart - 1 + static_cast<std::int64_t>(tail.bytes.size());
    // Keeping at most 4 of 50 positions makes most lookups read the file above 4 GiB.
    FrameIndex index(4);
    NoProgress progress;
    ASSERT_EQ(analyseFrames(r, index, progress), 51);
    const Positions found = listed(index, r);
    for (std::size_t k = 1; k <= 50; ++k) {
        // The tail's own positions are 1-based within the tail, hence the shift by tailStart − 1.
        ASSERT_EQ(found[k - 1], tailStart - 1 + tail.framePositions[k - 1]) << k;
    }
}

TEST(FrameIndex, LookUpInAChangedFileIsAnError) {
    StreamBuilder b;
    b.frames({}, 40);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    FrameIndex index(4);
    NoProgress progress;
    ASSERT_EQ(analyseFrames(r, index, progress), 41);
    // A stride above 1 means some positions are not kept, so looking them up has to read the file.
    ASSERT_GT(index.stride(), 1);
    // Same size, but every byte is zero, so no frame header remains.
    dir.write("a.mp3", std::vector<std::uint8_t>(b.data().size(), 0));
    ByteReader reader(r.path);
    EXPECT_EQ(index.at(1, reader), 1) << "kept positions need no reading";
    // Frame 2 is not kept, and the header needed to reach it is gone.
    EXPECT_THROW(index.at(2, reader), IoError);
    // 41 is past the 40 frames indexed.
    EXPECT_THROW(index.at(41, reader), std::out_of_range);
}

}  // namespace
}  // namespace tarvolin::core
