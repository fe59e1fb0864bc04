#include "core/frame_analysis.h"

#include <limits>

#include "core/byte_reader.h"
#include "core/frame_header.h"

namespace tarvolin::core {

namespace {

constexpr std::uint8_t kSync = 0xFF;
// Steps (frames or junk stretches) between two looks at the progress bar and Cancel button.
constexpr int kStepsPerReport = 4096;

}  // namespace

std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex,
                           Progress& progress) {
    return analyseFrames(record, frameIndex, progress, std::numeric_limits<std::int64_t>::max());
}

namespace {

std::int64_t walk(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                  std::int64_t maxFrames, FrameSink* sink) {
    progress.status("Full MP3 Analysis - May take some time...");
    // A quarter of the reader's usual window walks a long file as fast and reads less for a
    // short walk (a preview of a long file needs only its first frames).
    ByteReader reader(record.path, 256 << 10);
    reader.setSink(sink);
    const std::int64_t start = record.audioStart;
    const std::int64_t end = record.audioEnd;

    frameIndex.clear();
    int steps = 0;
    std::int64_t pos = start;
    // The limit is checked before each frame is taken, so that a limit of 0 takes none.
    while (pos <= end && frameIndex.count() < maxFrames) {
        if (++steps == kStepsPerReport) {
            steps = 0;
            progress.fraction(pos - start, end - start + 1);
            if (progress.cancelled()) {
                throw Cancelled();
            }
        }
        const std::uint8_t* b = reader.bytesAt(pos, 4);
        if (!isValidHeader(b)) {
            // Junk: no header can start before the next sync byte.
            pos = reader.find(kSync, pos + 1, end);
            continue;
        }
        frameIndex.add(pos);
        if (sink != nullptr) {
            sink->frame(frameIndex.count(), pos);
        }
        pos += frameLength(decodeHeader(b));
        if (pos - 1 == end) {
            break;
        }
    }
    const std::int64_t total = end >= start ? end - start + 1 : 0;
    progress.fraction(total, total);
    progress.status("Complete");
    reader.flushToSink();
    return frameIndex.count() + 1;
}

}  // namespace

std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           std::int64_t maxFrames) {
    return walk(record, frameIndex, progress, maxFrames, nullptr);
}

std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           FrameSink& sink) {
    return walk(record, frameIndex, progress, std::numeric_limits<std::int64_t>::max(), &sink);
}

}  // namespace tarvolin::core
