// The window on small screens: it fits the screen's work area and every control can be reached,
// scrolling where the screen is smaller than the window's natural size; where the screen holds
// that size, the window has it and nothing scrolls.
// Usage: ui_screen_fit_tests WIDTH HEIGHT [gtest options]; the scale comes from QT_SCALE_FACTOR.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "offscreen_screen.h"
#include "ui/main_window.h"

namespace tarvolin::ui::test {
namespace {

// Each test builds a fresh window on the fake desktop and shows it. Processing events lets the
// layout settle before any geometry is read. Form1Scroll holds the tool panels that must scroll on
// small screens.
class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(desktop);
        window->show();
        QApplication::processEvents();
        scroll = window->findChild<QScrollArea*>(QStringLiteral("Form1Scroll"));
        ASSERT_NE(scroll, nullptr);
    }
    QRect inWindow(const QWidget* w) const {
        // Positions are mapped into window coordinates, so a control and the scroll viewport can
        // be compared in one frame.
        return {w->mapTo(window.get(), QPoint(0, 0)), w->size()};
    }

    FakeDesktop desktop;
    std::unique_ptr<MainWindow> window;
    QScrollArea* scroll = nullptr;
};

TEST_F(ScreenFit, WindowFitsTheWorkArea) {
    const QRect area = window->screen()->availableGeometry();
    // frameGeometry includes the decorations, so the whole window, not just its client area, must
    // lie in the work area.
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << "window " << window->width() << "x" << window->height() << " on " << area.width() << "x"
        << area.height();
    // A minimum size larger than the work area would force the window past the screen's edge.
    EXPECT_LE(window->minimumWidth(), area.width());
    EXPECT_LE(window->minimumHeight(), area.height());
    EXPECT_TRUE(window->rect().contains(inWindow(window->statusBar())));
}

TEST_F(ScreenFit, EveryControlOfEveryToolCanBeReached) {
    for (const Tool tool : kAllTools) {
        window->selectTool(tool);
        QApplication::processEvents();
        const QRect viewport = inWindow(scroll->viewport());
        QList<QWidget*> controls;
        for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
            if (w->isVisible() &&
                (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                 qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w))) {
                controls << w;
            }
        }
        // More than ten controls must be found, so that an empty or wrong search cannot pass.
        ASSERT_GT(controls.size(), 10);
        for (QWidget* w : controls) {
            // The whole control, not only a text cursor in it (which ensureWidgetVisible takes).
            const QPoint centre = w->mapTo(scroll->widget(), w->rect().center());
            // The margins of half the size plus one around the centre make the scroll area bring
            // the whole rectangle of the control into view.
            scroll->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
            QApplication::processEvents();
            const QRect r = inWindow(w);
            EXPECT_TRUE(viewport.contains(r))
                << w->objectName().toStdString() << " of tool " << toolIndex(tool) + 1 << " at "
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " viewport "
                << viewport.x() << "," << viewport.y() << " " << viewport.width() << "x"
                << viewport.height();
            // Laid out at its own size, not squeezed.
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
        }
    }
}

TEST_F(ScreenFit, WhereTheScreenHoldsItTheWindowHasItsNaturalSizeAndNothingScrolls) {
    const QSize natural = window->sizeHint();
    const QRect area = window->screen()->availableGeometry();
    // The test is skipped unless the work area exceeds the natural size by these margins, since a
    // window that must shrink is expected to scroll instead.
    if (natural.width() + 8 > area.width() || natural.height() + 40 > area.height()) {
        GTEST_SKIP() << "this screen is smaller than the window";
    }
    // The expected size is the size hint grown to the minimum size wherever the hint is smaller.
    EXPECT_EQ(window->size(), natural.expandedTo(window->minimumSize()));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace tarvolin::ui::test

int main(int argc, char** argv) {
    // WIDTH and HEIGHT are needed before QApplication exists. Without them, the program prints
    // usage and exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_screen_fit_tests WIDTH HEIGHT [gtest options]\n");
        return 2;
    }
    // The temporary directory lives until main returns, so the screen setup written into it stays
    // available to QApplication for the whole run.
    QTemporaryDir configDir;
    tarvolin::ui::test::useOffscreenScreen(configDir.path(), std::atoi(argv[1]),
                                           std::atoi(argv[2]));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
