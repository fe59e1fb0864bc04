#include "ui/desktop_prompter.h"

#include "ui/desktop.h"
#include "ui/record_text.h"

namespace tarvolin::ui {

std::filesystem::path DesktopPrompter::askSaveFileName() {
    return toPath(desktop_.saveFileName());
}

void DesktopPrompter::message(std::string_view text, std::string_view title, edit::Icon icon) {
    desktop_.message(
        fromUtf8(text), fromUtf8(title),
        icon == edit::Icon::information ? MessageIcon::Information : MessageIcon::Error);
}

bool DesktopPrompter::confirm(std::string_view text, std::string_view title) {
    return desktop_.question(fromUtf8(text), fromUtf8(title));
}

}  // namespace tarvolin::ui
