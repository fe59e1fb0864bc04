#include "core/frame_index.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/frame_analysis.h"
#include "core/frame_header.h"
#include "core/progress.h"

namespace tarvolin::core {

namespace {

// The frame after the one at pos, as the walk that found them stepped. The analysis takes a
// header whose last bytes lie past the end of the file (they read as 0), so this does too.
std::int64_t followingFrame(ByteReader& reader, std::int64_t pos) {
    const std::uint8_t* b = reader.bytesAt(pos, 4);
    if (isValidHeader(b)) {
        const std::int64_t next =
            findFrame(reader, pos + frameLength(decodeHeader(b)), reader.size());
        if (next <= reader.size()) {
            return next;
        }
    }
    throwIoError("read", reader.path(), "it changed while it was read");
}

}  // namespace

FrameIndex::FrameIndex(std::size_t maxKept) : maxKept_(std::max<std::size_t>(maxKept, 2)) {}

// Frame count_ + 1, one of every stride-th. The room for every position the index may keep is
// taken at the first one, so that a long walk never copies the positions to a larger vector.
void FrameIndex::keep(std::int64_t pos) {
    if (kept_.capacity() == 0) {
        kept_.reserve(maxKept_);
    }
    if (kept_.size() == maxKept_) {
        for (std::size_t i = 0; 2 * i < kept_.size(); ++i) {
            kept_[i] = kept_[2 * i];
        }
        kept_.resize((kept_.size() + 1) / 2);
        stride_ *= 2;
    }
    // The stride is a power of two; count_ is a multiple of the old one.
    const std::int64_t past = count_ & (stride_ - 1);
    if (past == 0) {
        kept_.push_back(pos);
    }
    untilKept_ = stride_ - past;
}

void FrameIndex::clear() {
    kept_.clear();
    stride_ = 1;
    untilKept_ = 1;
    count_ = 0;
    last_ = 0;
}

std::optional<std::int64_t> FrameIndex::held(std::int64_t k) const {
    if (k == count_ && k > 0) {
        return last_;
    }
    if (k < 1 || k > count_ || (k - 1) % stride_ != 0) {
        return std::nullopt;
    }
    return kept_[static_cast<std::size_t>((k - 1) / stride_)];
}

std::int64_t FrameIndex::at(std::int64_t k, ByteReader& reader) const {
    if (k < 1 || k > count_) {
        throw std::out_of_range("no frame " + std::to_string(k) + " in the index");
    }
    if (const auto pos = held(k)) {
        return *pos;
    }
    const std::int64_t i = (k - 1) / stride_;
    std::int64_t pos = kept_[static_cast<std::size_t>(i)];
    for (std::int64_t step = i * stride_ + 1; step < k; ++step) {
        pos = followingFrame(reader, pos);
    }
    return pos;
}

std::vector<std::int64_t> listPositions(const FrameIndex& index, ByteReader& reader) {
    std::vector<std::int64_t> positions;
    if (index.count() == 0) {
        return positions;
    }
    positions.reserve(static_cast<std::size_t>(index.count()));
    positions.push_back(index.at(1, reader));
    while (static_cast<std::int64_t>(positions.size()) < index.count()) {
        positions.push_back(followingFrame(reader, positions.back()));
    }
    return positions;
}

}  // namespace tarvolin::core
