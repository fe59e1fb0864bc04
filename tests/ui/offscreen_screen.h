#pragma once

#include <QFile>
#include <QString>

namespace tarvolin::ui::test {

// Has Qt's offscreen platform show one screen of width x height device pixels, through a
// configuration file written into dir. Call before the QApplication is made. Windows get no
// frame, as on a display without a window manager.
inline void useOffscreenScreen(const QString& dir, int width, int height) {
    const QString path = dir + QStringLiteral("/offscreen.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "test",
        "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

}  // namespace tarvolin::ui::test
