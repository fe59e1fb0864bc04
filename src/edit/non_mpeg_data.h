#pragma once

#include <cstdint>
#include <filesystem>

#include "core/mp3_file.h"

namespace tarvolin::edit {

bool hasLeadingData(const core::Mp3FileRecord& record);
bool hasTrailingData(const core::Mp3FileRecord& record);

// Writes the bytes of the file that are not MPEG audio to outPath, a new file: the leading
// stretch, then the trailing stretch, nothing between or around them. Returns the bytes
// written. Throws core::IoError (also when outPath exists).
std::int64_t dumpNonMpegData(const core::Mp3FileRecord& record,
                             const std::filesystem::path& outPath);

}  // namespace tarvolin::edit
