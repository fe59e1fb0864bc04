#include "core/xing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/byte_reader.h"
#include "core/file_io.h"
#include "core/file_writer.h"
#include "core/frame_analysis.h"
#include "core/frame_header.h"
#include "core/frame_index.h"
#include "core/open_file.h"

namespace tarvolin::core {

namespace {

// The frame must hold the header, the side information and the 120 bytes of the Xing fields.
constexpr int kMinXingFrame = 156;
constexpr int kTocEntries = 100;
constexpr std::uint32_t kFlagsAllPresent = 15;
constexpr std::uint32_t kQuality = 50;
constexpr int kStepsPerReport = 4096;

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// The smallest Layer III bit-rate index whose frame, at the input's own version and sampling
// rate, has room for the Xing fields; the header then tells players the truth about the frame.
int xingBitRateIndex(int versionIndex, int sampleRateIndex) {
    const int hz = sampleRateHz(versionIndex, sampleRateIndex);
    for (int index = 1; index <= 14; ++index) {
        const int kbps = bitRateKbps(versionIndex, mpeg::layer3, index);
        if (frameLength(kbps, hz, versionIndex, mpeg::layer3, 0) >= kMinXingFrame) {
            return index;
        }
    }
    return 0;
}

// The first position at or after pos where a whole frame header lies in the file, or 0.
std::int64_t nextFrame(ByteReader& reader, std::int64_t pos) {
    const std::int64_t last = reader.size() - 3;
    const std::int64_t found = findFrame(reader, pos, last);
    return found <= last ? found : 0;
}

std::int64_t frameEnd(ByteReader& reader, std::int64_t pos) {
    return pos + frameLength(decodeHeader(reader.bytesAt(pos, 4)));
}

FrameIndex scanFramePositions(ByteReader& reader, std::int64_t from, std::size_t maxKept,
                              Progress& progress) {
    FrameIndex positions(maxKept);
    const std::int64_t size = reader.size();
    int steps = 0;
    std::int64_t pos = from;
    while ((pos = nextFrame(reader, pos)) != 0) {
        if (++steps == kStepsPerReport) {
            steps = 0;
            progress.fraction(pos, size);
            if (progress.cancelled()) {
                throw Cancelled();
            }
        }
        positions.add(pos);
        pos = frameEnd(reader, pos);  // a frame running past the end still counts
    }
    return positions;
}

// Entry i points at the frame that lies i % of the way through the stream, as a share of
// 256 of the file. Frame 0 stands at 0, so entry 0 is 0; positions beyond the last frame found
// count as the file's end, so a short stream still gets a table that never decreases.
// frameAt(k) is the position of audio frame k, 1 <= k <= n.
template <typename FrameAt>
std::array<std::uint8_t, kTocEntries> tableOfContents(std::int64_t n, const FrameAt& frameAt,
                                                      std::int64_t fileLength) {
    const std::int64_t frames = n + 1;
    const auto at = [&](std::int64_t k) {
        return static_cast<double>(k == 0 ? 0 : k < frames ? frameAt(k) : fileLength);
    };
    std::array<std::uint8_t, kTocEntries> toc{};
    for (int i = 0; i < kTocEntries; ++i) {
        const double x = (i / 100.0) * static_cast<double>(frames);
        const auto k = static_cast<std::int64_t>(std::floor(x));
        const double atK = at(k);
        const double q = std::nearbyint(atK + (at(k + 1) - atK) * (x - static_cast<double>(k)));
        const double entry = std::nearbyint(q / static_cast<double>(fileLength) * 256.0);
        toc[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::min(entry, 255.0));
    }
    return toc;
}

using Fields = std::array<std::uint8_t, 8 + kTocEntries>;

// Frame count (n audio frames and the Xing frame itself) and byte count.
void fillCounts(Fields& fields, std::int64_t n, std::int64_t fileLength) {
    constexpr auto kMax32 = std::numeric_limits<std::uint32_t>::max();
    putBigEndian(&fields[0], static_cast<std::uint32_t>(n + 1));
    putBigEndian(&fields[4],
                 static_cast<std::uint32_t>(std::min<std::int64_t>(fileLength, kMax32)));
}

void writeFields(const std::filesystem::path& path, std::int64_t frameCountPosition,
                 const Fields& fields) {
    FileWriter out(path, FileWriter::Mode::Update);
    out.writeAt(frameCountPosition, fields.data(), fields.size());
    out.close();
}

Fields knownFields(std::int64_t frames, const std::function<std::int64_t(std::int64_t)>& frameAt,
                   std::int64_t fileLength) {
    Fields fields{};
    fillCounts(fields, frames, fileLength);
    const auto toc = tableOfContents(frames, frameAt, fileLength);
    std::memcpy(&fields[8], toc.data(), toc.size());
    return fields;
}

}  // namespace

XingFrame buildXingFrame(const Mp3FileRecord& input) {
    XingFrame xing;
    if (input.layerIndex != mpeg::layer3) {
        return xing;
    }
    const int bitRateIndex = xingBitRateIndex(input.versionIndex, input.sampleRateIndex);
    const int length = frameLength(bitRateKbps(input.versionIndex, mpeg::layer3, bitRateIndex),
                                   sampleRateHz(input.versionIndex, input.sampleRateIndex),
                                   input.versionIndex, mpeg::layer3, 0);
    if (length < kMinXingFrame) {
        return xing;  // not a version and rate that Layer III knows
    }
    const auto side = static_cast<std::size_t>(sideInfoSize(input.versionIndex, input.channelMode));
    auto& b = xing.bytes;
    b.assign(static_cast<std::size_t>(length), 0);
    b[0] = 0xFF;
    b[1] = static_cast<std::uint8_t>(0xE0 + input.versionIndex * 8 + mpeg::layer3 * 2 + 1);
    b[2] = static_cast<std::uint8_t>(bitRateIndex * 16 + input.sampleRateIndex * 4);
    b[3] = static_cast<std::uint8_t>(input.channelMode * 64 + input.modeExtension * 16 +
                                     (input.copyrightBit ? 8 : 0) + (input.originalBit ? 4 : 0) +
                                     input.emphasis);
    std::memcpy(&b[4 + side], "Xing", 4);
    putBigEndian(&b[8 + side], kFlagsAllPresent);
    putBigEndian(&b[120 + side], kQuality);
    xing.frameCountPosition = 13 + static_cast<std::int64_t>(side);
    return xing;
}

std::int64_t writeXingFrame(const std::filesystem::path& path, const Mp3FileRecord& input) {
    const XingFrame xing = buildXingFrame(input);
    if (xing.bytes.empty()) {
        return 0;
    }
    FileWriter out(path, FileWriter::Mode::Replace);
    out.write(xing.bytes.data(), xing.bytes.size());
    out.close();
    return xing.frameCountPosition;
}

void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       Progress& progress) {
    completeXingFrame(path, frameCountPosition, progress, kMaxKeptFramePositions);
}

void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       Progress& progress, std::size_t maxKeptPositions) {
    if (frameCountPosition <= 0) {
        return;  // the output has no Xing frame
    }
    progress.status("VBR Header Creation - May take some time...");
    Fields fields{};
    std::int64_t fileLength = 0;
    {
        ByteReader reader(path);
        const std::uint8_t* b = reader.bytesAt(1, 4);
        if (!isValidHeader(b)) {
            throwIoError("read", path, "no Xing frame at the start of the file");
        }
        const int xingLength = frameLength(decodeHeader(b));
        const FrameIndex positions =
            scanFramePositions(reader, 1 + xingLength, maxKeptPositions, progress);
        fileLength = reader.size();
        fillCounts(fields, positions.count(), fileLength);
        // The table's frames lie all over the file, each a few frames on from a kept position:
        // a small window reads little for each.
        ByteReader lookups(path, 16 << 10);
        const auto toc = tableOfContents(
            positions.count(), [&](std::int64_t k) { return positions.at(k, lookups); },
            fileLength);
        std::memcpy(&fields[8], toc.data(), toc.size());
    }
    writeFields(path, frameCountPosition, fields);
    progress.fraction(fileLength, fileLength);
    progress.status("Complete");
}

void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       std::int64_t frames,
                       const std::function<std::int64_t(std::int64_t)>& frameAt,
                       Progress& progress) {
    if (frameCountPosition <= 0) {
        return;
    }
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throwIoError("open", path, errno);
    }
    completeXingFrame(fd.get(), path, frameCountPosition, frames, frameAt, progress);
}

void completeXingFrame(int fd, const std::filesystem::path& shownAs,
                       std::int64_t frameCountPosition, std::int64_t frames,
                       const std::function<std::int64_t(std::int64_t)>& frameAt, Progress& progress,
                       std::int64_t frontBytes) {
    if (frameCountPosition <= 0) {
        return;
    }
    progress.status("VBR Header Creation - May take some time...");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throwIoError("read", shownAs, errno);
    }
    const auto fileLength = static_cast<std::int64_t>(st.st_size);
    const Fields fields = knownFields(
        frames, [&](std::int64_t k) { return frameAt(k) - frontBytes; }, fileLength - frontBytes);
    if (const int e = writeFully(fd, fields.data(), fields.size(), frameCountPosition - 1)) {
        throwIoError("write", shownAs, e);
    }
    progress.fraction(fileLength, fileLength);
    progress.status("Complete");
}

}  // namespace tarvolin::core
