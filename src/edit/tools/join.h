#pragma once

#include <optional>
#include <vector>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

// Whether joined output needs a Xing frame: the first file is VBR, or any bit-rate text differs
// from the first file's.
bool joinIsVbr(const std::vector<core::Mp3FileRecord>& files);

// Checks a join of the list and asks for the output name.
std::optional<Job> planJoin(const core::Mp3FileRecord& open, const JoinSettings& settings,
                            const TagChoice& tag, Prompter& prompter);

}  // namespace tarvolin::edit
