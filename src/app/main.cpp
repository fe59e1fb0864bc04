#include <QApplication>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/qt_desktop.h"

int main(int argc, char* argv[]) {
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
