#pragma once

#include <filesystem>
#include <set>

#include "edit/prompter.h"

namespace tarvolin::edit {

// A path in the form names are compared in: absolute, without "." and ".." steps.
std::filesystem::path comparableName(const std::filesystem::path& path);

// The save dialog with the engine's rules: asks until the answer is a name that neither exists
// nor is in taken (comparable names, as comparableName gives them), showing "File Allready
// Exists Please Enter A New File Name." each time, or until the user cancels (empty path).
// Also what the batch panel's join-file Browse button calls.
std::filesystem::path askSaveFileName(Prompter& prompter,
                                      const std::set<std::filesystem::path>& taken = {});
// The same for one section of several: the dialog says which (Prompter::askSectionFileName).
std::filesystem::path askSectionFileName(Prompter& prompter,
                                         const std::set<std::filesystem::path>& taken,
                                         const SaveRequest& request);

}  // namespace tarvolin::edit
