#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "ui/main_window.h"
#include "ui/qt_desktop.h"

namespace {

constexpr const char* kHelpText =
    "Usage: tarvolin [FILE...]\n"
    "Cuts and assembles MP3 files without re-encoding them, in a window: trim, split (at a\n"
    "length, to fit a floppy disk, at silences or by a CUE sheet), join, preview, and the\n"
    "ID3v1 and ID3v2 tags of every output.\n"
    "\n"
    "One FILE given is opened as File > Open/Add MP3 opens it; two or more go to the Join\n"
    "tool's list, in the order given.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The same work can be done without a window, from scripts: see 'tarvolin-cli --help'.\n"
    "Help > Contents opens the user guide.\n";

// --help and --version need no display: they are answered before Qt looks for one.
// Returns -1 when the window is to start.
int answerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelpText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvolin %s\n", TARVOLIN_VERSION_TEXT);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int status = answerWithoutWindow(argc, argv); status >= 0) {
        return status;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvolin"));
    tarvolin::ui::presentToDesktop();
    tarvolin::ui::QtDesktop desktop;
    tarvolin::ui::MainWindow window(desktop);
    desktop.setOwner(&window);
    // File > Exit ends the program at once; closing the window ends it too.
    QObject::connect(&window, &tarvolin::ui::MainWindow::exitRequested, &app,
                     [] { QCoreApplication::exit(0); });
    window.show();
    // The desktop entry hands over the files it was asked to open with the program.
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (!files.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    }
    return QApplication::exec();
}
