/*
 * Asks the user for save names until the answer is new. A name is new when it neither exists on
 * disk nor matches a name already chosen for the same run. Names are compared after being made
 * absolute and normalised, so different spellings of one path count as the same name.
 */
#include "edit/save_pipeline.h"

#include <system_error>

#include "edit/messages.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

std::filesystem::path comparableName(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If absolute() fails, the path as given is normalised instead, so the comparison still works,
    // though only lexically.
    return (ec ? path : absolute).lexically_normal();
}

namespace {

template <class Ask>
std::filesystem::path askUntilNew(Prompter& prompter, const std::set<std::filesystem::path>& taken,
                                  Ask ask) {
    // The loop has no limit on retries; it ends only on a new name or on an empty path, which
    // means the user cancelled.
    for (;;) {
        std::filesystem::path chosen = ask();
        if (chosen.empty()) {
            return {};
        }
        // taken holds comparable names, so chosen is converted the same way before the lookup.
        // With the current directory /m, "x/../a.mp3" then matches an earlier "a.mp3".
        if (!pathExists(chosen) && !taken.contains(comparableName(chosen))) {
            return chosen;
        }
        prompter.explain(messages::fileExists, chosen.filename().string());
    }
}

}  // namespace

std::filesystem::path askSaveFileName(Prompter& prompter,
                                      const std::set<std::filesystem::path>& taken) {
    return askUntilNew(prompter, taken, [&] { return prompter.askSaveFileName(); });
}

std::filesystem::path askSectionFileName(Prompter& prompter,
                                         const std::set<std::filesystem::path>& taken,
                                         const SaveRequest& request) {
    return askUntilNew(prompter, taken, [&] { return prompter.askSectionFileName(request); });
}

}  // namespace tarvolin::edit
