// The side information of Layer III frames, and levels summed over steps of time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/levels.h"
#include "core/side_info.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

const std::filesystem::path kData = TARVOLIN_TEST_DATA;

// The second audio frame of encoder-made files, its fields read by an independent parser: one
// that draws on the bit reservoir, with a CRC or not, of every version and channel count.
TEST(SideInfo, ReadsTheFieldsOfEveryVersionAndChannelCount) {
    const struct {
        const char* file;
        std::size_t offset;  // 0-based
        int granules;
        int channels;
        int mainDataBegin;
        std::vector<GranuleChannel> parts;
    } cases[] = {
        {"lame_cbr64_44k_mono_crc.mp3",
         416,
         2,
         1,
         10,
         {{619, 42, 142, 87, {31, 2, 0}}, {563, 39, 140, 146, {31, 27, 11}}}},
        {"lame_cbr128_44k_stereo.mp3",
         834,
         2,
         2,
         33,
         {{770, 55, 138, 73, {31, 6, 0}},
          {815, 118, 182, 132, {15, 8, 0}},
          {662, 63, 138, 191, {31, 27, 3}},
          {755, 69, 183, 250, {24, 12, 3}}}},
        {"lame_cbr64_22k_mpeg2.mp3",
         416,
         1,
         2,
         36,
         {{812, 71, 179, 63, {25, 13, 0}}, {794, 127, 184, 126, {9, 3, 0}}}},
        {"lame_cbr16_8k_mpeg25_mono.mp3", 288, 1, 1, 14, {{884, 71, 145, 62, {31, 5, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const test::Bytes bytes = test::readFile(kData / c.file);
        const auto info = readSideInfo(bytes.data() + c.offset, bytes.size() - c.offset);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->granules, c.granules);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->mainDataBegin, c.mainDataBegin);
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(info->parts[i].part23Length, c.parts[i].part23Length) << i;
            EXPECT_EQ(info->parts[i].bigValues, c.parts[i].bigValues) << i;
            EXPECT_EQ(info->parts[i].globalGain, c.parts[i].globalGain) << i;
            EXPECT_EQ(info->parts[i].globalGainBit, c.parts[i].globalGainBit) << i;
            EXPECT_EQ(info->parts[i].tableSelect, c.parts[i].tableSelect) << i;
        }
    }
}

TEST(SideInfo, NothingForOtherLayersOrTooFewBytes) {
    const test::Bytes layer2 = test::readFile(kData / "twolame_l2_128k_44k.mp2");
    EXPECT_FALSE(readSideInfo(layer2.data(), layer2.size()));
    const test::Bytes stereo = test::readFile(kData / "lame_cbr128_44k_stereo.mp3");
    EXPECT_TRUE(readSideInfo(stereo.data() + 834, 4 + 32));
    EXPECT_FALSE(readSideInfo(stereo.data() + 834, 4 + 31));
    EXPECT_FALSE(readSideInfo(stereo.data(), 3));
}

// Tables 0 to 15 code values up to 15 (4 and 14 none); 16 to 31 add their linbits.
TEST(SideInfo, LargestValueOfEachTable) {
    const std::pair<int, int> cases[] = {{0, 0},     {1, 1},   {4, 0},   {5, 3},     {13, 15},
                                         {14, 0},    {15, 15}, {16, 16}, {23, 8206}, {24, 30},
                                         {31, 8206}, {-1, 0},  {32, 0}};
    for (const auto& [table, largest] : cases) {
        EXPECT_EQ(largestValue(table), largest) << table;
    }
}

TEST(SamplesPerFrame, ByLayerAndVersion) {
    EXPECT_EQ(samplesPerFrame(mpeg::version1, mpeg::layer1), 384);
    EXPECT_EQ(samplesPerFrame(mpeg::version2, mpeg::layer2), 1152);
    EXPECT_EQ(samplesPerFrame(mpeg::version1, mpeg::layer3), 1152);
    EXPECT_EQ(samplesPerFrame(mpeg::version2, mpeg::layer3), 576);
    EXPECT_EQ(samplesPerFrame(mpeg::version2_5, mpeg::layer3), 576);
}

// Pieces of audio that do not line up with the steps are shared out by time; the last step
// may be shorter; silence and anything quieter than the floor read as the floor. toStepEnd
// says where the next step begins.
TEST(LevelSteps, SharesPiecesOutByTime) {
    LevelSteps steps(0.2);
    EXPECT_DOUBLE_EQ(steps.toStepEnd(), 0.2);
    steps.add(0.25, 1.0);  // 0 dB: all of step 0, a quarter of step 1
    EXPECT_NEAR(steps.toStepEnd(), 0.15, 1e-12);
    steps.add(0.1, 0.0);                       // silence: the rest of what step 1 gets
    steps.add(0.05, 1e-12);                    // -120 dB
    EXPECT_DOUBLE_EQ(steps.toStepEnd(), 0.2);  // step 1 is full: a new one begins
    const Levels levels = steps.levels();
    EXPECT_DOUBLE_EQ(levels.stepSeconds, 0.2);
    EXPECT_NEAR(levels.durationSeconds, 0.4, 1e-12);
    ASSERT_EQ(levels.dB.size(), 2u);
    EXPECT_NEAR(levels.dB[0], 0.0, 1e-6);
    // Step 1: 0.05 s at power 1 in 0.2 s.
    EXPECT_NEAR(levels.dB[1], 10 * std::log10(0.25), 1e-4);

    LevelSteps quiet(0.1);
    quiet.add(0.15, 0.0);
    quiet.add(0.1, 1e-12);
    const Levels floor = quiet.levels();
    ASSERT_EQ(floor.dB.size(), 3u);
    EXPECT_EQ(floor.dB, (std::vector<float>{-90, -90, -90}));
}

}  // namespace
}  // namespace tarvolin::core
