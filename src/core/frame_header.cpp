/*
 * Decodes the four-byte MPEG audio frame header into its bit fields, tests them against the
 * reserved values, and turns the bit-rate and sampling-rate indices into kbit/s and Hz through the
 * tables in the header, then into a frame length in bytes. A caller decodes with decodeHeader,
 * looks up the rates with bitRateKbps and sampleRateHz, and passes them to frameLength; the
 * FrameHeader overload does all three in one call. Each lookup returns 0 for an index it cannot
 * place, and frameLength passes that 0 on. unpaddedFrameLength gives the same length unrounded,
 * and sideInfoSize gives the size of the Layer III side information.
 */
#include "core/frame_header.h"

namespace tarvolin::core {

namespace {

// First entry of a version's and layer's row in bitRateTable.
int bitRateRowStart(int versionIndex, int layerIndex) {
    if (versionIndex == mpeg::version1) {
        return layerIndex == mpeg::layer1 ? 0 : layerIndex == mpeg::layer2 ? 14 : 28;
    }
    return layerIndex == mpeg::layer1 ? 42 : 56;
}

// Bytes per frame for one bit per second of sampling: the MPEG coefficients. Layer I counts in
// 4-byte slots (12 slots per kbit/s), so its coefficient is in slots, not bytes.
int coefficient(int versionIndex, int layerIndex) {
    switch (layerIndex) {
        case mpeg::layer1:
            return 12;
        case mpeg::layer2:
            return 144;
        default:
            return versionIndex == mpeg::version1 ? 144 : 72;
    }
}

// Version index 1 and layer index 0 are the reserved values, so only versions 0, 2 and 3 and
// layers 1 to 3 pass.
bool knownVersionAndLayer(int versionIndex, int layerIndex) {
    return versionIndex >= mpeg::version2_5 && versionIndex <= mpeg::version1 &&
           versionIndex != mpeg::versionReserved && layerIndex >= mpeg::layer3 &&
           layerIndex <= mpeg::layer1;
}

}  // namespace

// b must point at four readable bytes. The sync bits in b[0] and b[1] are not looked at here.
FrameHeader decodeHeader(const std::uint8_t* b) {
    FrameHeader h;
    h.versionIndex = (b[1] >> 3) & 3;
    h.layerIndex = (b[1] >> 1) & 3;
    h.protectionBit = b[1] & 1;
    h.bitRateIndex = (b[2] >> 4) & 15;
    h.sampleRateIndex = (b[2] >> 2) & 3;
    h.paddingBit = (b[2] >> 1) & 1;
    h.privateBit = b[2] & 1;
    h.channelMode = (b[3] >> 6) & 3;
    h.modeExtension = (b[3] >> 4) & 3;
    h.copyrightBit = (b[3] >> 3) & 1;
    h.originalBit = (b[3] >> 2) & 1;
    h.emphasis = b[3] & 3;
    return h;
}

bool isValidHeader(const std::uint8_t* b, bool allowFreeFormat) {
    // The 11-bit sync is b[0] equal to 0xFF and the top three bits of b[1] all set, which is what
    // b[1] >= 0xE0 tests.
    if (b[0] != 0xFF || b[1] < 0xE0) {
        return false;
    }
    const int version = (b[1] >> 3) & 3;
    const int layer = (b[1] >> 1) & 3;
    if (version == 1 || layer == 0) {
        return false;
    }
    const int bitRate = b[2] >> 4;
    const int sampleRate = (b[2] >> 2) & 3;
    if ((bitRate == 0 && !allowFreeFormat) || bitRate == 15 || sampleRate == 3) {
        return false;
    }
    // Emphasis value 2 is the reserved one.
    return (b[3] & 3) != 2;
}

int bitRateKbps(int versionIndex, int layerIndex, int bitRateIndex) {
    // Index 0 (free format) and index 15 both give 0, so a free-format header also gets a frame
    // length of 0.
    if (!knownVersionAndLayer(versionIndex, layerIndex) || bitRateIndex < 1 || bitRateIndex > 14) {
        return 0;
    }
    return bitRateTable[static_cast<std::size_t>(bitRateRowStart(versionIndex, layerIndex) +
                                                 bitRateIndex - 1)];
}

int sampleRateHz(int versionIndex, int sampleRateIndex) {
    if (sampleRateIndex < 0 || sampleRateIndex > 2 || versionIndex < 0 || versionIndex > 3 ||
        versionIndex == 1) {
        return 0;
    }
    // Example: version 2 with sampling index 1 reads entry 3 + 1 = 4, which is 24000 Hz.
    const int rowStart = versionIndex == mpeg::version1   ? 0
                         : versionIndex == mpeg::version2 ? 3
                                                          : 6;
    return sampleRateTable[static_cast<std::size_t>(rowStart + sampleRateIndex)];
}

int frameLength(int bitRateKbps, int sampleRateHz, int versionIndex, int layerIndex,
                int paddingBit) {
    if (bitRateKbps <= 0 || sampleRateHz <= 0 || !knownVersionAndLayer(versionIndex, layerIndex)) {
        return 0;
    }
    // Integer division floors exactly like the real-valued formula does.
    const std::int64_t scaled =
        std::int64_t{bitRateKbps} * 1000 * coefficient(versionIndex, layerIndex);
    const auto slots = static_cast<int>(scaled / sampleRateHz) + (paddingBit ? 1 : 0);
    // For Layer I, padding adds one slot and therefore 4 bytes, so the 8 slots above become 32
    // bytes, or 36 with padding.
    return layerIndex == mpeg::layer1 ? slots * 4 : slots;
}

// When either lookup fails it returns 0, and the first guard of the main overload then returns 0.
int frameLength(const FrameHeader& h) {
    return frameLength(bitRateKbps(h.versionIndex, h.layerIndex, h.bitRateIndex),
                       sampleRateHz(h.versionIndex, h.sampleRateIndex), h.versionIndex,
                       h.layerIndex, h.paddingBit);
}

double unpaddedFrameLength(int bitRateKbps, int sampleRateHz, int versionIndex, int layerIndex) {
    if (bitRateKbps <= 0 || sampleRateHz <= 0 || !knownVersionAndLayer(versionIndex, layerIndex)) {
        return 0.0;
    }
    const int slotBytes = layerIndex == mpeg::layer1 ? 4 : 1;
    // Uses the same formula without flooring and without padding. For 128 kbit/s at 44100 Hz it
    // gives 417.959..., not 417.
    return static_cast<double>(bitRateKbps) * 1000.0 * coefficient(versionIndex, layerIndex) *
           slotBytes / sampleRateHz;
}

// Any version index other than 3 gets the MPEG 2 sizes, including the reserved one.
int sideInfoSize(int versionIndex, int channelMode) {
    const bool mono = channelMode == mpeg::singleChannel;
    if (versionIndex == mpeg::version1) {
        return mono ? 17 : 32;
    }
    return mono ? 9 : 17;
}

}  // namespace tarvolin::core
