#include <QApplication>

#include "ui/main_window.h"
#include "ui/qt_desktop.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvolin"));
    tarvolin::ui::QtDesktop desktop;
    tarvolin::ui::MainWindow window(desktop);
    desktop.setOwner(&window);
    // File > Exit ends the program at once; closing the window ends it too.
    QObject::connect(&window, &tarvolin::ui::MainWindow::exitRequested, &app,
                     [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
