#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/byte_reader.h"

namespace tarvolin::core {

// An index keeps at most this many frame positions in memory, whatever the length of the file.
inline constexpr std::size_t kMaxKeptFramePositions = 1 << 18;

// Positions of the frames found by a walk, frame 1 first, held sparsely so that memory does
// not grow with the file: the position of every stride-th frame (frames 1, 1 + stride, ...),
// the stride doubling whenever maxKept positions are held. Any other frame is found again by
// stepping on from the nearest one kept, through a reader of the same file.
class FrameIndex {
public:
    explicit FrameIndex(std::size_t maxKept = kMaxKeptFramePositions);

    std::int64_t count() const { return count_; }
    // Position of frame count(); 0 while there is none.
    std::int64_t last() const { return last_; }
    std::int64_t stride() const { return stride_; }

    // The next frame, which starts at pos.
    void add(std::int64_t pos) {
        if (--untilKept_ == 0) {
            if (!kept_.empty() && kept_.size() < maxKept_) {
                kept_.push_back(pos);  // room was taken at the first
                untilKept_ = stride_;
            } else {
                keep(pos);
            }
        }
        ++count_;
        last_ = pos;
    }
    void clear();

    // Position of frame k when it is held (a kept one or the last), without reading.
    std::optional<std::int64_t> held(std::int64_t k) const;
    // Position of frame k, 1 <= k <= count(). Reads through reader only for a frame that is
    // not held; throws IoError when the frames are not there any more (the file changed).
    std::int64_t at(std::int64_t k, ByteReader& reader) const;

private:
    void keep(std::int64_t pos);

    std::size_t maxKept_;
    std::vector<std::int64_t> kept_;
    std::int64_t stride_ = 1;
    std::int64_t count_ = 0;
    std::int64_t last_ = 0;
    std::int64_t untilKept_ = 1;  // frames to add until the next one kept, this one counted
};

// Positions of frames 1..index.count() in order, found in one pass through reader: for checks
// of a whole walk. Throws IoError as FrameIndex::at does.
std::vector<std::int64_t> listPositions(const FrameIndex& index, ByteReader& reader);

}  // namespace tarvolin::core
