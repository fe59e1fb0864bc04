#pragma once

#include <cstddef>
#include <cstdint>

// The system calls every reader and writer goes through, each retried after a signal.
namespace tarvolin::core {

// Writes all n bytes: at the file's position for an offset below 0, else at that 0-based offset.
// Returns 0, or the errno of the failure.
int writeFully(int fd, const std::uint8_t* data, std::size_t n, std::int64_t offset = -1);

// Reads up to n bytes at the 0-based offset, stopping early only at the end of the file.
// Returns the bytes read, or -1 with errno set.
std::int64_t readFully(int fd, std::uint8_t* out, std::size_t n, std::int64_t offset);

}  // namespace tarvolin::core
