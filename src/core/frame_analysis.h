#pragma once

#include <cstdint>
#include <limits>

#include "core/byte_reader.h"
#include "core/frame_index.h"
#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::core {

// The first position in [from, last] where a valid frame header starts, or last + 1. Every walk
// steps with it (the analysis, the index's look-ups, the Xing scan), so they all agree on which
// bytes are frames: from a frame, the next one is searched for from where its length ends.
// With progress, a long stretch of junk still looks at the Cancel button (throws Cancelled).
std::int64_t findFrame(ByteReader& reader, std::int64_t from, std::int64_t last,
                       Progress* progress = nullptr);

// A ByteSink that also hears of frames the moment the walk finds them: a save writes the frames
// out as the walk reads them instead of reading the file a second time. It hears of frame 1 and
// then of each frame it asks for: frame returns the number of the next one it needs (greater
// than k; kNoFrameWanted for none), so a walk over millions of frames calls it only where a
// range begins or ends.
inline constexpr std::int64_t kNoFrameWanted = std::numeric_limits<std::int64_t>::max();

class FrameSink : public ByteSink {
public:
    virtual std::int64_t frame(std::int64_t k, std::int64_t pos) = 0;
};

// What a walk over the audio found besides the positions.
struct FrameWalk {
    std::int64_t frames = 0;     // N
    bool mixedBitRates = false;  // frames of more than one bit rate
};

// The walk behind analyseFrames, stopped once maxFrames frames are found, handing every window
// it reads and every frame it finds to sink when there is one.
FrameWalk walkFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                     std::int64_t maxFrames, FrameSink* sink = nullptr);

// Walks the audio region of a scanned file frame by frame and fills frameIndex (emptied first)
// with the N frames it finds. Returns N + 1.
// Reports "Full MP3 Analysis - May take some time..." then "Complete"; throws Cancelled or
// IoError.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress);

// The same walk, ended once maxFrames frames are found: for a cut that needs only the first
// frames of a long file. Returns one more than the frames found, at most maxFrames + 1.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           std::int64_t maxFrames);

}  // namespace tarvolin::core
