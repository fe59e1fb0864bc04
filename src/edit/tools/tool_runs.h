#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/progress.h"
#include "edit/job.h"
#include "edit/writer/frame_range_writer.h"

// The run of each tool. They throw Cancelled and IoError and fill result as they go, so that
// runJob still reports what was done before the run stopped.
namespace tarvolin::edit {

void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result);
void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result);
void runJoinJob(const JoinJob& job, core::Progress& progress, RunResult& result);
void runPreviewJob(const PreviewJob& job, core::Progress& progress, RunResult& result);
void runBatchJob(const BatchJob& job, core::Progress& progress, RunResult& result);
void runSectionsJob(const SectionsJob& job, core::Progress& progress, RunResult& result);

// Why a batch source was left out (the writer's reasons for outputs are in its header).
inline constexpr std::string_view kNotMpeg = "not an MPEG file";
inline constexpr std::string_view kTooShortToSplit = "too short for more than one section";
inline constexpr std::string_view kTooShortToPreview = "not longer than the preview";
inline constexpr std::string_view kNoFramesLong = "the length comes to no frames of this file";

// Writes the sections of a split job (of inputs[0]) with tag on each; not yet named. Section k
// (1-based) holds frames (k - 1) * perSection + 1 to k * perSection, the last one up to the end
// of the audio.
std::vector<OutputFile> writeSections(const SplitJob& job, const std::optional<TagBytes>& tag,
                                      const WriteOptions& options, std::vector<RunInput>& inputs,
                                      core::Progress& progress, RunResult& result);

}  // namespace tarvolin::edit
