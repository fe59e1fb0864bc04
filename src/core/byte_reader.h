#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tarvolin::core {

// Reads one file at 1-based positions through a window buffer, so that probing headers byte by
// byte costs no system call per probe. Bytes past the end of the file read as 0.
// Throws IoError when the file cannot be opened or read.
class ByteReader {
public:
    explicit ByteReader(const std::filesystem::path& path, std::size_t windowSize = 1 << 20);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    std::int64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    std::uint8_t byteAt(std::int64_t pos);
    // Copies n bytes starting at pos into out; what lies outside the file reads as 0.
    void read(std::int64_t pos, std::uint8_t* out, std::size_t n);
    // Pointer to n bytes starting at pos, valid until the next call; n must not exceed the
    // window size. Used by the hot loops that probe four header bytes at a time.
    const std::uint8_t* bytesAt(std::int64_t pos, std::size_t n);

private:
    void fill(std::int64_t pos, std::size_t n);

    std::filesystem::path path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::int64_t windowStart_ = 1;  // position of window_[0]
    std::size_t windowLen_ = 0;     // valid bytes in window_
};

}  // namespace tarvolin::core
