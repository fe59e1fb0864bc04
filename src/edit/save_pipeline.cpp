#include "edit/save_pipeline.h"

#include <algorithm>
#include <system_error>

#include "edit/files.h"
#include "edit/messages.h"

namespace tarvolin::edit {

namespace {

bool nameTaken(const std::filesystem::path& path, const std::vector<std::filesystem::path>& taken) {
    if (pathExists(path)) {
        return true;
    }
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    return std::any_of(taken.begin(), taken.end(), [&](const std::filesystem::path& other) {
        return std::filesystem::absolute(other, ec).lexically_normal() == absolute;
    });
}

}  // namespace

std::filesystem::path askSaveFileName(Prompter& prompter,
                                      const std::vector<std::filesystem::path>& taken) {
    for (;;) {
        std::filesystem::path chosen = prompter.askSaveFileName();
        if (chosen.empty()) {
            return {};
        }
        if (!nameTaken(chosen, taken)) {
            return chosen;
        }
        prompter.show(messages::fileExists);
    }
}

}  // namespace tarvolin::edit
