#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fake_desktop.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"
#include "ui/main_window.h"

namespace tarvolin::ui::test {

// One window on a scripted desktop, and a directory for the files a test makes.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { makeWindow(); }
    void TearDown() override;

    // (Re)creates the window, as a new start of the program would.
    void makeWindow();

    // A child of the window by object name; fails the test when there is none.
    template <typename T>
    T* find(const QString& name) const {
        T* child = window->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << "no " << name.toStdString();
        return child;
    }
    QString textOf(const QString& name) const;

    void trigger(const QString& actionName);
    void click(const QString& buttonName);

    // Writes a file into the test's directory and returns its path.
    QString write(const std::string& name, const tarvolin::test::Bytes& bytes);
    QString pathOf(const std::string& name) const;
    // Opens path through File > Open.
    void open(const QString& path);
    // Drops paths onto the join list, as a file manager would.
    void drop(const QStringList& paths);
    // Drags the files onto target and drops them there.
    void dropOn(QWidget* target, const QStringList& paths);
    // Lets the event loop run until the save in progress has finished.
    void waitForRun();
    // Lets the event loop run until done() holds or 30 s have passed; says whether it held.
    // (Qt's QTRY_ macros return quietly on failure, which a GoogleTest body does not notice.)
    bool waitUntil(const std::function<bool()>& done);
    // Opens a short file, plays it trimmed and returns the play file handed to the player.
    QString playTrimmed();
    // Makes the files closing the window removes; the play directory is among them.
    QStringList makeScratchFiles();
    // The join list's lines, top to bottom.
    QStringList joinLines() const;
    // Files in the test's directory, by name.
    QStringList filesInDir() const;

    FakeDesktop desktop;
    std::unique_ptr<MainWindow> window;
    tarvolin::test::TempDir dir;
};

using tarvolin::test::concat;
using tarvolin::test::slice;
tarvolin::test::Bytes readBytes(const QString& path);

}  // namespace tarvolin::ui::test
