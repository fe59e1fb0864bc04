#pragma once

#include <optional>
#include <string>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"

namespace tarvolin::edit {

struct SplitPlan {
    // Texts for SplitTextFrames and SplitTextTotal, written back even when there is no job;
    // an empty text leaves its field as it is.
    std::string framesText;
    std::string totalText;
    std::optional<Job> job;
};

// Checks a split of the open file and asks one new name per section ("Save section 3 of 34",
// offering "song - part 03.mp3"), or with settings.namesByPattern one pattern for them all; a
// name already given to an earlier section is refused like an existing file. The run writes every
// section that holds frames (one that would begin past the analysed end is listed in skipped), and
// the sections appear together once all are whole.
SplitPlan planSplit(core::Mp3FileRecord open, const SplitSettings& settings, const TagChoice& tag,
                    Prompter& prompter);

}  // namespace tarvolin::edit
