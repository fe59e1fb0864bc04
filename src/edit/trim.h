#pragma once

#include <optional>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

// Checks a trim of the open file and chooses its output (the play file when request asks for
// it, else the save dialog). Returns no job when it showed a refusal or the dialog was
// cancelled. Clears request.saveToTempPath in every case.
std::optional<Job> planTrim(core::Mp3FileRecord open, const TrimSettings& settings,
                            const TagChoice& tag, TempOutputRequest& request, Prompter& prompter);

}  // namespace tarvolin::edit
