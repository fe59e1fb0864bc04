/*
 * Reads the side information of MPEG Layer III frames straight from their bytes, without Huffman
 * decoding. readSideInfo decodes the header and checks that the bytes reach past the optional CRC
 * and the side information. It then starts a BitReader after them and lets readGranule pull each
 * granule's and channel's fields in stream order, skipping the fields it does not keep.
 * largestValue and samplesPerFrame are separate lookups that work alongside the result.
 */
#include "core/side_info.h"

namespace tarvolin::core {

namespace {

// Reads big-endian bit fields of 1 to 24 bits; the caller has checked that the bytes hold them.
class BitReader {
public:
    BitReader(const std::uint8_t* bytes, int bit) : bytes_(bytes), bit_(bit) {}
    // Gathers the whole bytes covering bits bit_ to end-1 into value, shifts off the bits after
    // the field, then masks to n bits. Example: bit_ 3 and n 12 give end 15, bytes 0 and 1, a
    // shift of 1 and a 12-bit mask. A field of at most 24 bits, starting anywhere in a byte, spans
    // at most four bytes, so value never overflows.
    int read(int n) {
        // The bytes the field touches, then the field's bits out of them.
        const int end = bit_ + n;
        std::uint32_t value = 0;
        for (int b = bit_ >> 3; b <= (end - 1) >> 3; ++b) {
            value = (value << 8) | bytes_[b];
        }
        bit_ = end;
        return static_cast<int>((value >> ((8 - (end & 7)) & 7)) & ((1u << n) - 1));
    }
    void skip(int n) { bit_ += n; }
    int position() const { return bit_; }

private:
    const std::uint8_t* bytes_;
    int bit_;
};

constexpr int kHeaderBits = 32;
constexpr int kCrcBits = 16;

void readGranule(BitReader& bits, bool mpeg1, GranuleChannel& g) {
    g.part23Length = bits.read(12);
    g.bigValues = bits.read(9);
    // Taken before the read, so it is the field's first bit, and because the reader counts from
    // bit 0 of the frame, it is counted from the frame's start.
    g.globalGainBit = bits.position();
    g.globalGain = bits.read(8);
    bits.skip(mpeg1 ? 4 : 9);  // scalefac_compress
    if (bits.read(1) != 0) {   // window switching
        bits.skip(2 + 1);      // block_type, mixed_block_flag
        g.tableSelect = {bits.read(5), bits.read(5), 0};
        bits.skip(3 * 3);  // subblock_gain
    } else {
        g.tableSelect = {bits.read(5), bits.read(5), bits.read(5)};
        bits.skip(4 + 3);  // region0_count, region1_count
    }
    bits.skip(mpeg1 ? 3 : 2);  // preflag (MPEG 1 only), scalefac_scale, count1table_select
}

}  // namespace

int largestValue(int tableSelect) {
    // Tables 4 and 14 are not used; 16 to 31 add linbits to 15.
    static constexpr std::array<int, 16> kLargest = {0, 1, 2, 2, 0, 3,  3, 5,
                                                     5, 5, 7, 7, 7, 15, 0, 15};
    static constexpr std::array<int, 16> kLinbits = {1, 2, 3, 4, 6, 8, 10, 13,
                                                     4, 5, 6, 7, 8, 9, 11, 13};
    if (tableSelect < 0 || tableSelect > 31) {
        return 0;
    }
    if (tableSelect < 16) {
        return kLargest[static_cast<std::size_t>(tableSelect)];
    }
    // Tables 16 to 31 give 15 plus the largest value their linbits can hold, 2^linbits - 1.
    return 15 + (1 << kLinbits[static_cast<std::size_t>(tableSelect - 16)]) - 1;
}

int samplesPerFrame(int versionIndex, int layerIndex) {
    if (layerIndex == mpeg::layer1) {
        return 384;
    }
    if (layerIndex == mpeg::layer3 && versionIndex != mpeg::version1) {
        return 576;
    }
    return 1152;
}

std::optional<SideInfo> readSideInfo(const std::uint8_t* frame, std::size_t n) {
    if (n < 4) {
        return std::nullopt;
    }
    const FrameHeader h = decodeHeader(frame);
    if (h.layerIndex != mpeg::layer3 || h.versionIndex == mpeg::versionReserved) {
        return std::nullopt;
    }
    const int crcBits = h.protectionBit == 0 ? kCrcBits : 0;
    // Whole bytes of header, optional CRC and side information; with a CRC, (32 + 16) / 8 = 6
    // bytes come before the side information.
    const auto needed = static_cast<std::size_t>((kHeaderBits + crcBits) / 8 +
                                                 sideInfoSize(h.versionIndex, h.channelMode));
    if (n < needed) {
        return std::nullopt;
    }
    const bool mpeg1 = h.versionIndex == mpeg::version1;
    SideInfo info;
    info.channels = h.channelMode == mpeg::singleChannel ? 1 : 2;
    info.granules = mpeg1 ? 2 : 1;
    BitReader bits(frame, kHeaderBits + crcBits);
    info.mainDataBegin = bits.read(mpeg1 ? 9 : 8);
    if (mpeg1) {
        bits.skip(info.channels == 1 ? 5 : 3);  // private bits
        bits.skip(4 * info.channels);           // scfsi
    } else {
        bits.skip(info.channels == 1 ? 1 : 2);
    }
    for (int gr = 0; gr < info.granules; ++gr) {
        for (int ch = 0; ch < info.channels; ++ch) {
            // Granule is the outer loop, as in the stream; at most 2 granules times 2 channels,
            // which exactly fills the four slots of parts.
            readGranule(bits, mpeg1, info.parts[static_cast<std::size_t>(gr * info.channels + ch)]);
        }
    }
    return info;
}

}  // namespace tarvolin::core
