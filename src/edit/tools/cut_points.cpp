/*
 * Finds where to cut a file into sections, from boundary times or from per-frame loudness.
 * Boundaries and silences count frames 0-based as half-open [first, end). Section is 1-based and
 * inclusive, with kLastFrame for "to the end". sectionsBetweenSilences uses findSilences to find
 * quiet runs, then cuts in them with cutInSilence or trims them by a margin. It then merges parts
 * shorter than the minimum track with mergeShort.
 */
#include "edit/tools/cut_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

std::int64_t boundaryAt(double seconds, double frameSeconds) {
    // Negative times clamp to 0, and a non-positive frame length gives 0. Example: 1.0 s at 0.026
    // s a frame is 38.46, so 38 frames before the cut.
    return frameSeconds > 0 ? std::llround(std::max(seconds, 0.0) / frameSeconds) : 0;
}

std::vector<Section> sectionsBetween(const std::vector<std::int64_t>& boundaries,
                                     std::int64_t frames) {
    std::vector<Section> sections{{.first = 1, .last = kLastFrame}};
    for (const std::int64_t b : boundaries) {
        // A boundary is the count of frames before the cut. It is kept only inside the file and
        // not before the current section's start, so repeats and out-of-order values drop out.
        // Example: frames 100, boundaries {30, 30, 0, 70, 120} give 1-30, 31-70, 71-end.
        if (b > 0 && b < frames && b >= sections.back().first) {
            sections.back().last = b;
            sections.push_back({.first = b + 1, .last = kLastFrame});
        }
    }
    return sections;
}

std::vector<FrameStretch> findSilences(const std::vector<float>& frameDb, double thresholdDb,
                                       std::int64_t minFrames) {
    std::vector<FrameStretch> silences;
    const auto n = static_cast<std::int64_t>(frameDb.size());
    for (std::int64_t i = 0; i < n;) {
        if (frameDb[static_cast<std::size_t>(i)] >= thresholdDb) {
            ++i;
            continue;
        }
        std::int64_t end = i;
        // The level must be strictly below thresholdDb; a frame at the threshold ends the run.
        while (end < n && frameDb[static_cast<std::size_t>(end)] < thresholdDb) {
            ++end;
        }
        // A minFrames of 0 or less still needs one frame. Example: levels -10, -60, -60, -10 with
        // threshold -50 and minFrames 2 give [1, 3).
        if (end - i >= std::max<std::int64_t>(minFrames, 1)) {
            silences.push_back({i, end});
        }
        i = end;
    }
    return silences;
}

std::int64_t cutInSilence(const std::vector<float>& frameDb, const FrameStretch& silence) {
    const auto at = [&frameDb](std::int64_t i) { return frameDb[static_cast<std::size_t>(i)]; };
    float quietest = at(silence.first);
    for (std::int64_t i = silence.first; i < silence.end; ++i) {
        quietest = std::min(quietest, at(i));
    }
    const std::int64_t middle = (silence.first + silence.end) / 2;
    std::int64_t best = silence.first;
    for (std::int64_t i = silence.first; i < silence.end; ++i) {
        // A frame counts as quiet when it is within 3 dB of the quietest. Only a strictly closer
        // frame replaces best, so of two at one distance the earlier wins. Example: silence [10,
        // 20) aims at 15.
        if (at(i) <= quietest + 3 && std::llabs(i - middle) < std::llabs(best - middle)) {
            best = i;
        }
    }
    return best;
}

namespace {

// Frames [first, end) of the output, 0-based, before they become sections.
using Stretches = std::vector<FrameStretch>;

// Joins each section shorter than minFrames to its shorter neighbour, the shortest first.
void mergeShort(Stretches& parts, std::int64_t minFrames) {
    while (parts.size() > 1) {
        const auto shortest = std::min_element(
            parts.begin(), parts.end(),
            [](const auto& a, const auto& b) { return a.end - a.first < b.end - b.first; });
        if (shortest->end - shortest->first >= minFrames) {
            return;
        }
        // The first and last parts have one neighbour. Otherwise the shorter neighbour is taken,
        // and a tie goes to the right.
        auto other = shortest == parts.begin() ? shortest + 1
                     : shortest + 1 == parts.end()
                         ? shortest - 1
                         : ((shortest - 1)->end - (shortest - 1)->first <
                                    (shortest + 1)->end - (shortest + 1)->first
                                ? shortest - 1
                                : shortest + 1);
        // The earlier part takes the later one's end. Any trimmed gap between them thus rejoins
        // the merged section.
        const auto [keep, drop] = std::minmax(shortest, other);
        keep->end = drop->end;
        parts.erase(drop);
    }
}

}  // namespace

std::vector<Section> sectionsBetweenSilences(const std::vector<float>& frameDb,
                                             const SilenceSettings& settings, double frameSeconds,
                                             std::int64_t frames) {
    const auto framesOf = [frameSeconds](double seconds) {
        return frameSeconds > 0 ? std::llround(seconds / frameSeconds) : 0;
    };
    std::vector<float> levels(
        frameDb.begin(), frameDb.begin() + std::min<std::int64_t>(
                                               frames, static_cast<std::int64_t>(frameDb.size())));
    const std::int64_t margin = framesOf(kSilenceMargin);
    Stretches parts{{0, frames}};
    for (const FrameStretch& s :
         findSilences(levels, settings.thresholdDb, framesOf(settings.minSilence))) {
        FrameStretch& last = parts.back();
        if (!settings.trimSilence) {
            // Without trimming, only silences inside the file cause a cut; one touching either end
            // is left in the music.
            if (s.first > 0 && s.end < frames) {
                const std::int64_t cut = cutInSilence(levels, s);
                last.end = cut;
                parts.push_back({cut, frames});
            }
            continue;
        }
        // Trimmed: the music before the silence ends a margin into it, the next begins a
        // margin before its end; silence at either end of the file goes too.
        const std::int64_t end = std::min(s.first + margin, s.end);
        // next is never before end, so a silence shorter than two margins leaves no gap. Example
        // with margin 10: [100, 150) gives end 110 and next 140, and [100, 115) gives 110 and 110.
        const std::int64_t next = std::max(s.end - margin, end);
        if (s.first == 0 && s.end >= frames) {
            return {};  // nothing but silence
        }
        if (s.first == 0) {
            last.first = next;
        } else if (s.end >= frames) {
            last.end = end;
        } else {
            last.end = end;
            parts.push_back({next, frames});
        }
    }
    // Trimming can leave a part with no frames; it is dropped before merging so it cannot count as
    // the shortest.
    std::erase_if(parts, [](const FrameStretch& p) { return p.end <= p.first; });
    mergeShort(parts, framesOf(settings.minTrack));
    std::vector<Section> sections;
    for (const FrameStretch& p : parts) {
        // The 0-based exclusive end equals the 1-based inclusive last. Example: [0, 110) becomes
        // frames 1-110.
        sections.push_back({.first = p.first + 1, .last = p.end >= frames ? kLastFrame : p.end});
    }
    return sections;
}

}  // namespace tarvolin::edit
