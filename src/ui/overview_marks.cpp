/*
 * Works out the cut marks the overview draws for each tool from the tool's millisecond texts and
 * the frame count, and maps a dragged mark back to the value its field holds. CutMarks keeps
 * explicit marks and, for fixed-length splits, an interval every. The marks for that interval are
 * made on request by between and find rather than stored, so a short interval on a long file fills
 * no vector. kept is the span that gets written, and gaps lie between sections.
 */
#include "ui/overview_marks.h"

#include <algorithm>
#include <cmath>

#include "edit/lengths.h"

namespace tarvolin::ui {
namespace {

// The text is read as milliseconds and then converted to frames.
std::int64_t framesOf(std::string_view msText) {
    return edit::msToFrames(edit::readMilliseconds(msText));
}

}  // namespace

// Each explicit mark inside [first, last] comes first, then the interval marks; section k+1 starts
// at k × every. With every 100, first 250, last 520 and kept.end 500, k starts at 2, 200 is
// skipped, and 300 and 400 are added as numbers 4 and 5. 500 is not before kept.end.
std::vector<CutMark> CutMarks::between(std::int64_t first, std::int64_t last) const {
    std::vector<CutMark> inView;
    for (const CutMark& mark : marks) {
        if (mark.frame >= first && mark.frame <= last) {
            inView.push_back(mark);
        }
    }
    if (every > 0) {
        // k is at least 1, so frame 0, where no cut lies, is never marked.
        for (std::int64_t k = std::max<std::int64_t>(1, first / every); k * every <= last; ++k) {
            if (k * every >= first && k * every < kept.end) {
                inView.push_back({MarkRole::sectionStart, k * every, k + 1});
            }
        }
    }
    return inView;
}

std::optional<CutMark> CutMarks::find(const CutMark& like) const {
    if (like.role == MarkRole::sectionStart && every > 0) {
        // Section n starts at (n − 1) × every. Number 1 is the start of the file, not a cut.
        const std::int64_t frame = (like.number - 1) * every;
        if (like.number >= 2 && frame < kept.end) {
            return CutMark{MarkRole::sectionStart, frame, like.number};
        }
        return std::nullopt;
    }
    const auto it = std::find_if(marks.begin(), marks.end(), [&like](const CutMark& mark) {
        return mark.role == like.role && mark.number == like.number;
    });
    return it != marks.end() ? std::optional(*it) : std::nullopt;
}

std::optional<CutMark> CutMarks::first() const {
    if (!marks.empty()) {
        return marks.front();
    }
    // With no explicit marks, the first cut is section 2 at frame every, if that lies before
    // kept.end.
    return find({MarkRole::sectionStart, 0, 2});
}

std::optional<CutMark> CutMarks::nearest(std::int64_t frame, std::int64_t reach) const {
    std::optional<CutMark> best;
    for (const CutMark& mark : between(frame - reach, frame + reach)) {
        // The strict < keeps the first of two equally near marks, and explicit marks are listed
        // before interval marks.
        if (!best || std::llabs(mark.frame - frame) < std::llabs(best->frame - frame)) {
            best = mark;
        }
    }
    return best;
}

CutMarks trimMarks(std::string_view startMsText, std::string_view endMsText, std::int64_t frames) {
    // The start is clamped to the file, and the end field counts back from the end. With 1000
    // frames, a start of 100 and an end of 50, the marks are 100 and 950. An end of 950 would give
    // max(100, 50) = 100, an empty kept span.
    const std::int64_t start = std::min(framesOf(startMsText), frames);
    const std::int64_t end = std::max(start, frames - framesOf(endMsText));
    return {.marks = {{MarkRole::trimStart, start, 0}, {MarkRole::trimEnd, end, 0}},
            .kept = {start, end}};
}

CutMarks splitMarks(std::string_view msText, std::int64_t frames, bool automatic) {
    // A negative reading gives 0, which means no interval marks. In automatic mode the marks
    // cannot be dragged.
    return {.every = std::max<std::int64_t>(0, framesOf(msText)),
            .kept = {0, frames},
            .movable = !automatic};
}

CutMarks previewMarks(std::string_view msText, std::int64_t frames) {
    const std::int64_t end = std::clamp<std::int64_t>(framesOf(msText), 0, frames);
    return {.marks = {{MarkRole::previewEnd, end, 0}}, .kept = {0, end}};
}

CutMarks sectionMarks(const std::vector<edit::Section>& sections, std::int64_t frames) {
    CutMarks marks{.movable = false};
    if (sections.empty()) {
        return marks;
    }
    // Sections count frames from 1, hence first − 1. Each last is clipped to the file.
    const auto endOf = [frames](const edit::Section& s) { return std::min(s.last, frames); };
    marks.kept = {sections.front().first - 1, endOf(sections.back())};
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const std::int64_t gapStart = endOf(sections[i - 1]);
        const std::int64_t start = sections[i].first - 1;
        // A gap is recorded only when the next section starts after the previous one ends.
        if (start > gapStart) {
            marks.gaps.push_back({gapStart, start});
        }
        // Mark i+1 starts section i+1, the same numbering find and between use.
        marks.marks.push_back({MarkRole::sectionStart, start, static_cast<std::int64_t>(i) + 1});
    }
    return marks;
}

std::int64_t fieldFramesFor(const CutMarks& marks, const CutMark& mark, std::int64_t to,
                            std::int64_t frames) {
    to = std::clamp<std::int64_t>(to, 0, frames);
    switch (mark.role) {
        case MarkRole::trimStart:
            // The trim start stays at least one frame before the kept end.
            return std::clamp<std::int64_t>(to, 0, std::max<std::int64_t>(0, marks.kept.end - 1));
        case MarkRole::trimEnd:
            // The trim end field holds frames counted from the end. With 1000 frames, a drop at
            // 900 gives 100, limited so at least one frame is kept after kept.first.
            return std::clamp<std::int64_t>(
                frames - to, 0, std::max<std::int64_t>(0, frames - marks.kept.first - 1));
        case MarkRole::sectionStart: {
            // Mark n sits at (n − 1) × every, so the new interval is to / (n − 1). Mark 3 dropped
            // at 450 gives 225, and the result is never below 1.
            const double k = static_cast<double>(mark.number - 1);
            return std::max<std::int64_t>(1, std::llround(static_cast<double>(to) / k));
        }
        case MarkRole::previewEnd:
            // The preview keeps between 1 and frames − 1 frames.
            return std::clamp<std::int64_t>(to, 1, std::max<std::int64_t>(1, frames - 1));
    }
    return 0;
}

// When the mark lies outside kept, the span can come out empty or reversed; playAroundCut checks
// for that.
FrameSpan aroundCut(const CutMarks& marks, const CutMark& mark, std::int64_t reach) {
    return {std::max(marks.kept.first, mark.frame - reach),
            std::min(marks.kept.end, mark.frame + reach)};
}

}  // namespace tarvolin::ui
