// Parts of the window tested on their own: the list message, the desktop's program lookup, the
// tool icons and the program's icon.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

#include "ui/main_window.h"
#include "ui/message_dialog.h"
#include "ui/mime_handlers.h"
#include "ui/toolbar_icons.h"

namespace tarvolin::ui::test {
namespace {

// However many lines, the message stays on screen with its OK button, and the lines scroll.
TEST(ListMessage, StaysWithinTheScreenAndScrolls) {
    // Under the offscreen platform this is the 1920 x 1080 screen, so each dialog must stay within
    // 1440 x 810.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int count : {2, 40, 20000}) {
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            lines << QStringLiteral("Part %1 song.mp3 - Name Allready Taken").arg(i + 1);
        }
        auto dialog = makeListMessage("Not written:", "Rodorir Udirar: Save Error",
                                      MessageIcon::Information, lines, nullptr);
        dialog->show();
        // Size is checked only once the window is exposed, when its layout has settled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_LE(dialog->height(), area.height() * 3 / 4) << count;
        EXPECT_LE(dialog->width(), area.width() * 3 / 4) << count;
        auto* list = dialog->findChild<QListWidget*>("ListMessageLines");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), count);
        auto* ok = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(ok, nullptr);
        // The OK box's rectangle, mapped into the dialog's coordinates, must lie wholly inside the
        // dialog, so it is never pushed off by the lines.
        EXPECT_TRUE(dialog->rect().contains(QRect(ok->mapTo(dialog.get(), QPoint()), ok->size())));
        // Only 20000 lines are sure to overflow the list; 2 or 40 may fit without a scroll bar.
        if (count == 20000) {
            EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
        }
    }
}

// The desktop's lists of programs, in a home and a system directory of their own.
class ProgramLookup : public ::testing::Test {
protected:
    // The four XDG variables are saved and pointed at an empty temporary tree, so the lookup sees
    // only the files a test puts there.
    void SetUp() override {
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            saved_.push_back({name, qgetenv(name)});
        }
        for (const char* sub : {"home/applications", "system/applications", "config", "etc"}) {
            QDir(root_.path()).mkpath(sub);
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root_.filePath("system")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root_.filePath("etc")));
    }
    // A variable that was null when saved is unset again rather than set to an empty value.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }
    // Paths are relative to the temporary root; the ASSERT only leaves this helper.
    void put(const QString& path, const QByteArray& text) {
        QFile file(root_.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir root_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

// The only program lists text/plain, and audio/mpeg's one association sits under Removed
// Associations and names no existing program, so only text/plain has a handler.
TEST_F(ProgramLookup, NoPlayerInstalledIsSeen) {
    put("system/applications/editor.desktop",
        "[Desktop Entry]\nName=Editor\nMimeType=text/plain;\n");
    put("config/mimeapps.list", "[Removed Associations]\naudio/mpeg=player.desktop;\n");
    EXPECT_FALSE(desktopHasHandler("audio/mpeg"));
    EXPECT_TRUE(desktopHasHandler("text/plain"));
}

TEST_F(ProgramLookup, EachWayOfNamingAPlayerIsFound) {
    const std::array<std::pair<const char*, const char*>, 4> ways = {{
        {"system/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=player.desktop;\n"},
        {"home/applications/player.desktop", "[Desktop Entry]\nMimeType=video/mp4;audio/*;\n"},
        {"config/mimeapps.list", "[Default Applications]\naudio/mpeg=player.desktop\n"},
        {"etc/mimeapps.list", "[Added Associations]\naudio/mpeg=player.desktop;\n"},
    }};
    for (const auto& [path, text] : ways) {
        put(path, text);
        EXPECT_TRUE(desktopHasHandler("audio/mpeg")) << path;
        QFile::remove(root_.filePath(path));
        EXPECT_FALSE(desktopHasHandler("audio/mpeg")) << path;
    }
}

// The four tools' pictures differ in colour at a glance: their hues lie far apart.
TEST(ToolIcons, TheFourToolsHaveHuesFarApart) {
    std::array<int, 4> hues{};
    // Only opaque, clearly coloured pixels (alpha above 200, saturation above 60) count, so
    // outlines and background do not pull the average grey.
    for (int image = 6; image <= 9; ++image) {
        const QImage picture = toolbarIcon(image).pixmap(32, 32).toImage();
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() > 200 && c.saturation() > 60) {
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                    ++n;
                }
            }
        }
        // More than 200 of the 1024 pixels of a 32 x 32 image must be coloured.
        ASSERT_GT(n, 200) << "image " << image << " is mostly colour";
        hues[static_cast<std::size_t>(image - 6)] =
            QColor::fromRgbF(r / n / 255, g / n / 255, b / n / 255).hslHue();
    }
    for (std::size_t i = 0; i < hues.size(); ++i) {
        for (std::size_t j = i + 1; j < hues.size(); ++j) {
            // Hues wrap at 360: 350 and 20 lie 330 apart directly but 30 around the circle, which
            // fails the 40 limit.
            const int apart = std::abs(hues[i] - hues[j]);
            EXPECT_GE(std::min(apart, 360 - apart), 40) << "images " << i + 6 << " and " << j + 6;
        }
    }
}

TEST(ProgramIcon, WindowHasItsIconAndTheDesktopEntryItIsMatchedWith) {
    // The desktop file name must match a .desktop file under packaging in the source tree.
    presentToDesktop();
    EXPECT_TRUE(QFile::exists(QString(TARVOLIN_SOURCE_DIR) + "/packaging/" +
                              QGuiApplication::desktopFileName() + ".desktop"));
    const QIcon icon = QGuiApplication::windowIcon();
    // Each requested size must come out at full width, not scaled down from a smaller picture.
    for (const int size : {16, 32, 48, 128}) {
        EXPECT_EQ(icon.pixmap(size, size).width(), size) << size;
    }
    // The tile's colour, as the desktop entry's icon has it.
    const QColor middle = icon.pixmap(128, 128).toImage().pixelColor(64, 120);
    // (64, 120) is near the bottom middle of the 128 pixel icon; blue 200 with red 150 passes,
    // while blue 180 with red 150 does not.
    EXPECT_GT(middle.blue(), middle.red() + 40);
}

}  // namespace
}  // namespace tarvolin::ui::test
