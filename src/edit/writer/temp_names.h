#pragma once

#include <filesystem>
#include <string>

// The hidden names outputs wait under until they are committed: ".<name>.tarvolin-<owner>-XXXXXX",
// where owner is the writing process (its id and its start time). A process killed outright
// (SIGKILL, a crash, power loss with the directory kept) leaves its finished but uncommitted
// outputs under such names; the next run that writes into the directory removes those whose
// owner is gone.
namespace tarvolin::edit {

// ".<name>.tarvolin-<owner>-" for target; the caller adds the random part.
std::string temporaryStem(const std::filesystem::path& target);

// Removes the hidden temporary files in dir whose owner no longer runs. Leaves every other entry
// alone, names without an owner included; never throws.
void removeStaleTemporaries(const std::filesystem::path& dir) noexcept;

}  // namespace tarvolin::edit
