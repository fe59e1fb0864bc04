#include "edit/writer/frame_range_writer.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/frame_analysis.h"
#include "core/xing.h"
#include "edit/writer/copy_range.h"
#include "edit/writer/range_sink.h"
#include "edit/writer/temp_names.h"
#include "edit/writer/writer_parts.h"

namespace tarvolin::edit {

namespace detail {

// Frame count, byte count and table of the Xing frame, from the positions of the frames the
// output holds.
void fillXing(OutputFile& file, const Output& out, core::Progress& progress) {
    const auto& placed = out.placed;
    const auto frameAt = [&](std::int64_t k) {
        const auto it = std::prev(std::upper_bound(
            placed.begin(), placed.end(), k - 1,
            [](std::int64_t before, const Placed& p) { return before < p.framesBefore; }));
        return (*it->frames)[it->first + (k - 1 - it->framesBefore)] + it->shift;
    };
    core::completeXingFrame(file.fd(), file.target(), out.frameCountPosition, out.frames, frameAt,
                            progress, out.frontBytes);
}

OutputFile* Writer::begin(Output& out) {
    if (out.file || out.skipped) {
        return out.file ? &*out.file : nullptr;
    }
    const OutputLayout& layout = *out.layout;
    if (options_.skipExisting && pathExists(layout.target)) {
        out.skipped = true;
        result_.skipped.push_back({layout.target, std::string(kNameTaken)});
        return nullptr;
    }
    OutputFile& file = out.file.emplace(layout.target);
    if (layout.front) {
        // Made only now, so that a run of many outputs holds one rendered tag at a time.
        const std::vector<std::uint8_t> front = layout.front();
        file.write(front.data(), front.size());
        out.frontBytes = file.size();
    }
    if (layout.xingFrom != nullptr) {
        const core::XingFrame xing = core::buildXingFrame(*layout.xingFrom);
        if (!xing.bytes.empty()) {
            out.frameCountPosition = file.size() + xing.frameCountPosition;
            file.write(xing.bytes.data(), xing.bytes.size());
        }
    }
    return &file;
}

void Writer::rangeDone(Slot& slot) {
    Output& out = *slot.out;
    if (slot.begun && !slot.none && out.file) {
        const FramePositions& frames = *inputs_[slot.range->input].frames;
        out.placed.push_back({&frames, slot.range->first, out.frames, slot.shift});
        out.frames += slot.lastFrame - slot.range->first + 1;
    }
    if (--out.rangesLeft == 0) {
        finish(out);
    }
}

// An output is whole with its last range: its Xing fields and tag go in and its file is
// closed, so that only the outputs being written hold a descriptor.
void Writer::finish(Output& out) {
    if (!out.file) {
        return;
    }
    if (out.frames == 0) {
        out.file.reset();  // no audio is no file
        return;
    }
    if (out.frameCountPosition > 0) {
        fillXing(*out.file, out, progress_);
    }
    if (const auto& tag = out.layout->tag) {
        out.file->write(tag->data(), tag->size());
    }
    out.file->finish();
}

// The ranges of one input in the order of their frames.
std::vector<Slot> Writer::slotsOf(std::size_t input) {
    std::vector<Slot> slots;
    for (Output& out : outputs_) {
        for (const FrameRange& r : out.layout->ranges) {
            if (r.input == input) {
                slots.push_back({.range = &r, .out = &out});
            }
        }
    }
    std::stable_sort(slots.begin(), slots.end(),
                     [](const Slot& a, const Slot& b) { return a.range->first < b.range->first; });
    // One pass hands each byte to one range: ranges of one input may not overlap.
    for (std::size_t i = 1; i < slots.size(); ++i) {
        const FrameRange& before = *slots[i - 1].range;
        if (before.dropAtEnd != 0 || before.last >= slots[i].range->first) {
            throw std::logic_error("overlapping frame ranges of one input");
        }
    }
    return slots;
}

void Writer::copyKnown(std::size_t input, std::vector<Slot>& slots) {
    const FramePositions& frames = *inputs_[input].frames;
    const InputFile file(frames.record);  // checks that it is still the file walked
    const std::int64_t n = frames.count();
    CopyMeter meter;
    meter.total = std::max<std::int64_t>(frames.record.audioEnd - frames.record.audioStart + 1, 0);
    for (Slot& s : slots) {
        s.lastFrame = s.range->lastOf(n);
        s.none = s.range->first > s.lastFrame || s.range->first > n;
        if (!s.none) {
            s.start = frames.rangeStart(s.range->first);
            const std::int64_t length = frames.rangeEnd(s.lastFrame) - s.start;
            saySaving();
            if (OutputFile* out = begin(*s.out)) {
                s.begun = true;
                s.shift = out->size() + 1 - s.start;
                CopyRange(file, s.start, length, *out, progress_, meter);
            }
        }
        rangeDone(s);
    }
}

// Whether writing the slots needs to know where frames are: a cut inside the audio, or a Xing
// frame to fill. A join of files of one bit rate copies their audio regions as they are.
bool needsPositions(const std::vector<Slot>& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const Slot& s) {
        const FrameRange& r = *s.range;
        return r.first != 1 || r.last != kLastFrame || r.dropAtEnd != 0 ||
               s.out->layout->xingFrom != nullptr;
    });
}

void Writer::copyWhole(std::size_t input, std::vector<Slot>& slots) {
    const core::Mp3FileRecord& record = inputs_[input].record;
    const InputFile file(record);  // checks that it is still the file scanned
    const std::int64_t length = std::max<std::int64_t>(record.audioEnd - record.audioStart + 1, 0);
    CopyMeter meter{.total = length * static_cast<std::int64_t>(slots.size())};
    for (Slot& s : slots) {
        s.none = length == 0;
        if (!s.none) {
            saySaving();
            if (OutputFile* out = begin(*s.out)) {
                CopyRange(file, record.audioStart, length, *out, progress_, meter);
                // Not walked: nothing asks where its frames are, only that there are some.
                s.out->frames += std::max<std::int64_t>(record.frameCount, 1);
            }
        }
        rangeDone(s);
    }
}

void Writer::walk(std::size_t input, std::vector<Slot>& slots) {
    // A run of many inputs keeps fewer positions of each until its outputs are whole.
    const std::size_t kept =
        std::max<std::size_t>(core::kMaxKeptFramePositions / inputs_.size(), 64);
    auto frames = std::make_shared<FramePositions>(
        FramePositions{.record = inputs_[input].record, .index = core::FrameIndex(kept)});
    inputs_[input].frames = frames;
    RangeSink sink(*this, *frames, slots);
    walkInto(*frames, options_.walkUpTo, progress_, &sink);
    sink.finish();
}

std::vector<OutputFile> Writer::run() {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        std::vector<Slot> slots = slotsOf(i);
        if (slots.empty()) {
            continue;
        }
        if (inputs_[i].frames) {
            copyKnown(i, slots);
        } else if (options_.walkEveryInput || needsPositions(slots)) {
            walk(i, slots);
        } else {
            copyWhole(i, slots);
        }
    }
    std::vector<OutputFile> written;
    for (Output& out : outputs_) {
        if (out.file) {
            written.push_back(std::move(*out.file));
        } else if (!out.skipped) {
            result_.skipped.push_back({out.layout->target, std::string(kEmptySection)});
        }
    }
    return written;
}

}  // namespace detail

std::vector<OutputFile> writeOutputs(std::vector<RunInput>& inputs,
                                     const std::vector<OutputLayout>& layouts,
                                     const WriteOptions& options, core::Progress& progress,
                                     RunResult& result) {
    std::set<std::filesystem::path> dirs;
    for (const OutputLayout& layout : layouts) {
        dirs.insert(layout.target.parent_path());
    }
    for (const auto& dir : dirs) {
        removeStaleTemporaries(dir);
    }
    return detail::Writer(inputs, layouts, options, progress, result).run();
}

}  // namespace tarvolin::edit
