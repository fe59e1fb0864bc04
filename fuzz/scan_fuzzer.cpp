// The file scan and the full frame walk on whatever bytes a file may hold. Beyond not crashing,
// the record and the frame index must keep the promises the editing engine relies on: every
// position inside the file, frames in order and inside the audio region, each at a header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/frame_analysis.h"
#include "core/frame_header.h"
#include "core/lame_tag.h"
#include "core/levels.h"
#include "core/mp3_file.h"
#include "core/side_info.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin;

void checkRecord(const core::Mp3FileRecord& r, std::int64_t size) {
    FUZZ_CHECK(r.fileSize == size);
    FUZZ_CHECK(r.audioStart >= 1);
    FUZZ_CHECK(r.audioEnd <= size);
    FUZZ_CHECK(r.lastAudioByte == r.audioEnd);
    FUZZ_CHECK(r.frameCount >= 0);
    FUZZ_CHECK(r.versionIndex != 1 && r.layerIndex != 0);
    FUZZ_CHECK(r.sampleRateIndex >= 0 && r.sampleRateIndex <= 2);
    FUZZ_CHECK(!r.bitRateText.empty());
    FUZZ_CHECK(r.genreItem >= 0 && r.genreItem <= 148);
    FUZZ_CHECK(!r.hasId3v1 || r.audioEnd <= size - 128);
}

void checkIndex(const core::Mp3FileRecord& r, const std::vector<std::int64_t>& positions,
                const std::uint8_t* data) {
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const std::int64_t pos = positions[k];
        FUZZ_CHECK(pos >= r.audioStart && pos <= r.audioEnd);
        FUZZ_CHECK(k == 0 || pos > positions[k - 1]);
        // The header's four bytes may run past the region, never past the file.
        if (pos + 3 <= r.fileSize) {
            FUZZ_CHECK(core::isValidHeader(data + pos - 1));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file("scan.mp3");
    const auto& path = file.write(data, size);
    core::Mp3FileRecord record;
    if (!core::scanMp3File(path, record)) {
        FUZZ_CHECK(!record.isOpen());
        return 0;
    }
    checkRecord(record, static_cast<std::int64_t>(size));
    FUZZ_CHECK(record.encoderFrameStart == 0 || record.encoderFrameStart < record.audioStart);
    // The LAME extension's fields fit their 12 bits, whatever the bytes.
    if (const auto gap = core::encoderGap(record)) {
        FUZZ_CHECK(gap->delay >= 0 && gap->delay < 4096 && gap->padding >= 0 &&
                   gap->padding < 4096);
    }
    core::FrameIndex index;
    core::NoProgress progress;
    const std::int64_t count = core::analyseFrames(record, index, progress);
    FUZZ_CHECK(count == index.count() + 1);
    core::ByteReader reader(path);
    const std::vector<std::int64_t> positions = core::listPositions(index, reader);
    checkIndex(record, positions, data);

    // An index keeping few positions finds the others again, as the walk found them.
    core::FrameIndex sparse(2);
    core::analyseFrames(record, sparse, progress);
    for (std::int64_t k = 1; k <= sparse.count(); ++k) {
        FUZZ_CHECK(sparse.at(k, reader) == positions[static_cast<std::size_t>(k - 1)]);
    }

    // A walk told to stop early finds the same first frames.
    const std::int64_t maxFrames = static_cast<std::int64_t>(size % 7);
    core::FrameIndex prefix;
    const std::int64_t found = core::analyseFrames(record, prefix, progress, maxFrames);
    FUZZ_CHECK(found == std::min(count, maxFrames + 1));
    const std::vector<std::int64_t> first = core::listPositions(prefix, reader);
    FUZZ_CHECK(std::equal(first.begin(), first.end(), positions.begin()));

    // Each frame's side information, and the rough levels of the whole walk.
    for (const std::int64_t pos : positions) {
        const auto n = static_cast<std::size_t>(static_cast<std::int64_t>(size) - pos + 1);
        if (const auto info = core::readSideInfo(data + pos - 1, n)) {
            FUZZ_CHECK(info->granules * info->channels <= 4);
            for (int i = 0; i < info->granules * info->channels; ++i) {
                const auto& g = info->parts[static_cast<std::size_t>(i)];
                FUZZ_CHECK(g.globalGain >= 0 && g.globalGain <= 255);
                FUZZ_CHECK(g.globalGainBit + 8 <=
                           static_cast<int>(std::min<std::size_t>(n, 64)) * 8);
            }
            FUZZ_CHECK(core::roughPower(*info) >= 0);
        }
    }
    const core::Levels levels = core::roughLevels(record, 0.1, progress);
    for (const float dB : levels.dB) {
        FUZZ_CHECK(dB >= core::kSilenceDb && dB <= 0.01);
    }
    return 0;
}
