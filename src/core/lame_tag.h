#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/mp3_file.h"

// The LAME extension of a Xing or Info frame, which LAME, ffmpeg and others write behind the
// Xing fields: how many samples a gapless decoder skips at the start (the encoder's delay) and
// drops at the end (padding), so that it gives back exactly the samples that were encoded.
namespace tarvolin::core {

struct EncoderGap {
    int delay = 0;    // samples, 12 bits
    int padding = 0;  // samples, 12 bits

    friend bool operator==(const EncoderGap&, const EncoderGap&) = default;
};

// The gap of the frame in `frame` (its first byte the header's): nothing when the frame has no
// Xing or Info fields, or no extension behind them (no printable encoder name where one stands),
// or is too short to hold it.
std::optional<EncoderGap> readEncoderGap(std::span<const std::uint8_t> frame);

// The gap of a scanned file's first frame. Throws IoError.
std::optional<EncoderGap> encoderGap(const Mp3FileRecord& record);

}  // namespace tarvolin::core
