#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/progress.h"
#include "edit/job.h"
#include "edit/output_writer.h"

// The run of each tool. They throw Cancelled and IoError and fill result as they go, so that
// runJob still reports what was done before the run stopped.
namespace tarvolin::edit {

void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result);
void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result);
void runJoinJob(const JoinJob& job, core::Progress& progress, RunResult& result);
void runPreviewJob(const PreviewJob& job, core::Progress& progress, RunResult& result);
void runBatchJob(const BatchJob& job, core::Progress& progress, RunResult& result);

// Why an output or a batch source was left out.
inline constexpr std::string_view kEmptySection = "the section would hold no frames";
inline constexpr std::string_view kNameTaken = "a file of this name already exists";
inline constexpr std::string_view kNotMpeg = "not an MPEG file";
inline constexpr std::string_view kTooShortToSplit = "too short for more than one section";
inline constexpr std::string_view kTooShortToPreview = "not longer than the preview";

// The sections of framesPerSection frames of an analysed input, one per output path, the last
// running to the end of the audio. A section that would begin past the last frame is not
// written and goes to result.skipped, as does (with skipExisting) one whose name is taken.
// Returns the written files, not yet under their names.
struct SectionsSpec {
    const core::Mp3FileRecord* input = nullptr;
    std::int64_t framesPerSection = 0;
    std::vector<std::filesystem::path> outputs;
    std::optional<TagBytes> tag;
    bool saySaving = true;
    bool skipExisting = false;
};
// Runs the full analysis of the input into frames (its count into analysedCount when given, as
// soon as it is known) and writes the sections from what it reads, so that the input is read
// once.
std::vector<OutputFile> writeSections(const SectionsSpec& layout, FramePositions& frames,
                                      core::Progress& progress, RunResult& result,
                                      std::optional<std::int64_t>* analysedCount = nullptr);

}  // namespace tarvolin::edit
