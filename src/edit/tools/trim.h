#pragma once

#include <optional>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

// Checks a trim of the open file and chooses its output: playFile when one is given (the
// window's Play command writes there without a dialog), else the save dialog. Returns no job
// when it showed a refusal or the dialog was cancelled.
std::optional<Job> planTrim(core::Mp3FileRecord open, const TrimSettings& settings,
                            const TagChoice& tag, Prompter& prompter,
                            const std::filesystem::path& playFile = {});

}  // namespace tarvolin::edit
