#pragma once

#include <filesystem>
#include <vector>

#include "edit/prompter.h"

namespace tarvolin::edit {

// The save dialog with the engine's rules: asks until the answer is a name that neither exists
// nor is in taken (showing "File Allready Exists Please Enter A New File Name." each time), or
// the user cancels (empty path). Also what the batch panel's join-file Browse button calls.
std::filesystem::path askSaveFileName(Prompter& prompter,
                                      const std::vector<std::filesystem::path>& taken = {});

}  // namespace tarvolin::edit
