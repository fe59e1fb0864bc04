#pragma once

#include <cstdint>
#include <memory>

#include "core/byte_reader.h"
#include "core/frame_analysis.h"
#include "core/frame_index.h"
#include "core/mp3_file.h"
#include "core/progress.h"

namespace tarvolin::edit {

// An input as the frame walk found it: its record and the positions of its frames. [k] for k
// 1..N is frame k, and [N + 1] the byte after the audio once the walk reached its end, so that
// every "end before frame k" exists for k up to N + 1. Frames the index does not keep are found
// again in the record's file.
struct FramePositions {
    core::Mp3FileRecord record{};  // as analysedRecord leaves it after a whole walk
    core::FrameIndex index{};
    bool walkedWhole = false;    // the walk reached the end of the audio
    bool mixedBitRates = false;  // it met frames of more than one bit rate

    std::int64_t count() const { return index.count(); }  // N
    std::int64_t operator[](std::int64_t k) const;
    // The bytes that frames first..last take in the file: from the start of the audio region
    // for frame 1 (whatever lies in front of the first frame goes along), up to the next frame.
    std::int64_t rangeStart(std::int64_t first) const;
    std::int64_t rangeEnd(std::int64_t last) const;  // one past the last byte

    // Opened at the first look-up of a frame the index does not keep.
    mutable std::shared_ptr<core::ByteReader> lookups{};
};

// What a run hands on: an analysis made once (when the file was opened, or by the command line
// before its plan) serves every run of the same unchanged file.
using Analysis = std::shared_ptr<const FramePositions>;

// The whole walk of the file of record, checked unchanged since its scan first. The record it
// keeps takes what only the walk can know (see analysedRecord). maxKept bounds the positions
// kept in memory (see FrameIndex).
FramePositions analyse(const core::Mp3FileRecord& record, core::Progress& progress,
                       std::size_t maxKept = core::kMaxKeptFramePositions);

// Walks the audio of positions.record into positions (its index emptied first), ending once
// maxFrames frames are found, and hands every window and frame to sink when there is one. A
// whole walk also gives the record what only it can know (see analysedRecord).
void walkInto(FramePositions& positions, std::int64_t maxFrames, core::Progress& progress,
              core::FrameSink* sink = nullptr);

// The first `count` frames of record, the walk ending there: a cut that needs only the start of
// a long file. When the audio holds fewer, it is analysed whole, as analyse does.
FramePositions analyseFirst(const core::Mp3FileRecord& record, std::int64_t count,
                            core::Progress& progress);

// The record with what a whole walk learnt where the scan could not know it: a Xing frame
// without a frame count, or a file without a Xing/VBRI frame whose frames change bit rate (the
// scan estimated its count from the first frame's rate). Such a record takes the analysed count
// (N + 1, as a save stores it), and the second becomes VBR, so its outputs get a Xing frame.
core::Mp3FileRecord analysedRecord(const core::Mp3FileRecord& scanned, std::int64_t frames,
                                   bool mixedBitRates);

}  // namespace tarvolin::edit
