#pragma once

#include <cstdint>

#include "core/progress.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

// Bytes copied so far out of a total, for Progress::fraction.
struct CopyMeter {
    std::int64_t done = 0;
    std::int64_t total = 0;
};

inline constexpr std::int64_t kCopyChunk = 1 << 20;

// Copies length bytes of input from 1-based position start to the end of output, in chunks of
// kCopyChunk (in the kernel where it can), polling progress between chunks. Memory does not
// grow with the length. Throws Cancelled or IoError (also for a range outside the input).
void CopyRange(const InputFile& input, std::int64_t start, std::int64_t length, OutputFile& output,
               core::Progress& progress, CopyMeter& meter);

}  // namespace tarvolin::edit
