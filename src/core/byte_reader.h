#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/open_file.h"

namespace tarvolin::core {

// Receives what a ByteReader reads, so that a pass that walks a file can also copy it without
// reading it again. A byte is handed over once the reader has moved past it (asked for a later
// position and dropped it from its window), or at flushToSink: so a forward walk hands over
// only bytes it has already looked at. Each byte comes at most once, in the order of the file;
// there are gaps only where the reader jumped further than a window ahead.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Bytes [pos, pos + n) of the file, never past its end.
    virtual void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) = 0;
};

// Reads one file at 1-based positions through a window buffer, so that probing headers byte by
// byte costs no system call per probe. Bytes past the end of the file read as 0. Moving forward,
// a window of 64 KiB or more follows on from the one before (the bytes still wanted are kept,
// the rest is read), ending on a page of the file: a walk reads every byte once, in aligned
// reads, and hands its sink one contiguous stream. It is read with pread, not mapped: a file cut
// short under a mapping would kill the program (SIGBUS) instead of reading as changed.
// Throws IoError when the file cannot be opened or read (OpenError when it cannot be opened).
class ByteReader {
public:
    explicit ByteReader(const std::filesystem::path& path, std::size_t windowSize = 1 << 20);
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    std::int64_t size() const { return size_; }
    // The file's last modification when it was opened, nanoseconds since the epoch.
    std::int64_t modifiedNs() const { return modifiedNs_; }
    const std::filesystem::path& path() const { return path_; }

    std::uint8_t byteAt(std::int64_t pos);
    // Copies n bytes starting at pos into out; what lies outside the file reads as 0.
    void read(std::int64_t pos, std::uint8_t* out, std::size_t n);
    // Pointer to n bytes starting at pos, valid until the next call; n must not exceed the
    // window size. Used by the hot loops that probe four header bytes at a time.
    const std::uint8_t* bytesAt(std::int64_t pos, std::size_t n) {
        const auto offset = pos - windowStart_;
        if (offset >= 0 && static_cast<std::size_t>(offset) + n <= windowLen_) {
            return window_.get() + offset;
        }
        return refill(pos, n);
    }

    // First position in [from, to] holding value, or to + 1 when there is none. Lets the
    // searches skip junk without looking at every byte one call at a time.
    std::int64_t find(std::uint8_t value, std::int64_t from, std::int64_t to);
    // Last position in [downTo, from] holding value, or downTo - 1 when there is none.
    std::int64_t findLast(std::uint8_t value, std::int64_t from, std::int64_t downTo);

    // From now on each window goes to sink before the next one replaces it; flushToSink hands
    // over the current one.
    void setSink(ByteSink* sink) { sink_ = sink; }
    void flushToSink();

private:
    const std::uint8_t* refill(std::int64_t pos, std::size_t n);
    void fill(std::int64_t pos, std::size_t n);
    bool follow(std::int64_t pos, std::size_t n);
    void hand(std::int64_t upTo);
    void readFile(std::int64_t pos, std::uint8_t* out, std::size_t n);
    [[noreturn]] void fail(const char* verb) const;

    std::filesystem::path path_;
    UniqueFd fd_;
    std::int64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
    std::size_t windowSize_;
    // Left uninitialised: every byte is read into before it is looked at, and a short walk
    // would otherwise pay for zeroing a window it mostly never fills.
    std::unique_ptr<std::uint8_t[]> window_;
    std::int64_t windowStart_ = 1;  // position of window_[0]
    std::size_t windowLen_ = 0;     // positions window_ covers (zeros past the end included)
    ByteSink* sink_ = nullptr;
    std::int64_t handed_ = 1;  // the sink has every position before this one it will get
};

}  // namespace tarvolin::core
