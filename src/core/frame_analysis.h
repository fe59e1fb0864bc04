#pragma once

#include <cstdint>

#include "core/byte_reader.h"
#include "core/frame_index.h"
#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::core {

// A ByteSink that also hears of every frame the moment the walk finds it, for work that needs
// particular frames' positions while the walk is still reading.
class FrameSink : public ByteSink {
public:
    virtual void frame(std::int64_t k, std::int64_t pos) = 0;
};

// Walks the audio region of a scanned file frame by frame and fills frameIndex (emptied first)
// with the N frames it finds. Returns N + 1.
// Reports "Full MP3 Analysis - May take some time..." then "Complete"; throws Cancelled or
// IoError.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress);

// The same walk, ended once maxFrames frames are found: for a cut that needs only the first
// frames of a long file. Returns one more than the frames found, at most maxFrames + 1.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           std::int64_t maxFrames);

// The whole walk, handing every window it reads and every frame it finds to sink: a save can
// write the frames out as they go by instead of reading the file a second time.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           FrameSink& sink);

}  // namespace tarvolin::core
