/*
 * Reads a gapless decoder's start delay and end padding from the extension that follows a Xing or
 * Info frame's fields. readEncoderGap checks the frame header and finds "Xing" or "Info" just
 * behind the side information. It then steps over the optional fields that the flags announce,
 * requires a printable encoder name and unpacks two 12-bit numbers. encoderGap reads at most
 * kLongestFrameStart bytes of a scanned file's encoder frame and hands them to readEncoderGap.
 */
#include "core/lame_tag.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/frame_header.h"

namespace tarvolin::core {
namespace {

// The extension's fields, from the start of the encoder's name.
constexpr std::size_t kNameSize = 9;
constexpr std::size_t kGapOffset = 21;  // 3 bytes: delay (12 bits), padding (12 bits)
// Adds up header, largest side information, tag and flags, every optional field, and the gap's own
// bytes: 180 bytes, the furthest the gap can end.
constexpr std::size_t kLongestFrameStart = 4 + 32 + 8 + 4 + 4 + 100 + 4 + kGapOffset + 3;

// Where the Xing fields' flags say the extension begins: behind "Xing"/"Info", the flags, the
// frame count, byte count, table of contents and quality each flag announces.
std::size_t extensionOffset(std::span<const std::uint8_t> frame, std::size_t xing) {
    const std::uint8_t flags = frame[xing + 7];
    // With flags 0x0F all four fields are present, so the extension starts at xing + 8 + 4 + 4 +
    // 100 + 4 = xing + 120.
    return xing + 8 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0) +
           ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
}

bool printableName(std::span<const std::uint8_t> name) {
    // The first character must be visible, and the first four must all be printable ASCII.
    return name[0] > ' ' && std::all_of(name.begin(), name.begin() + 4,
                                        [](std::uint8_t c) { return c >= ' ' && c < 0x7F; });
}

}  // namespace

std::optional<EncoderGap> readEncoderGap(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4 || !isValidHeader(frame.data())) {
        return std::nullopt;
    }
    const FrameHeader h = decodeHeader(frame.data());
    const auto xing = static_cast<std::size_t>(4 + sideInfoSize(h.versionIndex, h.channelMode));
    if (frame.size() < xing + 8 ||
        (std::memcmp(&frame[xing], "Xing", 4) != 0 && std::memcmp(&frame[xing], "Info", 4) != 0)) {
        return std::nullopt;
    }
    const std::size_t name = extensionOffset(frame, xing);
    if (frame.size() < name + kGapOffset + 3 || !printableName(frame.subspan(name, kNameSize))) {
        return std::nullopt;
    }
    const std::uint8_t* gap = &frame[name + kGapOffset];
    // Delay takes the first byte and the high nibble of the second; padding takes the low nibble
    // and the third byte: 0x24 0x02 0x40 gives 576 and 576.
    return EncoderGap{(gap[0] << 4) | (gap[1] >> 4), ((gap[1] & 0x0F) << 8) | gap[2]};
}

std::optional<EncoderGap> encoderGap(const Mp3FileRecord& record) {
    // Zero means the scan found no Xing, Info or VBRI frame.
    if (record.encoderFrameStart <= 0) {
        return std::nullopt;
    }
    ByteReader reader(record.path);
    // The encoder frame ends where the audio starts, so this is its length, clamped to 0..180
    // bytes.
    const std::int64_t available = record.audioStart - record.encoderFrameStart;
    const auto size = static_cast<std::size_t>(
        std::clamp<std::int64_t>(available, 0, static_cast<std::int64_t>(kLongestFrameStart)));
    return readEncoderGap({reader.bytesAt(record.encoderFrameStart, size), size});
}

}  // namespace tarvolin::core
