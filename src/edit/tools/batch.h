#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

struct BatchPlan {
    std::string splitFramesText;  // for BatchSplitTextFrames; empty: leave the field alone
    std::optional<Job> job;
};

// The checks of a batch run, the listing of the source directory and the output names. The tag
// choice counts for Join only. In the run, per-file problems (not MPEG, too short, an output
// name that exists) are listed in skipped and the run goes on; each file's outputs appear when
// that file is done.
BatchPlan planBatch(const BatchSettings& settings, const TagChoice& tag, Prompter& prompter);

// Files of dir whose name ends in ".mp3" in any case, sorted by name.
std::vector<std::filesystem::path> listMp3Files(const std::filesystem::path& dir);

// "3 / 12 - Saving..."
std::string batchProgressText(std::size_t i, std::size_t count);

}  // namespace tarvolin::edit
