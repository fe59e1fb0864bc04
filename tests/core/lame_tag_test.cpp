// The encoder's delay and padding from the LAME extension of a Xing or Info frame.
#include "core/lame_tag.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/mp3_file.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

TEST(LameTag, RealEncodersGiveTheirDelayAndPadding) {
    struct Case {
        const char* file;
        std::optional<EncoderGap> gap;
    };
    // frames x samples - delay - padding gives back what was encoded: 2 s at 44.1 and
    // 22.05 kHz, 1.5 s at 48 kHz (78 x 1152 - 576 - 1080 = 88200).
    const Case cases[] = {
        {"lame_vbr_v2_44k_stereo.mp3", EncoderGap{576, 1080}},
        {"lame_cbr128_44k_stereo.mp3", EncoderGap{576, 1080}},
        {"lame_vbr_v4_48k_stereo.mp3", EncoderGap{576, 1152}},
        {"lame_cbr64_22k_mpeg2.mp3", EncoderGap{576, 828}},
        {"ffmpeg_cbr96_id3v2.mp3", EncoderGap{576, 1080}},  // "Lavf", behind an ID3v2 tag
        {"lame_levels_cbr16_16k_mono.mp3", std::nullopt},   // 72-byte frames: no Info frame
        {"twolame_l2_128k_44k.mp2", std::nullopt},
    };
    for (const Case& c : cases) {
        Mp3FileRecord record;
        ASSERT_TRUE(scanMp3File(std::filesystem::path(TARVOLIN_TEST_DATA) / c.file, record));
        EXPECT_EQ(encoderGap(record), c.gap) << c.file;
    }
}

TEST(LameTag, AFrameWithoutTheExtensionOrCutShortGivesNothing) {
    using test::Bytes;
    Bytes frame = test::xingFrame({}, {});  // Xing fields, no extension: zeros behind them
    EXPECT_EQ(readEncoderGap(frame), std::nullopt);
    const std::size_t name = 4 + 32 + 8 + 4 + 4 + 100 + 4;  // flags 15: every field
    frame[36 + 7] = 15;
    std::copy_n("LAME3.100", 9, frame.begin() + name);
    frame[name + 21] = 0x24;
    frame[name + 22] = 0x0F;
    frame[name + 23] = 0xFF;
    EXPECT_EQ(readEncoderGap(frame), (EncoderGap{576, 0xFFF}));
    EXPECT_EQ(readEncoderGap(std::span(frame).first(name + 23)), std::nullopt);
    EXPECT_EQ(readEncoderGap(std::span(frame).first(3)), std::nullopt);
}

}  // namespace
}  // namespace tarvolin::core
