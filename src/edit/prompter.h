#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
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

// What one of several save dialogs is for: the split's sections are asked one by one (or by one
// pattern), and a dialog says which section it names and offers a name to start from.
struct SaveRequest {
    std::int64_t section = 0;   // from 1; 0 for the pattern that names every section
    std::int64_t sections = 0;  // how many there are
    std::string suggestedName;  // a file name without a directory; empty: none

    friend bool operator==(const SaveRequest&, const SaveRequest&) = default;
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

    // The save dialog for section request.section of request.sections. By default the plain one.
    virtual std::filesystem::path askSectionFileName(const SaveRequest& request) {
        (void)request;
        return askSaveFileName();
    }
    // One name for every section, in which "{n}" stands for the section number; empty when
    // cancelled. Only asked when the settings ask for names by pattern.
    virtual std::filesystem::path askNamePattern(const SaveRequest& request) {
        (void)request;
        return {};
    }
    // A message box with a second line that says what it is about (a file's name); by default
    // the message alone.
    virtual void explain(const Message& m, std::string_view detail) {
        (void)detail;
        show(m);
    }

    void show(const Message& m) { message(m.text, m.title, m.icon); }
};

}  // namespace tarvolin::edit
