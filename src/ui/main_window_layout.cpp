// The window's size and place: its first size fitted to the screen, the contents scrolling when
// the screen is smaller than they are, and the position kept in the settings and on a screen.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/toolbar_icons.h"
#include "ui/twips.h"

namespace tarvolin::ui {
namespace {

// The window's client area as designed, in twips.
constexpr int kDesignWidth = 10095;
constexpr int kDesignHeight = 6585;
constexpr int kDefaultPosition = 1000;  // twips, for a first run

const QString kSettings = QStringLiteral("Settings");
const QString kMainLeft = QStringLiteral("MainLeft");
const QString kMainTop = QStringLiteral("MainTop");

// A scroll area that asks for the whole of its contents, so that the window's natural size is
// the size of everything in it; it scrolls only when the window is held smaller than that.
class ClientScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget() != nullptr ? widget()->sizeHint() + QSize(frame, frame)
                                   : QScrollArea::sizeHint();
    }
};

QRect availableArea(const QScreen* screen) {
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

// The screen showing most of rect, or none when rect lies off every screen.
QScreen* screenShowing(const QRect& rect) {
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

void presentToDesktop() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QGuiApplication::setWindowIcon(appIcon());
}

QScrollArea* MainWindow::makeScrollArea(QWidget* content) {
    scroll_ = new ClientScroll(this);
    scroll_->setObjectName(QStringLiteral("Form1Scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(content);
    return scroll_;
}

// Room for the window's frame and title bar, which the window manager adds outside the window;
// its real size is known only once the window is on screen.
static QSize frameAllowance(const QWidget& window) {
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    if (window.isVisible() && !frame.isEmpty()) {
        return frame;
    }
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {8, title + 8};
}

void MainWindow::fitToScreen() {
    const QSize design(twipsX(*this, kDesignWidth), twipsY(*this, kDesignHeight));
    naturalSize_ = sizeHint().expandedTo(design);
    const QSize room = availableArea(screen()).size() - frameAllowance(*this);
    const QSize first = naturalSize_.boundedTo(room);
    // Not below the first size: the arrangement stays whole on any screen that holds it.
    setMinimumSize(first);
    resize(first);
}

void MainWindow::screenChanged() {
    // On a smaller screen the smallest size shrinks with it, so the window still fits.
    const QSize room = availableArea(screen()).size() - frameAllowance(*this);
    setMinimumSize(naturalSize_.boundedTo(room));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && windowHandle() != nullptr) {
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::screenChanged,
                Qt::UniqueConnection);
    }
}

QPoint MainWindow::keptOnScreen(QPoint topLeft) const {
    const QRect wanted(topLeft, frameGeometry().size().expandedTo(size()));
    const QRect area = availableArea(screenShowing(wanted));
    const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - wanted.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - wanted.height()));
    return {x, y};
}

void MainWindow::restorePosition() {
    bool ok = false;
    int left = desktop_.readSetting(kSettings, kMainLeft, kDefaultPosition).toInt(&ok);
    if (!ok) {
        left = kDefaultPosition;
    }
    int top = desktop_.readSetting(kSettings, kMainTop, kDefaultPosition).toInt(&ok);
    if (!ok) {
        top = kDefaultPosition;
    }
    // A position stored on another, larger screen would put the window out of sight.
    move(keptOnScreen(QPoint(twipsX(*this, left), twipsY(*this, top))));
}

void MainWindow::savePosition() {
    desktop_.writeSetting(kSettings, kMainLeft, pixelsToTwips(pos().x(), logicalDpiX()));
    desktop_.writeSetting(kSettings, kMainTop, pixelsToTwips(pos().y(), logicalDpiY()));
}

}  // namespace tarvolin::ui
