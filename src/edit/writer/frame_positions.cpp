/*
 * Maps 1-based frame numbers to 1-based byte positions by walking the file's frames once, holding
 * some positions in an index and finding the rest on demand through a reader opened at the first
 * miss. walk checks that the file is unchanged before walkInto fills the index; a walk that ends
 * before maxFrames also replaces the record through analysedRecord. Ranges run from rangeStart of
 * the first frame to the exclusive rangeEnd of the last.
 */
#include "edit/writer/frame_positions.h"

#include <limits>

#include "core/frame_analysis.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

std::int64_t FramePositions::operator[](std::int64_t k) const {
    // Only a whole walk knows the frame after the last: its position is one past audioEnd, so
    // rangeEnd(count()) ends exactly at the audio's end.
    if (walkedWhole && k == count() + 1) {
        return record.audioEnd + 1;
    }
    if (const auto pos = index.held(k)) {
        return *pos;
    }
    // Made once, on the first position the index does not hold, and reused by later look-ups.
    if (!lookups) {
        // Look-ups step a few frames on from a kept position: a small window reads little.
        lookups = std::make_shared<core::ByteReader>(record.path, 16 << 10);
    }
    return index.at(k, *lookups);
}

std::int64_t FramePositions::rangeStart(std::int64_t first) const {
    // A range from frame 1 begins at audioStart, not at the position held for frame 1.
    return first == 1 ? record.audioStart : (*this)[first];
}

std::int64_t FramePositions::rangeEnd(std::int64_t last) const {
    // Exclusive end: frames 3 to 5 span positions (*this)[3] up to, but not including, (*this)[6].
    return (*this)[last + 1];
}

namespace {

FramePositions walk(const core::Mp3FileRecord& record, std::int64_t maxFrames, std::size_t maxKept,
                    core::Progress& progress) {
    // The walk follows the record's positions: a file changed since its scan would give frames
    // of some other file, and a refusal ("Trim Is Too Big") instead of the real reason.
    { const InputFile unchanged(record); }
    FramePositions positions{.record = record, .index = core::FrameIndex(maxKept)};
    walkInto(positions, maxFrames, progress);
    return positions;
}

}  // namespace

void walkInto(FramePositions& positions, std::int64_t maxFrames, core::Progress& progress,
              core::FrameSink* sink) {
    const core::FrameWalk found =
        core::walkFrames(positions.record, positions.index, progress, maxFrames, sink);
    // Fewer frames than maxFrames means the walk reached the end; analyseFirst(record, 10) that
    // finds 10 frames leaves the record as scanned.
    positions.walkedWhole = found.frames < maxFrames;
    positions.mixedBitRates = found.mixedBitRates;
    if (positions.walkedWhole) {
        positions.record = analysedRecord(positions.record, found.frames, found.mixedBitRates);
    }
}

FramePositions analyse(const core::Mp3FileRecord& record, core::Progress& progress,
                       std::size_t maxKept) {
    return walk(record, std::numeric_limits<std::int64_t>::max(), maxKept, progress);
}

FramePositions analyseFirst(const core::Mp3FileRecord& record, std::int64_t count,
                            core::Progress& progress) {
    return walk(record, count, core::kMaxKeptFramePositions, progress);
}

core::Mp3FileRecord analysedRecord(const core::Mp3FileRecord& scanned, std::int64_t frames,
                                   bool mixedBitRates) {
    core::Mp3FileRecord record = scanned;
    const bool countUnknown = scanned.isVbr() && scanned.frameCount == 0;
    const bool rateVaries = !scanned.isVbr() && mixedBitRates;
    // The count is replaced only where the scan could not know it: a VBR file with no count, or a
    // file scanned as constant rate whose frames vary. It is stored as frames + 1.
    if (countUnknown || rateVaries) {
        record.frameCount = frames + 1;
    }
    if (rateVaries) {
        record.bitRateText = "VBR";
    }
    return record;
}

}  // namespace tarvolin::edit
