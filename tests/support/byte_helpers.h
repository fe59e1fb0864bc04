#pragma once

// Small helpers for comparing files byte by byte: pieces of a fixture, an output put together
// from the pieces it should hold, and what a directory holds afterwards.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/mp3_fixture.h"

namespace tarvolin::test {

// bytes[from - 1 .. to - 1), positions 1-based as the engine counts.
Bytes slice(const Bytes& bytes, std::int64_t from, std::int64_t to);
Bytes concat(std::initializer_list<Bytes> parts);

// Every entry of dir (names only), sorted; shows leftover temporary files.
std::vector<std::string> listing(const std::filesystem::path& dir);

// The big-endian 32-bit value at 0-based offset.
std::uint32_t bigEndianAt(const Bytes& bytes, std::size_t offset);

}  // namespace tarvolin::test
