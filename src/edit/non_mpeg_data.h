#pragma once

#include <cstdint>
#include <filesystem>

#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::edit {

bool hasLeadingData(const core::Mp3FileRecord& record);
bool hasTrailingData(const core::Mp3FileRecord& record);

// Writes the bytes of the file that are not MPEG audio to outPath, a new file: the leading
// stretch, then the trailing stretch, nothing between or around them. Returns the bytes
// written. Throws core::IoError (also when outPath exists), or core::Cancelled when progress
// says so; nothing of outPath is left then.
std::int64_t dumpNonMpegData(const core::Mp3FileRecord& record,
                             const std::filesystem::path& outPath, core::Progress& progress);
std::int64_t dumpNonMpegData(const core::Mp3FileRecord& record,
                             const std::filesystem::path& outPath);

}  // namespace tarvolin::edit
