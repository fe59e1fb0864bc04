#pragma once

#include <cstdint>
#include <filesystem>

namespace tarvolin::bench {

// Writes an MPEG 1 Layer III stream of about `bytes` bytes at 44100 Hz, joint stereo, with
// pseudo-random payload. Constant bit rate: 128 kbit/s with the padding an encoder uses to keep
// the rate exact. Variable bit rate: every frame takes one of the rates from 64 to 320 kbit/s and
// the file starts with a completed Xing frame, as an encoder would leave it.
void writeGeneratedMp3(const std::filesystem::path& path, std::int64_t bytes, bool vbr);

// Writes a fresh (uncompleted) Xing frame for input followed by input's audio bytes, the layout
// of a VBR save before its header is completed. Returns the frame-count position.
std::int64_t writeUncompletedVbrOutput(const std::filesystem::path& input,
                                       const std::filesystem::path& output);

}  // namespace tarvolin::bench
