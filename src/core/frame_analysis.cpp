#include "core/frame_analysis.h"

#include <limits>

#include "core/byte_reader.h"
#include "core/frame_header.h"

namespace tarvolin::core {

namespace {

constexpr std::uint8_t kSync = 0xFF;
// Frames (or sync bytes in junk) between two looks at the progress bar and Cancel button.
constexpr int kStepsPerReport = 4096;

int bitRateBits(const std::uint8_t* header) {
    return header[2] >> 4;
}

}  // namespace

std::int64_t findFrame(ByteReader& reader, std::int64_t from, std::int64_t last,
                       Progress* progress) {
    std::int64_t pos = from;
    int steps = 0;
    while (pos <= last && !isValidHeader(reader.bytesAt(pos, 4))) {
        if (progress != nullptr && ++steps == kStepsPerReport && progress->cancelled()) {
            throw Cancelled();
        }
        steps %= kStepsPerReport;
        // Junk: no header can start before the next sync byte.
        pos = reader.find(kSync, pos + 1, last);
    }
    return pos;
}

FrameWalk walkFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                     std::int64_t maxFrames, FrameSink* sink) {
    progress.status("Full MP3 Analysis - May take some time...");
    // A quarter of the reader's usual window walks a long file as fast and reads less for a
    // short walk (a preview of a long file needs only its first frames).
    ByteReader reader(record.path, 256 << 10);
    reader.setSink(sink);
    const std::int64_t start = record.audioStart;
    const std::int64_t end = record.audioEnd;

    frameIndex.clear();
    FrameWalk walk;
    int firstBitRate = -1;
    int steps = 0;
    // The limit is checked before each frame is taken, so that a limit of 0 takes none. From a
    // frame the next header is almost always where its length ends: one look-up tells, and
    // findFrame searches only when junk lies between.
    std::int64_t pos = start;
    std::int64_t wanted = sink != nullptr ? 1 : kNoFrameWanted;  // the next frame sink hears of
    while (pos <= end && frameIndex.count() < maxFrames) {
        const std::uint8_t* b = reader.bytesAt(pos, 4);
        int length = frameLengthAt(b);
        if (length == 0) {
            pos = findFrame(reader, pos, end, &progress);
            if (pos > end) {
                break;
            }
            b = reader.bytesAt(pos, 4);
            length = frameLengthAt(b);
        }
        if (++steps == kStepsPerReport) {
            steps = 0;
            progress.fraction(pos - start, end - start + 1);
            if (progress.cancelled()) {
                throw Cancelled();
            }
        }
        frameIndex.add(pos);
        if (frameIndex.count() == wanted) {
            wanted = sink->frame(wanted, pos);
        }
        if (firstBitRate < 0) {
            firstBitRate = bitRateBits(b);
        }
        walk.mixedBitRates = walk.mixedBitRates || bitRateBits(b) != firstBitRate;
        // The next headers are about as far apart as this one and the one before: ask for the
        // one after next now, so that the walk does not wait for memory at every frame.
        __builtin_prefetch(b + 2 * length);
        pos += length;
    }
    const std::int64_t total = end >= start ? end - start + 1 : 0;
    progress.fraction(total, total);
    progress.status("Complete");
    reader.flushToSink();
    walk.frames = frameIndex.count();
    return walk;
}

std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex,
                           Progress& progress) {
    return analyseFrames(record, frameIndex, progress, std::numeric_limits<std::int64_t>::max());
}

std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           std::int64_t maxFrames) {
    return walkFrames(record, frameIndex, progress, maxFrames).frames + 1;
}

}  // namespace tarvolin::core
