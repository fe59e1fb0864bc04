#pragma once

#include <cstdint>
#include <vector>

#include "edit/job.h"

// Where sections of one input start and end, in frames, from times or from its silences. A
// boundary b lies between frame b and frame b + 1 (b frames before it), 0 .. frames.
namespace tarvolin::edit {

// The boundary nearest `seconds` from the first frame, frames of frameSeconds each.
std::int64_t boundaryAt(double seconds, double frameSeconds);

// Sections that meet at the boundaries (rising; those at 0 or at frames and beyond start no
// section): the first from frame 1, the last to the end of the audio. Their outputs and texts
// are left to the caller.
std::vector<Section> sectionsBetween(const std::vector<std::int64_t>& boundaries,
                                     std::int64_t frames);

struct SilenceSettings {
    double thresholdDb = -48.0;  // a frame quieter than this is silent
    double minSilence = 1.0;     // seconds of silent frames that make a silence
    double minTrack = 0.0;       // seconds; a shorter section joins its shorter neighbour
    bool trimSilence = false;    // leave the silences out, but for a margin on either side
};
inline constexpr double kSilenceMargin = 0.25;  // seconds kept beside a silence left out

// Frames [first, end), 0-based.
struct FrameStretch {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The stretches of at least minFrames frames quieter than thresholdDb, from one level per frame.
std::vector<FrameStretch> findSilences(const std::vector<float>& frameDb, double thresholdDb,
                                       std::int64_t minFrames);

// The frame of silence to cut before: among its quietest frames (within 3 dB of the quietest),
// the one nearest its middle, so that a silence of even hiss is cut in the middle.
std::int64_t cutInSilence(const std::vector<float>& frameDb, const FrameStretch& silence);

// The sections of a file of `frames` frames between its silences, from one level per frame: cut
// in each silence that has sound on both sides, or with trimSilence without the silences.
std::vector<Section> sectionsBetweenSilences(const std::vector<float>& frameDb,
                                             const SilenceSettings& settings, double frameSeconds,
                                             std::int64_t frames);

}  // namespace tarvolin::edit
