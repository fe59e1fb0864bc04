#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "edit/job.h"

// The cut points of the window's tools, in frames of the open file, for the overview to draw and
// to move; and what moving one of them does to its tool's fields.
namespace tarvolin::ui {

// Frames [first, end) of the open file, counted from 0.
struct FrameSpan {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

enum class MarkRole { trimStart, trimEnd, sectionStart, previewEnd };

// One cut point: before frame `frame` (0 .. frames). number: for a section start, the section
// that starts there (2, 3, ...); else 0.
struct CutMark {
    MarkRole role = MarkRole::trimStart;
    std::int64_t frame = 0;
    std::int64_t number = 0;
};

// What a tool's fields cut: fixed marks, or (Split) a section start every `every` frames; the
// frames the output keeps; whether the user may move the marks.
struct CutMarks {
    std::vector<CutMark> marks{};
    std::int64_t every = 0;  // Split: sections of this many frames; 0 for the other tools
    FrameSpan kept{};
    std::vector<FrameSpan> gaps{};  // frames within kept that the output leaves out
    bool movable = true;

    // The marks between two frames, sections included: what a view of that span draws.
    std::vector<CutMark> between(std::int64_t first, std::int64_t last) const;
    // The mark `like` stands for now (the same role and section), if there still is one.
    std::optional<CutMark> find(const CutMark& like) const;
    // The first mark of the tool.
    std::optional<CutMark> first() const;
    // The mark nearest frame, within reach frames; none when there is none so near.
    std::optional<CutMark> nearest(std::int64_t frame, std::int64_t reach) const;
};

// The marks of each tool, from its fields' texts, on a file of `frames` frames. A tool whose
// fields cut nothing has no marks (and keeps the whole file).
CutMarks trimMarks(std::string_view startMsText, std::string_view endMsText, std::int64_t frames);
CutMarks splitMarks(std::string_view msText, std::int64_t frames, bool automatic);
CutMarks previewMarks(std::string_view msText, std::int64_t frames);

// The cut points of sections of a file of `frames` frames (1-based frames, last may be
// edit::kLastFrame): where each but the first begins, numbered from 2; the frames no section
// holds are left out. Not movable.
CutMarks sectionMarks(const std::vector<edit::Section>& sections, std::int64_t frames);

// The frames the field of mark's tool gets when mark is moved to frame `to`, kept within what
// the tool can save (a trim leaves one frame at least, a section has one frame at least):
// the trimmed frames, the section's length, or the preview's length.
std::int64_t fieldFramesFor(const CutMarks& marks, const CutMark& mark, std::int64_t to,
                            std::int64_t frames);

// What to play to hear mark as the output will sound: the kept frames within `reach` frames on
// either side of it.
FrameSpan aroundCut(const CutMarks& marks, const CutMark& mark, std::int64_t reach);

}  // namespace tarvolin::ui
