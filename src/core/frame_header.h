#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvolin::core {

// Bit rates in kbit/s: five rows of 14 (V1 L1, V1 L2, V1 L3, V2/2.5 L1, V2/2.5 L2+L3).
inline constexpr std::array<int, 70> bitRateTable = {
    32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448,  //
    32, 48, 56, 64,  80,  96,  112, 128, 160, 192, 224, 256, 320, 384,  //
    32, 40, 48, 56,  64,  80,  96,  112, 128, 160, 192, 224, 256, 320,  //
    32, 48, 56, 64,  80,  96,  112, 128, 144, 160, 176, 192, 224, 256,  //
    8,  16, 24, 32,  40,  48,  56,  64,  80,  96,  112, 128, 144, 160};

// Sampling rates in Hz: three for each of MPEG 1, 2 and 2.5.
inline constexpr std::array<int, 9> sampleRateTable = {44100, 48000, 32000, 22050, 24000,
                                                       16000, 11025, 12000, 8000};

inline constexpr std::array<std::string_view, 4> versionNames = {
    "MPEG Version 2.5", "reserved", "MPEG Version 2", "MPEG Version 1"};
inline constexpr std::array<std::string_view, 4> layerNames = {"reserved", "Layer III", "Layer II",
                                                               "Layer I"};
inline constexpr std::array<std::string_view, 4> channelModeNames = {
    "Stereo", "Joint Stereo (Stereo)", "Dual Channel (Stereo)", "Single Channel (Mono)"};
inline constexpr std::array<std::string_view, 4> modeExtensionNames = {
    "Intensity OFF MS OFF", "Intensity ON MS OFF", "Intensity OFF MS ON", "Intensity ON MS ON"};
inline constexpr std::array<std::string_view, 4> emphasisNames = {"None", "50/15 ms", "reserved",
                                                                  "CCIT J.17"};

// The index fields of a header by name, as they are stored (records keep the plain numbers).
namespace mpeg {
enum Version : int { version2_5 = 0, versionReserved = 1, version2 = 2, version1 = 3 };
enum Layer : int { layerReserved = 0, layer3 = 1, layer2 = 2, layer1 = 3 };
enum ChannelMode : int { stereo = 0, jointStereo = 1, dualChannel = 2, singleChannel = 3 };
}  // namespace mpeg

// The fields of a four-byte MPEG audio frame header, each as stored in the header.
struct FrameHeader {
    int versionIndex = 0;   // 0 = 2.5, 1 = reserved, 2 = 2, 3 = 1
    int layerIndex = 0;     // 1 = III, 2 = II, 3 = I
    int protectionBit = 0;  // 1 = no CRC
    int bitRateIndex = 0;
    int sampleRateIndex = 0;
    int paddingBit = 0;
    int privateBit = 0;
    int channelMode = 0;  // 3 = single channel
    int modeExtension = 0;
    int copyrightBit = 0;
    int originalBit = 0;
    int emphasis = 0;
};

// Splits four bytes into header fields, without judging them.
FrameHeader decodeHeader(const std::uint8_t* b);

// The acceptance test: sync, version and layer not reserved, bit-rate index neither 0 nor 15,
// sampling-rate index not 3, emphasis not 2. With allowFreeFormat a bit-rate index of 0 passes.
bool isValidHeader(const std::uint8_t* b, bool allowFreeFormat = false);

// Bit rate in kbit/s for a header's indices (bitRateIndex 1..14), 0 otherwise.
int bitRateKbps(int versionIndex, int layerIndex, int bitRateIndex);
// Sampling rate in Hz (sampleRateIndex 0..2), 0 otherwise.
int sampleRateHz(int versionIndex, int sampleRateIndex);

// Frame length in bytes. Layer I counts in 4-byte slots; 0 when the rates are unknown.
int frameLength(int bitRateKbps, int sampleRateHz, int versionIndex, int layerIndex,
                int paddingBit);
int frameLength(const FrameHeader& h);

// Length of a frame without padding, not rounded: the scan's frame-count estimate divides by it.
double unpaddedFrameLength(int bitRateKbps, int sampleRateHz, int versionIndex, int layerIndex);

// Bytes of Layer III side information after the header: 32, 17 or 9.
int sideInfoSize(int versionIndex, int channelMode);

namespace detail {

// Frame lengths by the bits of header bytes 1 and 2 that set them (version, layer, bit-rate
// index, sampling-rate index, padding: VVLLBBBBSSP), 0 where isValidHeader says no.
constexpr std::array<std::uint16_t, 2048> makeFrameLengths() {
    std::array<std::uint16_t, 2048> lengths{};
    for (int key = 0; key < 2048; ++key) {
        const int version = key >> 9;
        const int layer = (key >> 7) & 3;
        const int rate = (key >> 3) & 15;
        const int sampling = (key >> 1) & 3;
        const int padding = key & 1;
        if (version == 1 || layer == 0 || rate == 0 || rate == 15 || sampling == 3) {
            continue;
        }
        const bool v1 = version == mpeg::version1;
        const int row = v1 ? (layer == mpeg::layer1   ? 0
                              : layer == mpeg::layer2 ? 14
                                                      : 28)
                           : (layer == mpeg::layer1 ? 42 : 56);
        const std::int64_t kbps = bitRateTable[static_cast<std::size_t>(row + rate - 1)];
        const int hz = sampleRateTable[static_cast<std::size_t>((v1                          ? 0
                                                                 : version == mpeg::version2 ? 3
                                                                                             : 6) +
                                                                sampling)];
        const int coefficient = layer == mpeg::layer1           ? 12
                                : (layer == mpeg::layer2 || v1) ? 144
                                                                : 72;
        const auto slotCount = static_cast<int>(kbps * 1000 * coefficient / hz) + padding;
        lengths[static_cast<std::size_t>(key)] =
            static_cast<std::uint16_t>(layer == mpeg::layer1 ? slotCount * 4 : slotCount);
    }
    return lengths;
}

inline constexpr std::array<std::uint16_t, 2048> frameLengths = makeFrameLengths();

}  // namespace detail

// The walk's step: the length of the frame whose header starts at b, or 0 when isValidHeader
// would refuse it; the same answer as frameLength(decodeHeader(b)) for a valid header, in one
// look-up, for the loop that steps over millions of frames.
inline int frameLengthAt(const std::uint8_t* b) {
    if (b[0] != 0xFF || b[1] < 0xE0 || (b[3] & 3) == 2) {
        return 0;
    }
    return detail::frameLengths[static_cast<std::size_t>(((b[1] & 0x1E) << 6) | (b[2] >> 1))];
}

}  // namespace tarvolin::core
