#pragma once

#include <cstdint>
#include <vector>

#include "core/byte_reader.h"
#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::core {

// Positions of every frame: element k (1..N) is the 1-based position of frame k's first byte;
// element 0 is unused.
using FrameIndex = std::vector<std::int64_t>;

// Walks the audio region of a scanned file frame by frame and fills frameIndex. Returns N + 1.
// Reports "Full MP3 Analysis - May take some time..." then "Complete"; throws Cancelled or
// IoError.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress);

// The same walk, ended once maxFrames frames are found: for a cut that needs only the first
// frames of a long file. Returns one more than the frames found, at most maxFrames + 1.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           std::int64_t maxFrames);

// The whole walk, handing every window it reads to sink (see ByteSink): a save can write the
// frames out as they go by instead of reading the file a second time.
std::int64_t analyseFrames(const Mp3FileRecord& record, FrameIndex& frameIndex, Progress& progress,
                           ByteSink& sink);

}  // namespace tarvolin::core
