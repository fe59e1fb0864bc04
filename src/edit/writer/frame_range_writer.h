#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/job.h"
#include "edit/writer/files.h"
#include "edit/writer/frame_positions.h"

// How every tool writes. A tool's plan checks and names; its run describes each output as frame
// ranges of its inputs (OutputLayout), writeOutputs makes the files, commitAll names them:
//
//   plan -> job -> run: layouts -> writeOutputs, input by input:
//     walked already (FramePositions)  -> each range copied in the kernel from its positions
//     not walked yet                   -> one walk; each window it reads goes to the ranges in it
//     (a join's whole audio regions with no Xing frame to fill are copied without a walk)
//   each output: [front bytes][Xing frame][its ranges][ID3v1 tag]; the Xing fields come from
//   the positions the walk found; the file is closed once whole -> commitAll: all or none
//
// Each input is read once, no output is read back, and memory and open files stay bounded
// whatever the number of outputs. writeRuns wraps this for a tool whose layouts depend on what
// the walk finds (a bit rate that changes without a Xing frame makes the file VBR).
namespace tarvolin::edit {

inline constexpr std::string_view kSavingStatus = "Saving...";
inline constexpr std::string_view kReadyStatus = "Ready";

using TagBytes = std::array<std::uint8_t, core::kId3v1Size>;

// The tag a job asked for: none for no fields or empty fields.
std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields);

// An input of a run: its record, and its walk once there is one (the writer makes it when it
// is missing, and leaves it here for the caller).
struct RunInput {
    core::Mp3FileRecord record{};
    Analysis frames{};
};

inline constexpr std::int64_t kLastFrame = std::numeric_limits<std::int64_t>::max();

// Frames first..min(last, N) - dropAtEnd (1-based, inclusive) of input, N being the frames the
// walk finds, copied with the bytes between them: from the start of the audio region for frame
// 1 (whatever lies in front of the first frame goes along), up to the next frame or the end of
// the region. The ranges of one input are in the order of their frames and do not overlap.
struct FrameRange {
    std::size_t input = 0;
    std::int64_t first = 1;
    std::int64_t last = kLastFrame;
    std::int64_t dropAtEnd = 0;

    std::int64_t lastOf(std::int64_t n) const { return std::min(last, n) - dropAtEnd; }
};

struct OutputLayout {
    std::filesystem::path target{};
    std::function<std::vector<std::uint8_t>()> front{};  // bytes in front of the audio
    const core::Mp3FileRecord* xingFrom = nullptr;       // VBR output: its Xing frame's input
    std::vector<FrameRange> ranges{};                    // in walk order
    std::optional<TagBytes> tag{};                       // ID3v1, at the end
};

struct WriteOptions {
    bool saySaving = true;      // "Saving..." as each range is begun (Batch keeps its own text)
    bool skipExisting = false;  // a target whose name is taken goes to skipped, not an error
    // Walk every input, for its count. Without it (a join), an input whose ranges are its whole
    // audio behind no Xing frame is copied in the kernel without being walked.
    bool walkEveryInput = true;
    // Where a walk may stop: a preview needs only its frames and the one after, so its walk
    // writes them as it goes and reads no further.
    std::int64_t walkUpTo = kLastFrame;
};

// Why an output was left out.
inline constexpr std::string_view kEmptySection = "the section would hold no frames";
inline constexpr std::string_view kNameTaken = "a file of this name already exists";

// Writes every output that holds frames to its temporary file, not yet under its name; one
// without frames (or, with skipExisting, whose name is taken) goes to result.skipped. Inputs
// without a walk are walked (inputs[i].frames is set after). Throws Cancelled or IoError; the
// temporary files go with the returned objects unless committed.
std::vector<OutputFile> writeOutputs(std::vector<RunInput>& inputs,
                                     const std::vector<OutputLayout>& layouts,
                                     const WriteOptions& options, core::Progress& progress,
                                     RunResult& result);

// Throws IoError for an input that is no longer the file its record (and walk) describe.
void checkInputsUnchanged(const std::vector<RunInput>& inputs);

// Gives every file its name, in order, once checkInputsUnchanged passes for the inputs they
// were written from (a file rewritten during the run must not leave outputs of both versions).
// When one cannot be named, the ones named before it are removed again, so a set of outputs
// appears whole or not at all; with skipExisting a name taken meanwhile only leaves that output
// out. A stop asked for after the last poll of the copy still wins: nothing is named then.
void commitAll(const std::vector<RunInput>& inputs, std::vector<OutputFile>& outputs,
               const WriteOptions& options, core::Progress& progress, RunResult& result);

// The record an input is known by: the walked one once there is a walk.
const core::Mp3FileRecord& recordOf(const RunInput& input);

// The inputs of a run: each record with the walk handed over for it, when that walk is of the
// same unchanged file.
std::vector<RunInput> runInputs(const std::vector<core::Mp3FileRecord>& records,
                                const Analysis& known = {});

using LayoutsOf = std::function<std::vector<OutputLayout>(const std::vector<RunInput>&)>;

// Writes the outputs layoutsOf describes for the inputs as they are known. When a walk shows
// that the layouts were made for the wrong kind of file (an input the scan took for one bit
// rate changes it, so its outputs need a Xing frame), they are made again for the walked
// records and written again from the positions found. Returns them not yet named.
std::vector<OutputFile> writeRuns(std::vector<RunInput>& inputs, const LayoutsOf& layoutsOf,
                                  const WriteOptions& options, core::Progress& progress,
                                  RunResult& result);

}  // namespace tarvolin::edit
