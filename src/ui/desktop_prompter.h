#pragma once

#include "edit/prompter.h"
#include "ui/recent_places.h"

namespace tarvolin::ui {

class Desktop;

// The engine's questions and messages, put to the user through the desktop's dialogs. Save
// dialogs start in the folder the last one ended in.
class DesktopPrompter final : public edit::Prompter {
public:
    explicit DesktopPrompter(Desktop& desktop) : desktop_(desktop), recent_(desktop) {}

    std::filesystem::path askSaveFileName() override;
    std::filesystem::path askSectionFileName(const edit::SaveRequest& request) override;
    std::filesystem::path askNamePattern(const edit::SaveRequest& request) override;
    void message(std::string_view text, std::string_view title, edit::Icon icon) override;
    void explain(const edit::Message& m, std::string_view detail) override;
    bool confirm(std::string_view text, std::string_view title) override;

private:
    std::filesystem::path ask(const QString& title, const std::string& suggestedName);

    Desktop& desktop_;
    RecentPlaces recent_;
};

}  // namespace tarvolin::ui
