/*
 * Backs the WindowTest fixture: each test drives one MainWindow built on the scripted FakeDesktop,
 * and files it makes go into dir. Answers for open, save and folder dialogs are queued on desktop
 * before the action that asks for them, and what the window did (dialogs asked, messages, paths
 * handed to the shell) is read back from desktop afterwards. Actions that start a save or play run
 * in the background, so a test calls waitForRun before it checks their results.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "ui/record_text.h"

namespace tarvolin::ui::test {

// Assigning the new window destroys the old one only after the new one is built; both share the
// same desktop, so the second starts from whatever the first left in it.
void WindowTest::makeWindow() {
    window = std::make_unique<MainWindow>(desktop);
    window->show();
}

// A run still going is cancelled and waited out first, so the window is never destroyed while
// isRunning still holds.
void WindowTest::TearDown() {
    if (window && window->isRunning()) {
        window->cancelRun();
        waitForRun();
    }
    window.reset();
}

// Line edits are tried before labels; a name that matches neither fails the test without stopping
// it, and the empty string returned makes any comparison with it fail too.
QString WindowTest::textOf(const QString& name) const {
    if (auto* edit = window->findChild<QLineEdit*>(name)) {
        return edit->text();
    }
    if (auto* label = window->findChild<QLabel*>(name)) {
        return label->text();
    }
    ADD_FAILURE() << "no text widget " << name.toStdString();
    return {};
}

// The ASSERT only returns from this helper, and find has already recorded a failure, so a missing
// action gives two failures and the test goes on.
void WindowTest::trigger(const QString& actionName) {
    QAction* action = find<QAction>(actionName);
    ASSERT_NE(action, nullptr);
    action->trigger();
}

void WindowTest::click(const QString& buttonName) {
    QPushButton* button = find<QPushButton>(buttonName);
    ASSERT_NE(button, nullptr);
    button->click();
}

QString WindowTest::write(const std::string& name, const tarvolin::test::Bytes& bytes) {
    return toQString(dir.write(name, bytes));
}

QString WindowTest::pathOf(const std::string& name) const {
    return toQString(dir.file(name));
}

// The answer must be queued before the trigger, since the open dialog is answered while the action
// runs.
void WindowTest::open(const QString& path) {
    desktop.openAnswers.push_back(path);
    trigger(QStringLiteral("menuFileOpen"));
}

void WindowTest::drop(const QStringList& paths) {
    auto* list = find<QListWidget>(QStringLiteral("JoinListMP3"));
    ASSERT_NE(list, nullptr);
    dropOn(list->viewport(), paths);
}

// The enter event must be accepted before the drop is sent, as a real drag never drops on a widget
// that refused it.
void WindowTest::dropOn(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime.setUrls(urls);
    // (5, 5) lies just inside the target, so both events land on it rather than on a border.
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    // The window takes the files in once the drop itself is over.
    QApplication::processEvents();
}

// Polls with up to 20 ms of event handling per pass and fails after 60 s; the last processEvents
// handles whatever the final pass queued.
void WindowTest::waitForRun() {
    QElapsedTimer timer;
    timer.start();
    while (window->isRunning()) {
        ASSERT_LT(timer.elapsed(), 60'000) << "the save did not end";
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QApplication::processEvents();
}

// Returns false rather than asserting, so the caller decides whether a timeout is fatal.
bool WindowTest::waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30'000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Fails softly when the player was never called and returns an empty path, so the caller can still
// go on.
QString WindowTest::playTrimmed() {
    open(write("play.mp3", tarvolin::test::cbrStream(100).bytes));
    window->findChild<QLineEdit*>(QStringLiteral("TrimTextSec0"))->setText(QStringLiteral("1000"));
    click(QStringLiteral("TrimButtonPreview"));
    waitForRun();
    EXPECT_FALSE(desktop.shellOpened.isEmpty()) << "nothing was played";
    return desktop.shellOpened.isEmpty() ? QString() : desktop.shellOpened.constLast();
}

// Opening the dump write-only creates it empty; the list holds the play file, its folder and the
// dump.
QStringList WindowTest::makeScratchFiles() {
    const QString playFile = playTrimmed();
    const QString dump = desktop.tempDir() + QStringLiteral("mpegdata.txt");
    QFile file(dump);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return {playFile, QFileInfo(playFile).absolutePath(), dump};
}

// A missing join list gives an empty list rather than a crash.
QStringList WindowTest::joinLines() const {
    QStringList lines;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("JoinListMP3"));
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

// Hidden files count, directories do not, and names come sorted so tests can compare whole lists.
QStringList WindowTest::filesInDir() const {
    return QDir(toQString(dir.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

tarvolin::test::Bytes readBytes(const QString& path) {
    return tarvolin::test::readFile(toPath(path));
}

}  // namespace tarvolin::ui::test
