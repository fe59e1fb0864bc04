#pragma once

#include <string_view>

#include "cli/cli.h"

namespace tarvolin::cli {

// The names of a CUE sheet's tracks when no pattern is given.
inline constexpr std::string_view kCuePattern = "{n:02} - {title}.mp3";

// split FILE (--at TIMES | --cue SHEET | --silence ...): sections at times of the file's own
// frames, each with its own name and tags. parsed holds split's options.
int runSplitAtPoints(const ParsedArgs& parsed, Io& io);

}  // namespace tarvolin::cli
