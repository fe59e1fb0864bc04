/*
 * Checks the MPEG audio header helpers against hand-worked values and the fixture. Version and
 * layer are the raw header fields: version 3, 2 and 0 are MPEG-1, MPEG-2 and MPEG-2.5, version 1
 * is reserved, and layer 3, 2 and 1 are Layers I, II and III. The tests cover the validity check
 * with and without free format, splitting a header into fields, the rate tables, frame and
 * side-information lengths, and an exhaustive comparison that frameLengthAt agrees with
 * isValidHeader followed by frameLength.
 */
#include "core/frame_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::FrameSpec;

// valid is the plain check, and validAsFreeFormat is the result when bit-rate index 0 is allowed;
// in the rows below they differ only for the free-format header.
struct HeaderCase {
    const char* name;
    std::array<std::uint8_t, 4> bytes;
    bool valid;
    bool validAsFreeFormat;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class IsValidHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(IsValidHeader, AcceptsOnlyWhatTheTestsLetThrough) {
    const auto& c = GetParam();
    EXPECT_EQ(isValidHeader(c.bytes.data()), c.valid);
    EXPECT_EQ(isValidHeader(c.bytes.data(), true), c.validAsFreeFormat);
}

// In FF FB 90 64, FB sets version 3, Layer III and no CRC, and 90 sets bit-rate index 9 with
// sample-rate index 0. Each rejected row changes one field to a reserved or out-of-range value,
// such as version bits 01 in EA, sample-rate index 3 in 9C or emphasis 2 in 66.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidHeader,
    testing::Values(HeaderCase{"Mpeg1Layer3", {0xFF, 0xFB, 0x90, 0x64}, true, true},
                    HeaderCase{"FirstByteNotFF", {0xFE, 0xFB, 0x90, 0x64}, false, false},
                    HeaderCase{"TooFewSyncBits", {0xFF, 0xDF, 0x90, 0x64}, false, false},
                    HeaderCase{"Version25LayerReserved", {0xFF, 0xE0, 0x90, 0x00}, false, false},
                    HeaderCase{"Version25Layer3", {0xFF, 0xE2, 0x90, 0x00}, true, true},
                    HeaderCase{"VersionReserved", {0xFF, 0xEA, 0x90, 0x00}, false, false},
                    HeaderCase{"FreeFormat", {0xFF, 0xFB, 0x00, 0x64}, false, true},
                    HeaderCase{"BitRateIndex15", {0xFF, 0xFB, 0xF0, 0x64}, false, false},
                    HeaderCase{"SampleRateIndex3", {0xFF, 0xFB, 0x9C, 0x64}, false, false},
                    HeaderCase{"EmphasisReserved", {0xFF, 0xFB, 0x90, 0x66}, false, false},
                    HeaderCase{"EmphasisCcit", {0xFF, 0xFB, 0x90, 0x67}, true, true},
                    HeaderCase{"AnyModeAndPrivateBits", {0xFF, 0xFA, 0x93, 0xFD}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeHeader, SplitsEveryField) {
    const std::uint8_t b[4] = {0xFF, 0xF2, 0xB7, 0xED};
    const FrameHeader h = decodeHeader(b);
    EXPECT_EQ(h.versionIndex, 2);
    EXPECT_EQ(h.layerIndex, 1);
    EXPECT_EQ(h.protectionBit, 0);
    EXPECT_EQ(h.bitRateIndex, 11);
    EXPECT_EQ(h.sampleRateIndex, 1);
    EXPECT_EQ(h.paddingBit, 1);
    EXPECT_EQ(h.privateBit, 1);
    EXPECT_EQ(h.channelMode, 3);
    EXPECT_EQ(h.modeExtension, 2);
    EXPECT_EQ(h.copyrightBit, 1);
    EXPECT_EQ(h.originalBit, 1);
    EXPECT_EQ(h.emphasis, 1);
}

struct RateCase {
    int versionIndex;
    int layerIndex;
    int bitRateIndex;
    int kbps;
};

TEST(BitRateKbps, PicksTheRowOfVersionAndLayer) {
    // MPEG-2.5 uses MPEG-2's rows, so {0, 3, 9} gives 144 like MPEG-2 Layer I; bit-rate indexes 0
    // and 15, version 1 and layer 0 all give 0.
    const RateCase cases[] = {
        {3, 3, 1, 32},   {3, 3, 14, 448}, {3, 2, 1, 32}, {3, 2, 14, 384}, {3, 1, 1, 32},
        {3, 1, 9, 128},  {3, 1, 14, 320}, {2, 3, 1, 32}, {2, 3, 14, 256}, {2, 2, 1, 8},
        {2, 1, 14, 160}, {0, 3, 9, 144},  {0, 1, 8, 64}, {3, 1, 0, 0},    {3, 1, 15, 0},
        {1, 1, 5, 0},    {3, 0, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitRateKbps(c.versionIndex, c.layerIndex, c.bitRateIndex), c.kbps)
            << "version " << c.versionIndex << " layer " << c.layerIndex << " index "
            << c.bitRateIndex;
    }
}

// MPEG-2 halves the MPEG-1 rates and MPEG-2.5 halves them again; index 3 and version 1 are
// reserved and give 0.
TEST(SampleRateHz, EachVersionHasItsOwnThree) {
    EXPECT_EQ(sampleRateHz(3, 0), 44100);
    EXPECT_EQ(sampleRateHz(3, 1), 48000);
    EXPECT_EQ(sampleRateHz(3, 2), 32000);
    EXPECT_EQ(sampleRateHz(2, 0), 22050);
    EXPECT_EQ(sampleRateHz(2, 2), 16000);
    EXPECT_EQ(sampleRateHz(0, 0), 11025);
    EXPECT_EQ(sampleRateHz(0, 1), 12000);
    EXPECT_EQ(sampleRateHz(0, 2), 8000);
    EXPECT_EQ(sampleRateHz(3, 3), 0);
    EXPECT_EQ(sampleRateHz(1, 0), 0);
}

struct LengthCase {
    int versionIndex;
    int layerIndex;
    int kbps;
    int hz;
    int padding;
    int length;
};

TEST(FrameLength, FollowsTheMpegCoefficients) {
    const LengthCase cases[] = {
        {3, 1, 128, 44100, 0, 417},  // 417.959...
        {3, 1, 128, 44100, 1, 418},
        {3, 1, 320, 48000, 0, 960},
        {2, 1, 64, 22050, 0, 208},  // 208.979...
        {2, 1, 64, 22050, 1, 209},
        {0, 1, 8, 8000, 0, 72},
        {0, 1, 24, 11025, 0, 156},
        // Layer I counts in 4-byte slots and pads by one slot.
        {3, 3, 32, 32000, 0, 48},
        {3, 3, 32, 32000, 1, 52},
        {3, 3, 384, 44100, 0, 416},  // 104.48 slots
        {2, 3, 32, 22050, 0, 68},    // 17.41 slots
        {2, 3, 32, 22050, 1, 72},
        // Layer II is 144 in every version.
        {3, 2, 192, 48000, 0, 576},
        {2, 2, 64, 24000, 0, 384},
        {2, 2, 160, 22050, 1, 1045},
        {0, 2, 8, 8000, 0, 144},
        // Unknown rates give no length.
        {3, 1, 0, 44100, 0, 0},
        {3, 1, 128, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // frameLength takes kbit/s and Hz first and version and layer after, unlike the order of
        // the table's columns.
        EXPECT_EQ(frameLength(c.kbps, c.hz, c.versionIndex, c.layerIndex, c.padding), c.length)
            << "version " << c.versionIndex << " layer " << c.layerIndex << " " << c.kbps
            << " kbit/s " << c.hz << " Hz padding " << c.padding;
    }
}

TEST(FrameLength, AgreesWithTheFixtureForEveryHeader) {
    // Every valid version, layer, sample-rate index, bit-rate index from 1 to 14 and padding bit:
    // 3 × 3 × 3 × 14 × 2 = 756 headers, each checked against the fixture's length for the same
    // shape.
    for (const int version : {test::kMpeg1, test::kMpeg2, test::kMpeg25}) {
        for (const int layer : {test::kLayerI, test::kLayerII, test::kLayerIII}) {
            for (int rate = 0; rate < 3; ++rate) {
                for (int bitRate = 1; bitRate <= 14; ++bitRate) {
                    for (int padding = 0; padding <= 1; ++padding) {
                        const FrameSpec shape{.versionIndex = version,
                                              .layerIndex = layer,
                                              .paddingBit = padding,
                                              .bitRateIndex = bitRate,
                                              .sampleRateIndex = rate};
                        const auto bytes = test::headerBytes(shape);
                        ASSERT_TRUE(isValidHeader(bytes.data()));
                        EXPECT_EQ(frameLength(decodeHeader(bytes.data())), test::frameBytes(shape))
                            << "version " << version << " layer " << layer << " rate " << rate
                            << " bit rate " << bitRate << " padding " << padding;
                    }
                }
            }
        }
    }
}

// The walk's one-look-up step must accept exactly the headers isValidHeader accepts, with the
// length frameLength gives: every value of the bytes that matter, and a broken sync byte.
TEST(FrameLengthAt, AgreesWithTheCheckAndTheLengthForEveryHeader) {
    // Gives 3 × 256 × 256 × 5 = 983,040 headers. FE and 7F break the sync byte. Fourth bytes 00,
    // 41, 82 and C3 cover emphasis 0 to 3 with differing mode bits, and FE sets reserved emphasis
    // 2 with every other bit on.
    for (const int first : {0xFF, 0xFE, 0x7F}) {
        for (int second = 0; second < 256; ++second) {
            for (int third = 0; third < 256; ++third) {
                for (const int fourth : {0x00, 0x41, 0x82, 0xC3, 0xFE}) {
                    const std::array<std::uint8_t, 4> b{
                        static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second),
                        static_cast<std::uint8_t>(third), static_cast<std::uint8_t>(fourth)};
                    const int expected =
                        isValidHeader(b.data()) ? frameLength(decodeHeader(b.data())) : 0;
                    ASSERT_EQ(frameLengthAt(b.data()), expected)
                        << std::hex << first << " " << second << " " << third << " " << fourth;
                }
            }
        }
    }
}

TEST(UnpaddedFrameLength, IsNotRounded) {
    EXPECT_NEAR(unpaddedFrameLength(128, 44100, 3, 1), 417.9591836, 1e-6);
    EXPECT_NEAR(unpaddedFrameLength(64, 22050, 2, 1), 208.9795918, 1e-6);
    EXPECT_NEAR(unpaddedFrameLength(384, 44100, 3, 3), 417.9591836, 1e-6);
    EXPECT_NEAR(unpaddedFrameLength(64, 24000, 2, 2), 384.0, 1e-9);
}

TEST(SideInfoSize, DependsOnVersionAndMono) {
    // Channel mode 3 is mono: MPEG-1 needs 32 bytes, or 17 for mono; MPEG-2 and 2.5 need 17, or 9
    // for mono.
    EXPECT_EQ(sideInfoSize(3, 0), 32);
    EXPECT_EQ(sideInfoSize(3, 2), 32);
    EXPECT_EQ(sideInfoSize(3, 3), 17);
    EXPECT_EQ(sideInfoSize(2, 1), 17);
    EXPECT_EQ(sideInfoSize(0, 0), 17);
    EXPECT_EQ(sideInfoSize(2, 3), 9);
    EXPECT_EQ(sideInfoSize(0, 3), 9);
}

}  // namespace
}  // namespace tarvolin::core
