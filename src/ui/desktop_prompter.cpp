/*
 * Turns the engine's Prompter calls into desktop dialogs. The three save questions each build a
 * title and go through ask, which starts the dialog from recent_ and the suggested name and then
 * gives the choice back to recent_. Messages and confirmations go straight to desktop_, converted
 * from UTF-8.
 */
#include "ui/desktop_prompter.h"

#include <QDir>

#include "ui/desktop.h"
#include "ui/record_text.h"

namespace tarvolin::ui {
namespace {

// Only information maps to Information; every other engine icon is shown as Error.
MessageIcon toDesktop(edit::Icon icon) {
    return icon == edit::Icon::information ? MessageIcon::Information : MessageIcon::Error;
}

}  // namespace

std::filesystem::path DesktopPrompter::ask(const QString& title, const std::string& suggestedName) {
    QString start = recent_.folder(RecentPlaces::Folder::save);
    // Example: with a remembered folder and the name "part 1.mp3", the dialog starts at that
    // folder joined with the name; with no remembered folder it starts at the bare name.
    if (!suggestedName.empty()) {
        start = start.isEmpty() ? fromUtf8(suggestedName)
                                : QDir(start).filePath(fromUtf8(suggestedName));
    }
    const QString chosen = desktop_.saveFileName(title, start);
    recent_.rememberFolderOf(RecentPlaces::Folder::save, chosen);
    return toPath(chosen);
}

std::filesystem::path DesktopPrompter::askSaveFileName() {
    return ask(QStringLiteral("Save MP3"), {});
}

std::filesystem::path DesktopPrompter::askSectionFileName(const edit::SaveRequest& request) {
    return ask(QStringLiteral("Save section %1 of %2").arg(request.section).arg(request.sections),
               request.suggestedName);
}

std::filesystem::path DesktopPrompter::askNamePattern(const edit::SaveRequest& request) {
    return ask(QStringLiteral("Name all %1 sections: {n} becomes the section number")
                   .arg(request.sections),
               request.suggestedName);
}

void DesktopPrompter::message(std::string_view text, std::string_view title, edit::Icon icon) {
    desktop_.message(fromUtf8(text), fromUtf8(title), toDesktop(icon));
}

void DesktopPrompter::explain(const edit::Message& m, std::string_view detail) {
    desktop_.message(fromUtf8(m.text), fromUtf8(m.title), toDesktop(m.icon), {fromUtf8(detail)});
}

bool DesktopPrompter::confirm(std::string_view text, std::string_view title) {
    return desktop_.question(fromUtf8(text), fromUtf8(title));
}

}  // namespace tarvolin::ui
