// Takes the picture of the window for the README: the window with a file open, as a person
// would see it, grabbed to a PNG. Not a test; scripts/screenshot runs it under a virtual display.
// Usage: ui_screenshot FILE.mp3 OUT.png [TOOL] [screen]; with "screen" the picture is the whole
// screen, to show the window on it.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "edit/lengths.h"
#include "fake_desktop.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_screenshot FILE.mp3 OUT.png [TOOL 1-5]\n");
        return 2;
    }
    tarvolin::ui::presentToDesktop();
    tarvolin::ui::test::FakeDesktop desktop;
    tarvolin::ui::MainWindow window(desktop);
    window.show();
    // TOOL counts the tools from 1, as the Tools menu lists them.
    const int tool = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1;
    if (tool < 1 || tool > static_cast<int>(tarvolin::ui::kAllTools.size())) {
        std::fprintf(stderr, "ui_screenshot: TOOL is 1 to 5\n");
        return 2;
    }
    window.selectTool(tarvolin::ui::kAllTools[static_cast<std::size_t>(tool - 1)]);
    desktop.openAnswers.push_back(QString::fromLocal8Bit(argv[1]));
    window.openMp3Command();
    if (!window.openFile().isOpen()) {
        std::fprintf(stderr, "ui_screenshot: could not open %s\n", argv[1]);
        return 1;
    }
    // The Trim tool shows its cut points on the overview: a tenth of the file off each end.
    if (tool == 1) {
        const std::int64_t tenth = window.openFile().frameCount / 10;
        for (const char* n : {"0", "1"}) {
            window.findChild<QLineEdit*>(QStringLiteral("TrimTextSec") + QLatin1String(n))
                ->setText(QString::number(tarvolin::edit::fieldMsForFrames(tenth)));
            window.findChild<QLineEdit*>(QStringLiteral("TrimTextFrames") + QLatin1String(n))
                ->setText(QString::number(tenth));
        }
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    int status = 1;
    // Once the window has been laid out and painted, and the levels measured.
    QTimer::singleShot(2000, &window, [&] {
        const bool wholeScreen = argc > 4 && QString::fromLocal8Bit(argv[4]) == "screen";
        const QPixmap picture = wholeScreen ? window.screen()->grabWindow(0) : window.grab();
        status = picture.save(out) ? 0 : 1;
        QCoreApplication::quit();
    });
    QApplication::exec();
    return status;
}
