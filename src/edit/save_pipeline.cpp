#include "edit/save_pipeline.h"

#include <system_error>

#include "edit/messages.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

std::filesystem::path comparableName(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

std::filesystem::path askSaveFileName(Prompter& prompter,
                                      const std::set<std::filesystem::path>& taken) {
    for (;;) {
        std::filesystem::path chosen = prompter.askSaveFileName();
        if (chosen.empty()) {
            return {};
        }
        if (!pathExists(chosen) && !taken.contains(comparableName(chosen))) {
            return chosen;
        }
        prompter.show(messages::fileExists);
    }
}

}  // namespace tarvolin::edit
