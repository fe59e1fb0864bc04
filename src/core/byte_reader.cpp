#include "core/byte_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/file_io.h"
#include "core/progress.h"

namespace tarvolin::core {

static_assert(sizeof(off_t) >= 8, "files over 4 GiB need 64-bit file offsets");

ByteReader::ByteReader(const std::filesystem::path& path, std::size_t windowSize)
    : path_(path),
      windowSize_(std::max<std::size_t>(windowSize, 16)),
      window_(std::make_unique_for_overwrite<std::uint8_t[]>(windowSize_)) {
    RegularFile file = openRegularFile(path);
    fd_ = std::move(file.fd);
    size_ = file.size;
    modifiedNs_ = file.modifiedNs;
}

void ByteReader::fail(const char* verb) const {
    throwIoError(verb, path_, errno);
}

std::uint8_t ByteReader::byteAt(std::int64_t pos) {
    return *bytesAt(pos, 1);
}

const std::uint8_t* ByteReader::refill(std::int64_t pos, std::size_t n) {
    if (n > windowSize_) {
        throw std::length_error("ByteReader::bytesAt: more bytes than the window holds");
    }
    if (!follow(pos, n)) {
        fill(pos, n);
    }
    return window_.get() + (pos - windowStart_);
}

void ByteReader::read(std::int64_t pos, std::uint8_t* out, std::size_t n) {
    if (n <= windowSize_) {
        std::memcpy(out, bytesAt(pos, n), n);
    } else {
        readFile(pos, out, n);
    }
}

namespace {

constexpr std::int64_t kPage = 4096;
// Smaller windows (the index's look-ups step a few frames) are placed where they are asked for.
constexpr std::size_t kFollowingWindow = 64 << 10;

// One past the last position of a window of at most cap positions from start, ending on a page
// of the file (1-based positions: a page starts at a multiple of kPage plus 1).
std::int64_t pageEnd(std::int64_t start, std::int64_t cap) {
    const std::int64_t end = start + cap;
    return end - (end - 1) % kPage;
}

}  // namespace

// A forward move that lands in the window, or close enough after it, keeps what is still wanted
// and reads on from the window's end, so that no byte is read twice and none is skipped.
bool ByteReader::follow(std::int64_t pos, std::size_t n) {
    const auto cap = static_cast<std::int64_t>(windowSize_);
    const std::int64_t end = windowStart_ + static_cast<std::int64_t>(windowLen_);
    if (windowSize_ < kFollowingWindow || windowLen_ == 0 || pos < windowStart_ ||
        pos > end + cap / 4) {
        return false;
    }
    const std::int64_t from = std::min(pos, end);
    const std::int64_t stop = pageEnd(from, cap);
    if (pos + static_cast<std::int64_t>(n) > stop) {
        return false;
    }
    hand(from);
    const auto keep = static_cast<std::size_t>(end - from);
    std::memmove(window_.get(), window_.get() + (from - windowStart_), keep);
    readFile(end, window_.get() + keep, static_cast<std::size_t>(stop - end));
    windowStart_ = from;
    windowLen_ = static_cast<std::size_t>(stop - from);
    return true;
}

// Moving backwards (the end search does) the window is placed to end at the bytes asked for,
// otherwise to start at them, so that either direction costs one read per window.
void ByteReader::fill(std::int64_t pos, std::size_t n) {
    hand(pos);
    const auto cap = static_cast<std::int64_t>(windowSize_);
    std::int64_t start = pos;
    std::int64_t stop = pos + cap;
    if (windowLen_ > 0 && pos < windowStart_) {
        start = std::max(pos + static_cast<std::int64_t>(n) - cap, std::min<std::int64_t>(pos, 1));
        stop = start + cap;
    } else if (windowSize_ >= kFollowingWindow && pageEnd(start, cap) >= pos + std::int64_t(n)) {
        stop = pageEnd(start, cap);  // so that the windows after this one read whole pages
    }
    readFile(start, window_.get(), static_cast<std::size_t>(stop - start));
    windowStart_ = start;
    windowLen_ = static_cast<std::size_t>(stop - start);
}

// Hands the sink the window's bytes before upTo that it has not had.
void ByteReader::hand(std::int64_t upTo) {
    if (sink_ == nullptr || windowLen_ == 0) {
        return;
    }
    const std::int64_t from = std::max({handed_, windowStart_, std::int64_t{1}});
    const std::int64_t to =
        std::min({upTo, windowStart_ + static_cast<std::int64_t>(windowLen_), size_ + 1});
    if (to > from) {
        sink_->take(from, window_.get() + (from - windowStart_),
                    static_cast<std::size_t>(to - from));
        handed_ = to;
    }
}

void ByteReader::flushToSink() {
    hand(size_ + 1);
}

// Reads n bytes at pos straight from the file; positions outside it read as 0.
void ByteReader::readFile(std::int64_t pos, std::uint8_t* out, std::size_t n) {
    const std::int64_t end = pos + static_cast<std::int64_t>(n);  // one past the last position
    const std::int64_t first = std::max<std::int64_t>(pos, 1);
    const std::int64_t last = std::min(end - 1, size_);
    if (first > last) {
        std::memset(out, 0, n);
        return;
    }
    std::memset(out, 0, static_cast<std::size_t>(first - pos));
    std::uint8_t* dst = out + (first - pos);
    const std::int64_t got =
        readFully(fd_.get(), dst, static_cast<std::size_t>(last - first + 1), first - 1);
    if (got < 0) {
        fail("read");
    }
    dst += got;  // a file that shrank under us reads as 0 from there
    std::memset(dst, 0, static_cast<std::size_t>(out + n - dst));
}

std::int64_t ByteReader::find(std::uint8_t value, std::int64_t from, std::int64_t to) {
    const auto chunk = static_cast<std::int64_t>(windowSize_ / 2);
    for (std::int64_t pos = from; pos <= to; pos += chunk) {
        const auto n = static_cast<std::size_t>(std::min(chunk, to - pos + 1));
        const auto* p = bytesAt(pos, n);
        if (const void* hit = std::memchr(p, value, n)) {
            return pos + (static_cast<const std::uint8_t*>(hit) - p);
        }
    }
    return to + 1;
}

std::int64_t ByteReader::findLast(std::uint8_t value, std::int64_t from, std::int64_t downTo) {
    const auto chunk = static_cast<std::int64_t>(windowSize_ / 2);
    for (std::int64_t end = from; end >= downTo; end -= chunk) {
        const std::int64_t begin = std::max(downTo, end - chunk + 1);
        const auto* p = bytesAt(begin, static_cast<std::size_t>(end - begin + 1));
        for (std::int64_t pos = end; pos >= begin; --pos) {
            if (p[pos - begin] == value) {
                return pos;
            }
        }
    }
    return downTo - 1;
}

}  // namespace tarvolin::core
