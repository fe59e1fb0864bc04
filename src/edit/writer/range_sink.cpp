#include "edit/writer/range_sink.h"

#include <algorithm>

#include "edit/writer/copy_range.h"

namespace tarvolin::edit::detail {

RangeSink::RangeSink(Writer& writer, const FramePositions& frames, std::vector<Slot>& slots)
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

void RangeSink::take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) {
    if (writer_.progress().cancelled()) {
        throw core::Cancelled();
    }
    // The reader hands over only bytes the walk has gone past, so each belongs to the range of
    // a frame already found; before the first one nothing is known to be kept.
    const std::int64_t end = pos + static_cast<std::int64_t>(n);
    const std::int64_t decided = frames_.count() > 0 ? end : record_.audioStart;
    advance(std::min(decided, record_.audioEnd + 1), pos, bytes);
}

// Frame k is where a range begins or where one ends (at the frame after its last): the next
// such frame is the one to hear of. The slots are in the order of their frames.
std::int64_t RangeSink::frame(std::int64_t k, std::int64_t pos) {
    std::int64_t next = core::kNoFrameWanted;
    for (std::size_t i = cur_; i < slots_.size() && slots_[i].range->first <= next; ++i) {
        Slot& s = slots_[i];
        const FrameRange& r = *s.range;
        if (s.start == 0) {
            if (r.first == k) {
                s.start = pos;
            } else if (r.first > k) {
                next = std::min(next, r.first);
            }
        }
        if (s.end == 0 && r.dropAtEnd == 0 && r.last != kLastFrame) {
            if (r.last + 1 == k) {
                s.end = pos;
                s.lastFrame = r.last;
            } else if (r.last + 1 > k) {
                next = std::min(next, r.last + 1);
            }
        }
    }
    return next;
}

// The walk has found every frame: the ranges still open end now.
void RangeSink::finish() {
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

void RangeSink::advance(std::int64_t upTo, std::int64_t pos, const std::uint8_t* bytes) {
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
void RangeSink::write(Slot& s, std::int64_t stop, std::int64_t pos, const std::uint8_t* bytes) {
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

}  // namespace tarvolin::edit::detail
