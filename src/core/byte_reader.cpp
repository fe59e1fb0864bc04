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

const std::uint8_t* ByteReader::bytesAt(std::int64_t pos, std::size_t n) {
    if (n > windowSize_) {
        throw std::length_error("ByteReader::bytesAt: more bytes than the window holds");
    }
    const auto offset = pos - windowStart_;
    if (offset < 0 || static_cast<std::size_t>(offset) + n > windowLen_) {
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

// Moving backwards (the end search does) the window is placed to end at the bytes asked for,
// otherwise to start at them, so that either direction costs one read per window.
void ByteReader::fill(std::int64_t pos, std::size_t n) {
    if (sink_ != nullptr) {
        flushToSink();
    }
    const auto cap = static_cast<std::int64_t>(windowSize_);
    std::int64_t start = pos;
    if (windowLen_ > 0 && pos < windowStart_) {
        start = std::max(pos + static_cast<std::int64_t>(n) - cap, std::min<std::int64_t>(pos, 1));
    }
    readFile(start, window_.get(), windowSize_);
    windowStart_ = start;
    windowLen_ = windowSize_;
}

void ByteReader::flushToSink() {
    const std::int64_t inFile =
        std::min(static_cast<std::int64_t>(windowLen_), size_ - windowStart_ + 1);
    if (sink_ != nullptr && inFile > 0 && windowStart_ >= 1) {
        sink_->take(windowStart_, window_.get(), static_cast<std::size_t>(inFile));
    }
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
