#pragma once

#include <filesystem>
#include <string_view>

namespace tarvolin::edit {

enum class Icon { error, information };

// One message box: its text, its title and its icon, exactly as the user sees them.
struct Message {
    std::string_view text;
    std::string_view title;
    Icon icon = Icon::error;

    friend bool operator==(const Message&, const Message&) = default;
};

// How a plan talks to the person at the controls (the window's dialogs, the command line's
// arguments and stderr, a test's script). Only plans use it, on the caller's thread; a run never
// asks anything.
class Prompter {
public:
    virtual ~Prompter() = default;
    // The save-file dialog, nothing more: the path chosen, or an empty path when cancelled.
    // Refusing names that exist is the engine's job (askSaveFileName in save_pipeline.h).
    virtual std::filesystem::path askSaveFileName() = 0;
    // A modal message box with one OK button.
    virtual void message(std::string_view text, std::string_view title, Icon icon) = 0;
    // A modal Yes/No question: true for Yes. No is the default, so a hasty Enter does nothing.
    virtual bool confirm(std::string_view text, std::string_view title) = 0;

    void show(const Message& m) { message(m.text, m.title, m.icon); }
};

}  // namespace tarvolin::edit
