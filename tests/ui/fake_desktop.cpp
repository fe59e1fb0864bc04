#include "fake_desktop.h"

namespace tarvolin::ui::test {

QString FakeDesktop::answer(std::deque<QString>& answers) {
    if (answers.empty()) {
        ++unexpectedDialogs;
        return {};
    }
    QString next = answers.front();
    answers.pop_front();
    return next;
}

void FakeDesktop::message(const QString& text, const QString& title, MessageIcon icon) {
    messages.push_back({text, title, icon});
}

bool FakeDesktop::question(const QString& text, const QString& title) {
    questions.push_back({text, title});
    if (questionAnswers.empty()) {
        ++unexpectedDialogs;
        return false;
    }
    const bool yes = questionAnswers.front();
    questionAnswers.pop_front();
    return yes;
}

QString FakeDesktop::openFileName() {
    return answer(openAnswers);
}

QString FakeDesktop::saveFileName() {
    ++saveDialogs;
    return answer(saveAnswers);
}

QString FakeDesktop::folderName(const QString&) {
    return answer(folderAnswers);
}

void FakeDesktop::openWithShell(const QString& path) {
    shellOpened << path;
}

void FakeDesktop::startTextEditor(const QString& path) {
    editorStarted << path;
}

QString FakeDesktop::tempDir() {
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
