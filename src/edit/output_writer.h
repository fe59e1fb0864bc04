#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/frame_analysis.h"
#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/files.h"
#include "edit/job.h"

// How every output is put together: Xing frame (VBR output), whole frames copied from the
// inputs, then a tag.
namespace tarvolin::edit {

inline constexpr std::string_view kSavingStatus = "Saving...";
inline constexpr std::string_view kReadyStatus = "Ready";

// Bytes start .. start + length - 1 of the file of record.
struct Piece {
    const core::Mp3FileRecord* record = nullptr;
    std::int64_t start = 0;
    std::int64_t length = 0;
};

using TagBytes = std::array<std::uint8_t, core::kId3v1Size>;

// Frame positions of the analysed record: [k] for k 1..N is frame k, and [N + 1] the byte after
// the audio once the walk reached its end, so that every "end before frame k" exists for k up
// to N + 1. Frames the index does not keep are found again in the record's file.
struct FramePositions {
    explicit FramePositions(const core::Mp3FileRecord* analysed = nullptr) : record(analysed) {}

    const core::Mp3FileRecord* record;
    core::FrameIndex index;
    bool walkedWhole = false;  // the walk reached the end of the audio

    std::int64_t count() const { return index.count(); }  // N
    std::int64_t operator[](std::int64_t k) const;

private:
    mutable std::shared_ptr<core::ByteReader> reader_;
};
// Frames first..last of an analysed input, which a single piece copies whole.
struct CopiedFrames {
    const FramePositions* frames = nullptr;
    std::int64_t first = 0;
    std::int64_t last = 0;
};

struct OutputSpec {
    std::filesystem::path target;
    const core::Mp3FileRecord* xingFrom = nullptr;  // VBR output: the Xing frame's input
    std::vector<Piece> pieces;
    std::optional<TagBytes> tag;
    bool saySaving = true;  // "Saving..." before each piece (Batch keeps its own text)
    // The analysed frames the piece holds, when known: a VBR output's Xing frame is then filled
    // from them instead of by reading the whole output again.
    CopiedFrames copied = {};
};

// The tag a job asked for: none for no fields or empty fields.
std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields);

// The two ends of writing an output: the Xing frame of a VBR output (returns the frame-count
// position, 0 without one), and after the pieces its completion and the tag.
std::int64_t beginOutput(const OutputSpec& layout, OutputFile& out);
void endOutput(const OutputSpec& layout, OutputFile& out, std::int64_t frameCountPosition,
               core::Progress& progress);

// Writes the output to its temporary file, not yet under its name. Throws Cancelled or
// IoError; the temporary file goes with the returned object unless committed.
OutputFile writeOutput(const OutputSpec& layout, core::Progress& progress);

// Gives every file its name, in order. When one cannot be named, the ones named before it are
// removed again, so a set of outputs appears whole or not at all.
void commitAll(std::vector<OutputFile>& outputs, RunResult& result);

// analyseFrames of record (its own status texts and progress).
FramePositions analyse(const core::Mp3FileRecord& record, core::Progress& progress);

// The full analysis of record that, as it reads, also copies the record's bytes from position
// `from` to the end of its audio to out, so that a cut that keeps most of a file reads it only
// once. The caller cuts out back to what it keeps once the analysis has found where that ends.
FramePositions analyseCopying(const core::Mp3FileRecord& record, std::int64_t from, OutputFile& out,
                              core::Progress& progress);

// The first `count` frames of record, the walk ending there: a cut that needs only the
// start of a long file. When the audio holds fewer, it is analysed whole, as analyse does.
FramePositions analyseFirst(const core::Mp3FileRecord& record, std::int64_t count,
                            core::Progress& progress);

// Bytes from audioStart to audioEnd; 0 for an empty audio region.
std::int64_t audioLength(const core::Mp3FileRecord& record);

}  // namespace tarvolin::edit
