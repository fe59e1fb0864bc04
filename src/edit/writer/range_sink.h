#pragma once

#include <cstdint>
#include <vector>

#include "core/frame_analysis.h"
#include "edit/writer/files.h"
#include "edit/writer/writer_parts.h"

namespace tarvolin::edit::detail {

// Writes the ranges of one input from the windows its walk reads. A byte belongs to the range
// of the last frame that starts at or before it; the reader hands a byte over only once the walk
// has gone past it, so it can be written at once. What the walk jumped over (further than a
// window ahead) comes from the file.
class RangeSink final : public core::FrameSink {
public:
    RangeSink(Writer& writer, const FramePositions& frames, std::vector<Slot>& slots);

    void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) override;
    std::int64_t frame(std::int64_t k, std::int64_t pos) override;
    // The walk has found every frame: the ranges still open end now.
    void finish();

private:
    void advance(std::int64_t upTo, std::int64_t pos, const std::uint8_t* bytes);
    void write(Slot& s, std::int64_t stop, std::int64_t pos, const std::uint8_t* bytes);

    Writer& writer_;
    const FramePositions& frames_;
    const core::Mp3FileRecord& record_;
    const InputFile file_;  // opening it checks that the file is the one of the record
    std::vector<Slot>& slots_;
    std::size_t cur_ = 0;
    std::int64_t next_;
};

}  // namespace tarvolin::edit::detail
