#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/frame_header.h"

// The side information of a Layer III frame: what the decoder needs to find and scale each
// granule's data. Read without decoding, it gives a rough level per granule (global_gain is the
// quantiser step) and where a granule's data starts (main_data_begin).
namespace tarvolin::core {

struct GranuleChannel {
    int part23Length = 0;  // bits of scale factors and Huffman data; 0 for a silent granule
    int bigValues = 0;
    int globalGain = 0;     // the quantiser step, 0..255; 210 is unity
    int globalGainBit = 0;  // where its 8 bits start, counted from the frame's first bit
    // The Huffman tables of its regions (two when window switching, else three); each table
    // bounds the size of the values it codes, which says much about the granule's level.
    std::array<int, 3> tableSelect{};
};

// The largest value a Huffman table can code: 0 to 15, then 15 plus what its linbits add.
int largestValue(int tableSelect);

struct SideInfo {
    int mainDataBegin = 0;  // bytes of this frame's data that lie in the frames before it
    int granules = 0;       // 2 for MPEG 1, 1 for MPEG 2 and 2.5
    int channels = 0;
    std::array<GranuleChannel, 4> parts{};  // [granule * channels + channel]

    const GranuleChannel& at(int granule, int channel) const {
        return parts[static_cast<std::size_t>(granule * channels + channel)];
    }
};

// Samples of one channel in a frame: 384 for Layer I, 1152 for Layer II and MPEG 1 Layer III,
// 576 for Layer III of MPEG 2 and 2.5.
int samplesPerFrame(int versionIndex, int layerIndex);

// The side information of the frame whose first n bytes are frame (header included); nothing
// when the header is not Layer III or the bytes end before the side information does.
std::optional<SideInfo> readSideInfo(const std::uint8_t* frame, std::size_t n);

}  // namespace tarvolin::core
