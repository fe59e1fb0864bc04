/*
 * Byte-vector and directory helpers for tests: 1-based slices, concatenation, sorted names, and
 * big-endian reads.
 */
#include "support/byte_helpers.h"

#include <algorithm>

namespace tarvolin::test {

// from is 1-based and inclusive, to is exclusive: slice(b, 1, 5) gives the first four bytes. The
// range is not checked.
Bytes slice(const Bytes& bytes, std::int64_t from, std::int64_t to) {
    return Bytes(bytes.begin() + (from - 1), bytes.begin() + (to - 1));
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    // Only the top level is listed, by file name alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// offset is 0-based, unlike slice; at() throws when fewer than four bytes remain.
std::uint32_t bigEndianAt(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t(bytes.at(offset)) << 24 | std::uint32_t(bytes.at(offset + 1)) << 16 |
           std::uint32_t(bytes.at(offset + 2)) << 8 | std::uint32_t(bytes.at(offset + 3));
}

}  // namespace tarvolin::test
