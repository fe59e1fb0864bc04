#pragma once

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <vector>

#include "ui/desktop.h"

namespace tarvolin::ui::test {

struct ShownMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    QStringList details;
};

// A file dialog as the window asked for it.
struct AskedDialog {
    QString title;
    QString start;
};

// A desktop that answers dialogs from a script and remembers everything it was asked to show.
// A dialog with no scripted answer is cancelled and counted as unexpected.
class FakeDesktop final : public Desktop {
public:
    std::deque<QString> openAnswers;
    std::deque<QString> cueSheetAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> folderAnswers;
    std::deque<bool> questionAnswers;
    int unexpectedDialogs = 0;
    int saveDialogs = 0;

    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> questions;  // no icon
    QStringList shellOpened;
    // Documents of these kinds (suffixes) have no program to open them: openWithShell says so.
    QStringList noProgramFor;
    std::vector<AskedDialog> openDialogs;
    std::vector<AskedDialog> saveDialogsAsked;
    std::vector<AskedDialog> folderDialogs;
    QStringList editorStarted;
    QMap<QString, QVariant> settings;  // "Section/Key"
    QString programDirectory = QStringLiteral("/opt/tarvolin/bin");

    void message(const QString& text, const QString& title, MessageIcon icon,
                 const QStringList& details) override;
    // Answers from questionAnswers; with none left it answers No, the default button.
    bool question(const QString& text, const QString& title) override;
    QString openFileName(const QString& startDir) override;
    QString openCueSheetName(const QString& startDir) override;
    QString saveFileName(const QString& title, const QString& start) override;
    QString folderName(const QString& title, const QString& startDir) override;
    bool openWithShell(const QString& path) override;
    void startTextEditor(const QString& path) override;
    QString tempDir() override;
    QVariant readSetting(const QString& section, const QString& key,
                         const QVariant& fallback) override;
    void writeSetting(const QString& section, const QString& key, const QVariant& value) override;
    QString programDir() override;

private:
    QString answer(std::deque<QString>& answers);

    QTemporaryDir temp_;
};

}  // namespace tarvolin::ui::test
