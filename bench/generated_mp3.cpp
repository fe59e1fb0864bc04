/*
 * Builds synthetic MPEG 1 Layer III files for the benchmarks, and the layout of a VBR save just
 * before its Xing frame is completed. writeGeneratedMp3 streams frames through writeFrame from a
 * fixed-seed generator; for VBR it first reserves 156 zero bytes, then writes a Xing frame into a
 * side file, copies it over the reserved bytes and completes it with completeXingFrame.
 * writeUncompletedVbrOutput writes a fresh Xing frame and appends the input's audio range,
 * returning the count position that completeXingFrame later needs.
 */
#include "generated_mp3.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/frame_header.h"
#include "core/mp3_file.h"
#include "core/xing.h"

namespace tarvolin::bench {
namespace {

constexpr int kSampleRate = 44100;
// Bit-rate indices of MPEG 1 Layer III from 64 to 320 kbit/s.
constexpr std::array<int, 10> kVbrRateIndices = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// The buffer is reused across frames and resized to each frame's length; the four header bytes
// overwrite the start of the random payload.
void writeFrame(std::ofstream& out, int rateIndex, int padding, std::mt19937& rng,
                std::vector<char>& buffer) {
    const int kbps = core::bitRateKbps(3, 1, rateIndex);
    const int length = core::frameLength(kbps, kSampleRate, 3, 1, padding);
    buffer.resize(static_cast<std::size_t>(length));
    for (auto& c : buffer) {
        // Masking keeps every payload byte below 0x80, so 0xFF can appear only in the header.
        c = static_cast<char>(rng() & 0x7F);  // no stray sync bytes inside the payload
    }
    buffer[0] = static_cast<char>(0xFF);
    buffer[1] = static_cast<char>(0xFB);  // MPEG 1, Layer III, no CRC
    // The rate index fills the high nibble and the padding bit is bit 1; rate index 9 with padding
    // gives 0x92, and the zero sample-rate bits mean 44100 Hz for MPEG 1.
    buffer[2] = static_cast<char>(rateIndex << 4 | padding << 1);
    buffer[3] = static_cast<char>(0x44);  // joint stereo, original
    out.write(buffer.data(), length);
}

}  // namespace

void writeGeneratedMp3(const std::filesystem::path& path, std::int64_t bytes, bool vbr) {
    // A fixed seed makes every run generate the same bytes.
    std::mt19937 rng(20240611);
    std::vector<char> buffer;
    std::int64_t written = 0;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (vbr) {
            // Room for the Xing frame, filled in below once the frames are there.
            const std::vector<char> xing(156, 0);
            out.write(xing.data(), static_cast<std::streamsize>(xing.size()));
        }
        // Padding as an encoder spreads it: the remainder of 144000 * rate / 44100 accumulates.
        std::int64_t remainder = 0;
        // Only frame bytes are counted and the last frame may overshoot, so the file can exceed
        // bytes by up to one frame, plus the 156 reserved bytes for VBR.
        while (written < bytes) {
            const int rateIndex = vbr ? kVbrRateIndices[rng() % kVbrRateIndices.size()] : 9;
            const std::int64_t numerator = 144000LL * core::bitRateKbps(3, 1, rateIndex);
            remainder += numerator % kSampleRate;
            int padding = 0;
            if (remainder >= kSampleRate) {
                remainder -= kSampleRate;
                padding = 1;
            }
            writeFrame(out, rateIndex, padding, rng, buffer);
            written += static_cast<std::int64_t>(buffer.size());
        }
        // The stream state is checked only once, after all frames are written.
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    if (vbr) {
        // The record is filled in directly from the known stream parameters instead of scanning
        // the file.
        core::Mp3FileRecord record;
        record.versionIndex = 3;
        record.layerIndex = 1;
        record.channelMode = 1;
        record.originalBit = 1;
        // writeXingFrame creates the file anew, so write the frame to a side file and patch it in.
        const auto side = std::filesystem::path(path).concat(".xing");
        const std::int64_t countPosition = core::writeXingFrame(side, record);
        std::vector<char> frame(156);
        std::ifstream(side, std::ios::binary).read(frame.data(), 156);
        std::filesystem::remove(side);
        // Opened for both input and output without truncation, so the frames already written stay
        // behind the patched bytes.
        std::fstream patch(path, std::ios::binary | std::ios::in | std::ios::out);
        patch.write(frame.data(), 156);
        patch.close();
        core::NoProgress quiet;
        // Completion fills in the counts from the frames now in the file.
        core::completeXingFrame(path, countPosition, quiet);
    }
}

std::int64_t writeUncompletedVbrOutput(const std::filesystem::path& input,
                                       const std::filesystem::path& output) {
    core::Mp3FileRecord record;
    if (!core::scanMp3File(input, record)) {
        throw std::runtime_error(input.string() + " is not an MP3 file");
    }
    const std::int64_t countPosition = core::writeXingFrame(output, record);
    std::ifstream in(input, std::ios::binary);
    // audioStart is 1-based, so a start of 1 seeks to offset 0.
    in.seekg(record.audioStart - 1);
    // writeXingFrame has created the output anew, so the audio is appended after the frame.
    std::ofstream out(output, std::ios::binary | std::ios::app);
    std::vector<char> chunk(1 << 20);
    std::int64_t left = record.audioEnd - record.audioStart + 1;
    // A final partial read still writes the gcount bytes it got before the loop ends.
    while (left > 0 && in) {
        const auto n = static_cast<std::streamsize>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
        in.read(chunk.data(), n);
        out.write(chunk.data(), in.gcount());
        left -= in.gcount();
    }
    if (!out) {
        throw std::runtime_error("cannot write " + output.string());
    }
    return countPosition;
}

}  // namespace tarvolin::bench
