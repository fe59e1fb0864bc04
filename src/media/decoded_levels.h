#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/levels.h"
#include "core/progress.h"

// Levels measured on the decoded samples: what the file really sounds like, at the cost of
// decoding it (about a second per 20 minutes of 128 kb/s audio).
namespace tarvolin::media {

struct DecodedLevels {
    core::Levels levels;
    // Empty when the whole file decoded; else why the levels end early (a damaged frame the
    // decoder gave up on, a read error).
    std::string note;
};

// Decodes the file and measures its RMS level per step. Times count from the first frame, as the
// frames lie in the file (no encoder delay is removed). partial, when given, hears the levels so
// far every few seconds of audio. Throws Cancelled.
DecodedLevels decodedLevels(const std::filesystem::path& path, double stepSeconds,
                            core::Progress& progress,
                            const std::function<void(const core::Levels&)>& partial = {});

}  // namespace tarvolin::media
