#pragma once

#include "edit/prompter.h"

namespace tarvolin::ui {

class Desktop;

// The engine's questions and messages, put to the user through the desktop's dialogs.
class DesktopPrompter final : public edit::Prompter {
public:
    explicit DesktopPrompter(Desktop& desktop) : desktop_(desktop) {}

    std::filesystem::path askSaveFileName() override;
    void message(std::string_view text, std::string_view title, edit::Icon icon) override;
    bool confirm(std::string_view text, std::string_view title) override;

private:
    Desktop& desktop_;
};

}  // namespace tarvolin::ui
