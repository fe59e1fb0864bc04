#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/frame_index.h"
#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::core {

// A Xing header frame as written before the audio: counts and table still zero.
struct XingFrame {
    std::vector<std::uint8_t> bytes;      // the whole frame; empty for Layer I/II input
    std::int64_t frameCountPosition = 0;  // 1-based file position of the frame-count field
};

// The Xing frame for output cut from input (the input's own version, sampling rate and mode).
XingFrame buildXingFrame(const Mp3FileRecord& input);

// Writes buildXingFrame(input) at the start of the file at path (created or overwritten) and
// returns the frame-count position; 0 when the input takes no Xing frame. Throws IoError.
std::int64_t writeXingFrame(const std::filesystem::path& path, const Mp3FileRecord& input);

// Fills frame count, byte count and table of contents of the Xing frame at the start of the
// file at path from the frames behind it (the frame's own header gives its length). Does
// nothing for a frameCountPosition of 0 (no Xing frame was written). Reports "VBR Header
// Creation - May take some time..." then "Complete"; throws Cancelled, or IoError also when
// the file does not start with a frame header.
void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       Progress& progress);

// The same with another bound, so that tests can make it walk on from kept positions.
void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       Progress& progress, std::size_t maxKeptPositions);

// Fills the same fields from frames already known instead of scanning the file again: the
// audio behind the Xing frame holds `frames` frames, frame k (1..frames) at 1-based position
// frameAt(k). When the audio is a copy of analysed frames and these are their positions, the
// scan would find just these, so the bytes are the same. Same status texts; throws IoError.
void completeXingFrame(const std::filesystem::path& path, std::int64_t frameCountPosition,
                       std::int64_t frames,
                       const std::function<std::int64_t(std::int64_t)>& frameAt,
                       Progress& progress);

// The same through fd, open for writing, for a file that may have no name to open it by;
// errors name it shownAs. A Xing frame behind frontBytes bytes (an ID3v2 tag) counts and maps
// the bytes from itself on, as players take it: the tag is no part of the stream.
void completeXingFrame(int fd, const std::filesystem::path& shownAs,
                       std::int64_t frameCountPosition, std::int64_t frames,
                       const std::function<std::int64_t(std::int64_t)>& frameAt, Progress& progress,
                       std::int64_t frontBytes = 0);

}  // namespace tarvolin::core
