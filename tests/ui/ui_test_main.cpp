#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "offscreen_screen.h"

// The window's tests need a QApplication; without a display they use Qt's offscreen platform,
// with one screen of a desktop's size (the platform's own is 800 x 600).
int main(int argc, char** argv) {
    QTemporaryDir configDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        tarvolin::ui::test::useOffscreenScreen(configDir.path(), 1920, 1080);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
