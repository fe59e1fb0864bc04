#include "edit/writer/frame_range_writer.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/frame_analysis.h"
#include "core/xing.h"
#include "edit/writer/copy_range.h"

namespace tarvolin::edit {

namespace {

// Where a range's frames landed in its output, for the Xing fields.
struct Placed {
    const FramePositions* frames = nullptr;  // of its input
    std::int64_t first = 0;                  // its first frame in the input
    std::int64_t framesBefore = 0;           // frames of the output in front of it
    std::int64_t shift = 0;                  // output position minus input position
};

struct Output {
    const OutputLayout* layout = nullptr;
    std::size_t rangesLeft = 0;
    std::optional<OutputFile> file{};
    bool skipped = false;  // its name was taken
    std::int64_t frameCountPosition = 0;
    std::vector<Placed> placed{};
    std::int64_t frames = 0;
};

// A range of the input being written, as the walk comes to know it.
struct Slot {
    const FrameRange* range = nullptr;
    Output* out = nullptr;
    std::int64_t start = 0;      // input position of its first byte; 0 while unknown
    std::int64_t end = 0;        // one past its last byte; 0 while unknown
    std::int64_t lastFrame = 0;  // once end is known
    std::int64_t shift = 0;      // once begun
    bool begun = false;
    bool none = false;  // holds no frame
};

class Writer {
public:
    Writer(std::vector<RunInput>& inputs, const std::vector<OutputLayout>& layouts,
           const WriteOptions& options, core::Progress& progress, RunResult& result)
        : inputs_(inputs), options_(options), progress_(progress), result_(result) {
        outputs_.reserve(layouts.size());
        for (const OutputLayout& layout : layouts) {
            outputs_.push_back({.layout = &layout, .rangesLeft = layout.ranges.size()});
        }
    }

    std::vector<OutputFile> run();

    // The output's file, begun at its first byte; none when its name was taken.
    OutputFile* begin(Output& out);
    // "Saving..." as a range begins to be written.
    void saySaving() {
        if (options_.saySaving) {
            progress_.status(std::string(kSavingStatus));
        }
    }
    void rangeDone(Slot& slot);
    core::Progress& progress() { return progress_; }

private:
    std::vector<Slot> slotsOf(std::size_t input);
    void copyKnown(std::size_t input, std::vector<Slot>& slots);
    void copyWhole(std::size_t input, std::vector<Slot>& slots);
    void walk(std::size_t input, std::vector<Slot>& slots);
    void finish(Output& out);

    std::vector<RunInput>& inputs_;
    const WriteOptions& options_;
    core::Progress& progress_;
    RunResult& result_;
    std::vector<Output> outputs_;
};

// Writes the ranges of one input from the windows its walk reads. A byte belongs to the range
// of the last frame that starts at or before it, so bytes are written once the walk has found
// the frame after them; what the walk jumped over comes from the file.
class RangeSink final : public core::FrameSink {
public:
    RangeSink(Writer& writer, const FramePositions& frames, std::vector<Slot>& slots)
        : writer_(writer),
          frames_(frames),
          record_(frames.record),
          file_(record_),
          slots_(slots),
          next_(record_.audioStart) {
        for (Slot& s : slots_) {
            if (s.range->first == 1) {
                s.start = record_.audioStart;
            }
        }
    }

    void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) override {
        if (writer_.progress().cancelled()) {
            throw core::Cancelled();
        }
        const std::int64_t decided =
            frames_.count() > 0 ? frames_.index.last() + 1 : record_.audioStart;
        advance(std::min({pos + static_cast<std::int64_t>(n), record_.audioEnd + 1, decided}), pos,
                bytes);
    }

    void frame(std::int64_t k, std::int64_t pos) override {
        for (std::size_t i = cur_; i < slots_.size() && slots_[i].range->first <= k; ++i) {
            Slot& s = slots_[i];
            if (s.start == 0 && s.range->first == k) {
                s.start = pos;
            }
            const FrameRange& r = *s.range;
            if (s.end == 0 && r.dropAtEnd == 0 && r.last != kLastFrame && r.last + 1 == k) {
                s.end = pos;
                s.lastFrame = r.last;
            }
        }
    }

    // The walk has found every frame: the ranges still open end now.
    void finish() {
        const std::int64_t n = frames_.count();
        for (std::size_t i = cur_; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (s.end != 0) {
                continue;
            }
            s.lastFrame = s.range->lastOf(n);
            s.none = s.start == 0 || s.lastFrame < s.range->first;
            s.end = s.none ? s.start : frames_.rangeEnd(s.lastFrame);
        }
        if (cur_ < slots_.size() && slots_[cur_].begun && next_ > slots_[cur_].end) {
            // A range that ends some frames before the last was written on to the end.
            Slot& s = slots_[cur_];
            if (OutputFile* out = writer_.begin(*s.out)) {
                out->truncate(out->size() - (next_ - s.end));
            }
            next_ = s.end;
        }
        advance(record_.audioEnd + 1, record_.audioEnd + 1, nullptr);
        for (; cur_ < slots_.size(); ++cur_) {
            writer_.rangeDone(slots_[cur_]);
        }
    }

private:
    void advance(std::int64_t upTo, std::int64_t pos, const std::uint8_t* bytes) {
        while (next_ < upTo && cur_ < slots_.size()) {
            Slot& s = slots_[cur_];
            if (s.none) {
                writer_.rangeDone(s);
                ++cur_;
                continue;
            }
            if (s.start == 0) {
                next_ = upTo;  // its first frame lies further on: nothing before it is kept
                return;
            }
            if (next_ < s.start) {
                next_ = std::min(upTo, s.start);
                continue;
            }
            const std::int64_t stop = s.end != 0 ? std::min(upTo, s.end) : upTo;
            write(s, stop, pos, bytes);
            if (s.end != 0 && next_ == s.end) {
                writer_.rangeDone(s);
                ++cur_;
                if (writer_.progress().cancelled()) {
                    throw core::Cancelled();  // between two sections
                }
            }
        }
        next_ = std::max(next_, upTo);
    }

    // Bytes [next_, stop) to the slot's output: those from pos on are at bytes, those before
    // come from the file.
    void write(Slot& s, std::int64_t stop, std::int64_t pos, const std::uint8_t* bytes) {
        if (!s.begun) {
            writer_.saySaving();
        }
        OutputFile* out = writer_.begin(*s.out);
        if (!s.begun) {
            s.begun = true;
            s.shift = (out != nullptr ? out->size() + 1 : 0) - s.start;
        }
        if (out != nullptr) {
            const std::int64_t fromFile = std::min(stop, pos);
            if (fromFile > next_) {
                core::NoProgress quiet;
                CopyMeter meter;
                CopyRange(file_, next_, fromFile - next_, *out, quiet, meter);
            }
            const std::int64_t from = std::max(next_, pos);
            if (stop > from) {
                out->write(bytes + (from - pos), static_cast<std::size_t>(stop - from));
            }
        }
        next_ = stop;
    }

    Writer& writer_;
    const FramePositions& frames_;
    const core::Mp3FileRecord& record_;
    const InputFile file_;  // opening it checks that the file is the one of the record
    std::vector<Slot>& slots_;
    std::size_t cur_ = 0;
    std::int64_t next_;
};

// Frame count, byte count and table of the Xing frame, from the positions of the frames the
// output holds.
void fillXing(const OutputFile& file, const Output& out, core::Progress& progress) {
    const auto& placed = out.placed;
    const auto frameAt = [&](std::int64_t k) {
        const auto it = std::prev(std::upper_bound(
            placed.begin(), placed.end(), k - 1,
            [](std::int64_t before, const Placed& p) { return before < p.framesBefore; }));
        return (*it->frames)[it->first + (k - 1 - it->framesBefore)] + it->shift;
    };
    core::completeXingFrame(file.fd(), file.target(), out.frameCountPosition, out.frames, frameAt,
                            progress);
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
    file.write(layout.front.data(), layout.front.size());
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
    const core::FrameWalk found =
        core::walkFrames(frames->record, frames->index, progress_, kLastFrame, &sink);
    frames->walkedWhole = true;
    frames->mixedBitRates = found.mixedBitRates;
    frames->record = analysedRecord(frames->record, found.frames, found.mixedBitRates);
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

}  // namespace

std::vector<OutputFile> writeOutputs(std::vector<RunInput>& inputs,
                                     const std::vector<OutputLayout>& layouts,
                                     const WriteOptions& options, core::Progress& progress,
                                     RunResult& result) {
    return Writer(inputs, layouts, options, progress, result).run();
}

}  // namespace tarvolin::edit
