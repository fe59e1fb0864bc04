#pragma once

// The writer's own pieces, shared by frame_range_writer.cpp (the writer) and range_sink.cpp (the
// walk's sink): not for the tools, which see frame_range_writer.h only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/progress.h"
#include "edit/job.h"
#include "edit/writer/files.h"
#include "edit/writer/frame_positions.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit::detail {

// Where a range's frames landed in its output, for the Xing fields.
struct Placed {
    const FramePositions* frames = nullptr;  // of its input
    std::int64_t first = 0;                  // its first frame in the input
    std::int64_t framesBefore = 0;           // frames of the output in front of it
    std::int64_t shift = 0;                  // output position minus input position
};

// An output of the run as it is written: begun at its first byte, whole with its last range.
struct Output {
    const OutputLayout* layout = nullptr;
    std::size_t rangesLeft = 0;
    std::optional<OutputFile> file{};
    bool skipped = false;         // its name was taken
    std::int64_t frontBytes = 0;  // the bytes in front of its audio (an ID3v2 tag)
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

// writeOutputs: goes through the run's inputs in order, each copied from its positions or
// walked once with a RangeSink, and finishes every output with its last range.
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

}  // namespace tarvolin::edit::detail
