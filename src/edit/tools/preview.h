#pragma once

#include <optional>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

// Checks a preview of the open file and chooses its output, as planTrim does.
std::optional<Job> planPreview(core::Mp3FileRecord open, const PreviewSettings& settings,
                               const TagChoice& tag, Prompter& prompter,
                               const std::filesystem::path& playFile = {});

}  // namespace tarvolin::edit
