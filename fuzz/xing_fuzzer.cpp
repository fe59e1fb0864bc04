// The Xing completion on whatever the copied audio may hold: the save pipeline copies frames
// from inputs it cannot vouch for. The first input byte picks the case, the rest is the audio
// written behind a fresh Xing frame (or, one case in four, the whole file as it stands).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/frame_analysis.h"
#include "core/mp3_file.h"
#include "core/xing.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin;

// A record of the kind the scan returns for a Layer III input, its fields taken from one byte.
core::Mp3FileRecord recordFrom(std::uint8_t pick) {
    constexpr std::array<int, 3> kVersions = {3, 2, 0};
    core::Mp3FileRecord r;
    r.layerIndex = 1;
    r.versionIndex = kVersions[(pick >> 2) % 3];
    r.sampleRateIndex = (pick >> 4) % 3;
    r.channelMode = (pick >> 6) & 3;
    r.bitRateText = "VBR";
    return r;
}

std::uint32_t bigEndian32(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

void checkCompleted(const std::filesystem::path& path, std::int64_t countPos,
                    std::size_t expectedSize) {
    const auto out = fuzz::readFile(path);
    FUZZ_CHECK(out.size() == expectedSize);
    const std::uint8_t* fields = out.data() + countPos - 1;
    FUZZ_CHECK(bigEndian32(fields) >= 1);  // the Xing frame counts itself
    FUZZ_CHECK(bigEndian32(fields + 4) == out.size());
    const std::uint8_t* toc = fields + 8;
    FUZZ_CHECK(toc[0] == 0);
    FUZZ_CHECK(std::is_sorted(toc, toc + 100));
}

// A save copies analysed frames and may fill the Xing fields from the analysis instead of
// scanning its output: for the frames the analysis found in these bytes (from the first to the
// last whose header lies whole in them), both ways must write the same bytes.
void checkCompletionFromKnownFrames(const core::XingFrame& xing, const std::uint8_t* audio,
                                    std::size_t audioSize) {
    static fuzz::ScratchFile input("xing-input.mp3");
    static fuzz::ScratchFile output("xing-output.mp3");
    input.write(audio, audioSize);
    core::Mp3FileRecord record;
    record.path = input.path();
    record.fileSize = static_cast<std::int64_t>(audioSize);
    record.audioStart = 1;
    record.audioEnd = record.fileSize;
    core::FrameIndex index;
    core::NoProgress progress;
    core::analyseFrames(record, index, progress);
    core::ByteReader reader(record.path);
    const std::vector<std::int64_t> positions = core::listPositions(index, reader);
    const auto at = [&](std::int64_t k) { return positions[static_cast<std::size_t>(k - 1)]; };
    auto last = index.count();
    while (last >= 1 && at(last) + 4 > record.audioEnd + 1) {
        --last;
    }
    if (last < 1) {
        return;
    }
    const std::int64_t first = at(1);
    const std::int64_t end = last < index.count() ? at(last + 1) : record.audioEnd + 1;
    std::vector<std::uint8_t> bytes = xing.bytes;
    bytes.insert(bytes.end(), audio + first - 1, audio + end - 1);
    output.write(bytes.data(), bytes.size());
    core::completeXingFrame(output.path(), xing.frameCountPosition, progress);
    const auto scanned = fuzz::readFile(output.path());

    output.write(bytes.data(), bytes.size());
    const auto shift = static_cast<std::int64_t>(xing.bytes.size()) + 1 - first;
    core::completeXingFrame(
        output.path(), xing.frameCountPosition, last, [&](std::int64_t k) { return at(k) + shift; },
        progress);
    FUZZ_CHECK(fuzz::readFile(output.path()) == scanned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file("xing.mp3");
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    const std::uint8_t* audio = data + 1;
    const std::size_t audioSize = size - 1;
    core::NoProgress progress;

    if ((pick & 3) == 0) {
        // A file that may not start with a Xing frame at all: only IoError is allowed.
        constexpr std::array<std::int64_t, 3> kPositions = {45, 30, 22};
        file.write(audio, audioSize);
        try {
            core::completeXingFrame(file.path(), kPositions[(pick >> 2) % 3], progress);
        } catch (const core::IoError&) {
        }
        return 0;
    }

    const core::Mp3FileRecord input = recordFrom(pick);
    const core::XingFrame xing = core::buildXingFrame(input);
    FUZZ_CHECK(!xing.bytes.empty());
    std::vector<std::uint8_t> bytes = xing.bytes;
    bytes.insert(bytes.end(), audio, audio + audioSize);
    file.write(bytes.data(), bytes.size());
    core::completeXingFrame(file.path(), xing.frameCountPosition, progress);
    checkCompleted(file.path(), xing.frameCountPosition, bytes.size());

    // Keeping only a few frame positions and walking on from them must give the same header.
    const auto completed = fuzz::readFile(file.path());
    file.write(bytes.data(), bytes.size());
    const std::size_t kept = 2 + (pick >> 5);
    core::completeXingFrame(file.path(), xing.frameCountPosition, progress, kept);
    FUZZ_CHECK(fuzz::readFile(file.path()) == completed);

    checkCompletionFromKnownFrames(xing, audio, audioSize);
    return 0;
}
