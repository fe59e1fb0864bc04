/*
 * Stands in for desktop services in UI tests: most dialog and message requests are recorded in
 * public lists, and dialogs answer from queues the test fills beforehand. An empty queue counts an
 * unexpected dialog and yields an empty string or false. Settings live in a map keyed section/key,
 * and tempDir comes from temp_'s path with a trailing slash.
 */
#include "fake_desktop.h"

#include <QFileInfo>

namespace tarvolin::ui::test {

// Answers are consumed in order, one per dialog.
QString FakeDesktop::answer(std::deque<QString>& answers) {
    if (answers.empty()) {
        ++unexpectedDialogs;
        return {};
    }
    QString next = answers.front();
    answers.pop_front();
    return next;
}

void FakeDesktop::message(const QString& text, const QString& title, MessageIcon icon,
                          const QStringList& details) {
    messages.push_back({text, title, icon, details});
}

bool FakeDesktop::question(const QString& text, const QString& title) {
    // Questions share the messages' record type, with no icon or details.
    questions.push_back({text, title, MessageIcon::None, {}});
    if (questionAnswers.empty()) {
        ++unexpectedDialogs;
        return false;
    }
    const bool yes = questionAnswers.front();
    questionAnswers.pop_front();
    return yes;
}

QString FakeDesktop::openCueSheetName(const QString&) {
    return answer(cueSheetAnswers);
}

QString FakeDesktop::openFileName(const QString& startDir) {
    openDialogs.push_back({QString(), startDir});
    return answer(openAnswers);
}

QString FakeDesktop::saveFileName(const QString& title, const QString& start) {
    ++saveDialogs;
    saveDialogsAsked.push_back({title, start});
    return answer(saveAnswers);
}

QString FakeDesktop::folderName(const QString& title, const QString& startDir) {
    folderDialogs.push_back({title, startDir});
    return answer(folderAnswers);
}

bool FakeDesktop::openWithShell(const QString& path) {
    // A suffix listed in noProgramFor fails and is not recorded in shellOpened.
    if (noProgramFor.contains(QFileInfo(path).suffix())) {
        return false;
    }
    shellOpened << path;
    return true;
}

void FakeDesktop::startTextEditor(const QString& path) {
    editorStarted << path;
}

QString FakeDesktop::tempDir() {
    // The trailing slash lets callers append a bare file name, as the UI tests do with
    // mp3temp.mp3.
    return temp_.path() + QLatin1Char('/');
}

QVariant FakeDesktop::readSetting(const QString& section, const QString& key,
                                  const QVariant& fallback) {
    return settings.value(section + QLatin1Char('/') + key, fallback);
}

void FakeDesktop::writeSetting(const QString& section, const QString& key, const QVariant& value) {
    settings.insert(section + QLatin1Char('/') + key, value);
}

QString FakeDesktop::programDir() {
    return programDirectory;
}

}  // namespace tarvolin::ui::test
