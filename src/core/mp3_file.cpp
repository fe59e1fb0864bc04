#include "core/mp3_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/byte_reader.h"
#include "core/frame_header.h"
#include "core/id3v1.h"
#include "core/side_info.h"

namespace tarvolin::core {

namespace {

constexpr std::uint8_t kSync = 0xFF;

bool bytesEqual(const std::uint8_t* bytes, std::string_view text) {
    return std::memcmp(bytes, text.data(), text.size()) == 0;
}

std::uint32_t bigEndian32(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// The three characters before the last one must read ".MP" in any case: .mp3, .mp2, .mpa...
bool nameLooksLikeMpeg(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4, 3);
    for (char& c : ext) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return ext == ".MP";
}

}  // namespace

// The size bytes are taken whole: some writers never cared about the syncsafe format.
std::int64_t id3v2Length(const std::uint8_t* header) {
    if (!bytesEqual(header, "ID3") && !bytesEqual(header, "TAG") && !bytesEqual(header, "MP3")) {
        return 0;
    }
    const std::uint8_t* s = header + 6;
    return 10 + (std::int64_t{s[0]} << 21) + (std::int64_t{s[1]} << 14) +
           (std::int64_t{s[2]} << 7) + std::int64_t{s[3]};
}

namespace {

// A version 2 tag (or anything starting like one) moves the start of the search behind it.
void skipId3v2(ByteReader& reader, Mp3FileRecord& record) {
    const std::int64_t length = id3v2Length(reader.bytesAt(1, 10));
    if (length == 0) {
        return;
    }
    record.hasId3v2 = true;
    record.audioStart = 1 + length;
}

void readId3v1(ByteReader& reader, Mp3FileRecord& record) {
    if (record.fileSize < static_cast<std::int64_t>(kId3v1Size)) {
        return;
    }
    Id3v1Fields tag;
    if (!parseId3v1Tag(reader.bytesAt(record.fileSize - 127, kId3v1Size), tag)) {
        return;
    }
    record.hasId3v1 = true;
    record.title = std::move(tag.title);
    record.artist = std::move(tag.artist);
    record.album = std::move(tag.album);
    record.year = std::move(tag.year);
    record.comment = std::move(tag.comment);
    record.genreItem = tag.genreItem;
    record.audioEnd = record.fileSize - static_cast<std::int64_t>(kId3v1Size);
}

void storeHeader(const FrameHeader& h, Mp3FileRecord& record) {
    record.versionIndex = h.versionIndex;
    record.layerIndex = h.layerIndex;
    record.protectionBit = h.protectionBit;
    record.bitRateText = std::to_string(bitRateKbps(h.versionIndex, h.layerIndex, h.bitRateIndex));
    record.sampleRateIndex = h.sampleRateIndex;
    record.privateBit = h.privateBit;
    record.emphasis = h.emphasis;
    record.channelMode = h.channelMode;
    record.modeExtension = h.modeExtension;
    record.copyrightBit = h.copyrightBit;
    record.originalBit = h.originalBit;
}

// What the frame at pos carries in front of its audio, if anything.
enum class EncoderHeader { None, Xing, Info, Vbri };

EncoderHeader encoderHeaderAt(ByteReader& reader, std::int64_t pos, const FrameHeader& h,
                              std::int64_t& xingPos) {
    xingPos = pos + 4 + sideInfoSize(h.versionIndex, h.channelMode);
    const std::uint8_t* tag = reader.bytesAt(xingPos, 4);
    if (bytesEqual(tag, "Xing")) {
        return EncoderHeader::Xing;
    }
    if (bytesEqual(tag, "Info")) {
        return EncoderHeader::Info;
    }
    return bytesEqual(reader.bytesAt(pos + 36, 4), "VBRI") ? EncoderHeader::Vbri
                                                           : EncoderHeader::None;
}

// Whether the four bytes at pos make a header of the same stream as h: a lone sync byte after a
// header-like pattern in tag or junk bytes is too weak a sign, and taking such a pattern would
// report the wrong layer and rate and start every output with tag bytes.
bool sameStreamHeaderAt(ByteReader& reader, std::int64_t pos, const FrameHeader& h) {
    const std::uint8_t* b = reader.bytesAt(pos, 4);
    if (!isValidHeader(b)) {
        return false;
    }
    const FrameHeader next = decodeHeader(b);
    return next.versionIndex == h.versionIndex && next.layerIndex == h.layerIndex &&
           next.sampleRateIndex == h.sampleRateIndex;
}

// Looks for the first audio frame: a valid header followed by a header of the same stream, or a
// frame carrying an encoder header (skipped, since it holds no audio). Returns the header found.
bool findFirstFrame(ByteReader& reader, Mp3FileRecord& record, FrameHeader& first) {
    record.leadingDataStart = record.audioStart;
    std::int64_t pos = record.audioStart;
    while (pos < record.audioEnd) {
        pos = reader.find(kSync, pos, record.audioEnd - 1);
        if (pos >= record.audioEnd) {
            return false;
        }
        const std::uint8_t* b = reader.bytesAt(pos, 4);
        if (isValidHeader(b)) {
            const FrameHeader h = decodeHeader(b);
            const int length = frameLength(h);
            std::int64_t xingPos = 0;
            const EncoderHeader encoder = encoderHeaderAt(reader, pos, h, xingPos);
            if (encoder != EncoderHeader::None) {
                storeHeader(h, record);
                first = h;
                if (encoder == EncoderHeader::Xing) {
                    record.bitRateText = "VBR";
                    if (reader.byteAt(xingPos + 7) & 1) {
                        record.frameCount = bigEndian32(reader.bytesAt(xingPos + 8, 4));
                    }
                } else if (encoder == EncoderHeader::Vbri) {
                    record.bitRateText = "VBR";
                    record.frameCount = bigEndian32(reader.bytesAt(pos + 36 + 14, 4));
                }
                record.audioStart = pos + length;
                record.encoderFrameStart = pos;
                record.leadingDataStart = record.audioStart;
                return true;
            }
            if (sameStreamHeaderAt(reader, pos + length, h)) {
                storeHeader(h, record);
                first = h;
                record.audioStart = pos;
                return true;
            }
        }
        ++pos;
    }
    return false;
}

// How far back the last frame is looked for at one time. The search reads everything it passes,
// so after audio that is followed by gigabytes of something else (a broken download, a disk
// image) it first closes in on the end of the frames by halves.
constexpr std::int64_t kEndSearchBytes = 1 << 20;

// The end of the last frame starting in [floor, from] that a sync byte or the region's end
// follows: a frame the backward search can vouch for. Nothing when there is none.
std::optional<std::int64_t> lastVouchedFrameEnd(ByteReader& reader, const Mp3FileRecord& record,
                                                std::int64_t from, std::int64_t floor) {
    for (std::int64_t n = from; n >= floor; --n) {
        n = reader.findLast(kSync, n, floor);
        if (n < floor) {
            break;
        }
        const std::uint8_t* b = reader.bytesAt(n, 4);
        if (!isValidHeader(b)) {
            continue;
        }
        const std::int64_t next = n + frameLength(decodeHeader(b));
        if (next == record.fileSize - 1 || next == record.audioEnd + 1) {
            return record.audioEnd;  // the region's own end
        }
        // Never forward: a sync byte beyond the region is tag data, not the next frame.
        if (next <= record.audioEnd + 1 && reader.byteAt(next) == kSync) {
            return next - 1;
        }
    }
    return std::nullopt;
}

// Whether frames run through pos: within the next few kilobytes, a header followed by another
// where its length says.
bool framesRunThrough(ByteReader& reader, std::int64_t pos, std::int64_t regionEnd) {
    constexpr std::int64_t kProbeBytes = 8 << 10;
    const std::int64_t last = std::min(regionEnd - 3, pos + kProbeBytes);
    for (std::int64_t n = pos; n <= last; ++n) {
        n = reader.find(kSync, n, last);
        if (n > last) {
            return false;
        }
        const std::uint8_t* b = reader.bytesAt(n, 4);
        if (!isValidHeader(b)) {
            continue;
        }
        const std::int64_t next = n + frameLength(decodeHeader(b));
        if (next + 3 <= regionEnd && isValidHeader(reader.bytesAt(next, 4))) {
            return true;
        }
    }
    return false;
}

// Searches back from the end for the last whole frame, then lets whole frames that follow it
// inside the region back in (the backward search stops one frame short when anything but a
// header follows the last frame).
void findAudioEnd(ByteReader& reader, Mp3FileRecord& record) {
    const std::int64_t regionEnd = record.audioEnd;
    record.trailingDataEnd = regionEnd;
    std::int64_t low = record.audioStart;
    std::int64_t high = regionEnd;
    std::optional<std::int64_t> end =
        lastVouchedFrameEnd(reader, record, high, std::max(low, high - kEndSearchBytes));
    if (!end && high - low > kEndSearchBytes) {
        while (high - low > kEndSearchBytes) {
            const std::int64_t middle = low + (high - low) / 2;
            (framesRunThrough(reader, middle, regionEnd) ? low : high) = middle;
        }
        end = lastVouchedFrameEnd(reader, record, std::min(high + kEndSearchBytes, regionEnd), low);
    }
    if (end) {
        record.audioEnd = *end;
    }
    for (;;) {
        const std::uint8_t* b = reader.bytesAt(record.audioEnd + 1, 4);
        if (!isValidHeader(b)) {
            break;
        }
        const int length = frameLength(decodeHeader(b));
        if (record.audioEnd + length > regionEnd) {
            break;
        }
        record.audioEnd += length;
    }
}

void estimateFrameCount(const FrameHeader& first, Mp3FileRecord& record) {
    if (record.isVbr()) {
        return;
    }
    const double unpadded =
        unpaddedFrameLength(bitRateKbps(first.versionIndex, first.layerIndex, first.bitRateIndex),
                            sampleRateHz(first.versionIndex, first.sampleRateIndex),
                            first.versionIndex, first.layerIndex);
    const double frames =
        std::nearbyint(static_cast<double>(record.audioEnd - record.audioStart) / unpadded);
    record.frameCount = frames > 0 ? static_cast<std::int64_t>(frames) : 0;
}

// A Xing or VBRI count is only a claim: one larger than the region could hold even in frames of
// the lowest bit rate is taken as no count, so that the file is walked instead of a damaged or
// hostile number sizing a split into billions of sections.
void dropImplausibleCount(const FrameHeader& first, Mp3FileRecord& record) {
    if (!record.isVbr() || record.frameCount == 0) {
        return;
    }
    const int smallest = frameLength(bitRateKbps(first.versionIndex, first.layerIndex, 1),
                                     sampleRateHz(first.versionIndex, first.sampleRateIndex),
                                     first.versionIndex, first.layerIndex, 0);
    const std::int64_t bytes = std::max<std::int64_t>(record.audioEnd - record.audioStart + 1, 0);
    if (smallest > 0 && record.frameCount > bytes / smallest + 1) {
        record.frameCount = 0;
    }
}

}  // namespace

bool scanMp3File(const std::filesystem::path& path, Mp3FileRecord& record) {
    record = Mp3FileRecord{};
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !nameLooksLikeMpeg(path)) {
        return false;
    }
    // The scan reads only around the first frame and the last ones. A small window keeps it
    // from pulling megabytes of a file it does not walk, which a join or a batch pays per file.
    ByteReader reader(path, 64 << 10);
    Mp3FileRecord found;
    found.path = path;
    found.fileSize = reader.size();
    found.modifiedNs = reader.modifiedNs();
    found.audioStart = 1;
    found.audioEnd = found.fileSize;
    skipId3v2(reader, found);
    readId3v1(reader, found);
    FrameHeader first;
    if (!findFirstFrame(reader, found, first)) {
        return false;
    }
    found.leadingDataEnd = found.audioStart - 1;
    findAudioEnd(reader, found);
    found.lastAudioByte = found.audioEnd;
    estimateFrameCount(first, found);
    dropImplausibleCount(first, found);
    record = std::move(found);
    return true;
}

std::int64_t songSeconds(std::int64_t frameCount) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(frameCount) / 38.5));
}

double frameSeconds(const Mp3FileRecord& record) {
    const int rate = sampleRateHz(record.versionIndex, record.sampleRateIndex);
    return rate > 0
               ? static_cast<double>(samplesPerFrame(record.versionIndex, record.layerIndex)) / rate
               : 0.0;
}

}  // namespace tarvolin::core
