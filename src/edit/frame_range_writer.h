#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/files.h"
#include "edit/frame_positions.h"
#include "edit/job.h"

// How every tool writes. A tool's run walks its inputs (FramePositions) and describes each output
// as frame ranges of those inputs; writeOutputs turns the descriptions into files and commitAll
// gives them their names together:
//
//   plan (checks, names) -> job -> run: analyse each input once -> OutputLayout per output
//     -> writeOutputs: [front bytes][Xing frame][ranges, copied in the kernel][ID3v1 tag]
//     -> the Xing fields filled from the analysed positions -> commitAll
//
// No output is read back, and memory and open files stay bounded whatever the number of outputs.
namespace tarvolin::edit {

inline constexpr std::string_view kSavingStatus = "Saving...";
inline constexpr std::string_view kReadyStatus = "Ready";

using TagBytes = std::array<std::uint8_t, core::kId3v1Size>;

// The tag a job asked for: none for no fields or empty fields.
std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields);

// Frames first..last (1-based, inclusive) of an analysed input, copied with the bytes between
// them (see FramePositions::rangeStart). A range with last < first holds nothing.
struct FrameRange {
    const FramePositions* input = nullptr;
    std::int64_t first = 1;
    std::int64_t last = 0;

    std::int64_t frames() const { return last >= first ? last - first + 1 : 0; }
};

struct OutputLayout {
    std::filesystem::path target{};
    std::vector<std::uint8_t> front{};              // bytes in front of the audio
    const core::Mp3FileRecord* xingFrom = nullptr;  // VBR output: its Xing frame's input
    std::vector<FrameRange> ranges{};               // in the order they are written
    std::optional<TagBytes> tag{};                  // ID3v1, at the end

    std::int64_t frames() const;
};

struct WriteOptions {
    bool saySaving = true;      // "Saving..." before each range (Batch keeps its own text)
    bool skipExisting = false;  // a target whose name is taken goes to skipped, not an error
};

// Why an output was left out.
inline constexpr std::string_view kEmptySection = "the section would hold no frames";
inline constexpr std::string_view kNameTaken = "a file of this name already exists";

// Writes each output that holds frames to its temporary file, not yet under its name; one
// without frames (or, with skipExisting, whose name is taken) goes to result.skipped. Throws
// Cancelled or IoError; the temporary files go with the returned objects unless committed.
std::vector<OutputFile> writeOutputs(const std::vector<OutputLayout>& layouts,
                                     const WriteOptions& options, core::Progress& progress,
                                     RunResult& result);

// Gives every file its name, in order. When one cannot be named, the ones named before it are
// removed again, so a set of outputs appears whole or not at all; with skipExisting a name
// taken meanwhile only leaves that output out.
void commitAll(std::vector<OutputFile>& outputs, const WriteOptions& options, RunResult& result);

// writeOutputs, then commitAll.
void writeAll(const std::vector<OutputLayout>& layouts, const WriteOptions& options,
              core::Progress& progress, RunResult& result);

}  // namespace tarvolin::edit
