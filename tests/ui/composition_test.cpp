// The window as it starts: its commands, panels, texts, size and position, and what closing it
// leaves behind.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <array>

#include "ui/twips.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

// The order matches kAllTools, so index n-1 pairs a name with its Tool value; each name also forms
// the frame, help frame, menu and toolbar object names.
constexpr std::array<const char*, 5> kToolNames = {"Trim", "Split", "Join", "Preview", "Batch"};

// Only the Trim panels show at start; the other four tools' frames and help frames must be hidden.
TEST_F(WindowTest, StartsOnTheTrimToolWithItsInitialTexts) {
    EXPECT_EQ(window->windowTitle(), "Tarvolin - Version 1.0");
    EXPECT_EQ(window->currentTool(), Tool::trim);
    EXPECT_EQ(textOf("ToolLabelTitle"), " Trim Tool");
    EXPECT_TRUE(find<QFrame>("TrimFrame")->isVisible());
    EXPECT_TRUE(find<QFrame>("TrimHelpFrame")->isVisible());
    for (const char* tool : {"Split", "Join", "Preview", "Batch"}) {
        EXPECT_FALSE(find<QFrame>(QString(tool) + "Frame")->isVisible()) << tool;
        EXPECT_FALSE(find<QFrame>(QString(tool) + "HelpFrame")->isVisible()) << tool;
    }
    EXPECT_EQ(textOf("StatusPanel1"), "Status:");
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
    EXPECT_EQ(textOf("StatusPanel3"), "Tarvolin");
    // The progress and cancel controls start hidden.
    EXPECT_FALSE(find<QWidget>("StatusProgress")->isVisible());
    EXPECT_FALSE(find<QWidget>("StatusCancel")->isVisible());
    EXPECT_EQ(textOf("currentfiletext"), "None");
    // All thirteen info rows, mp3infoedit1 to mp3infoedit13, start as None.
    for (int row = 1; row <= 13; ++row) {
        EXPECT_EQ(textOf(QString("mp3infoedit%1").arg(row)), "None") << row;
    }
    EXPECT_FALSE(find<QPushButton>("mp3infoeditbutton")->isEnabled());

    // Starting texts of the tool inputs; the Preview and Batch sizes are expected as the exact
    // strings given here.
    const std::array<std::pair<const char*, const char*>, 14> fields = {{
        {"TrimTextSec0", "0"},
        {"TrimTextSec1", "0"},
        {"TrimTextFrames0", "0"},
        {"TrimTextFrames1", "0"},
        {"SplitTextSec", "0"},
        {"SplitTextFrames", "0"},
        {"SplitTextTotal", "0"},
        {"PreviewTextSec", "10000"},
        {"PreviewTextFrames", "385"},
        {"BatchTextSource", "None"},
        {"BatchTextOutput", "None"},
        {"BatchJoinTextFile", "None"},
        {"BatchSplitTextSec", "10000"},
        {"BatchPreviewTextFrames", "385"},
    }};
    for (const auto& [name, text] : fields) {
        EXPECT_EQ(textOf(name), text) << name;
    }
    // These six fields must be read-only, while the remaining inputs have only their text checked.
    for (const char* locked : {"TrimTextFrames0", "SplitTextFrames", "SplitTextTotal",
                               "PreviewTextFrames", "currentfiletext", "BatchTextSource"}) {
        EXPECT_TRUE(find<QLineEdit>(locked)->isReadOnly()) << locked;
    }
    // The Batch tool list starts on its first entry and both option boxes start unchecked.
    EXPECT_EQ(find<QComboBox>("BatchComboTool")->currentIndex(), 0);
    EXPECT_FALSE(find<QCheckBox>("BatchCheckTag")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("SplitCheckAuto")->isChecked());
}

TEST_F(WindowTest, TagPanelHasItsLimitsGenresAndIncludesTheTag) {
    // Maximum lengths of id3v1edit1..5, matching the 30, 30, 30, 4 and 30 byte fields that id3v1()
    // in the MP3 fixture writes.
    const std::array<int, 5> limits = {30, 30, 30, 4, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(find<QLineEdit>(QString("id3v1edit%1").arg(i + 1))->maxLength(), limits[i]);
    }
    auto* genre = find<QComboBox>("id3v1edit6");
    // ASSERT stops the test before itemText(148) could read past a shorter list; index 0 is the
    // empty entry and also the current one.
    ASSERT_EQ(genre->count(), 149);
    EXPECT_FALSE(genre->isEditable());
    EXPECT_EQ(genre->currentIndex(), 0);
    EXPECT_EQ(genre->itemText(0), "");
    EXPECT_EQ(genre->itemText(1), "Blues");
    EXPECT_EQ(genre->itemText(68), "Phychedelic");
    EXPECT_EQ(genre->itemText(148), "Synth Pop");
    // The Include ID3 Tag box starts checked, unlike the Batch and Split boxes.
    EXPECT_TRUE(find<QCheckBox>("id3v1check1")->isChecked());
    EXPECT_EQ(find<QCheckBox>("id3v1check1")->text(), "Include ID3 Tag");
}

TEST_F(WindowTest, MenusHaveTheirCaptionsAccessKeysAndShortcuts) {
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // Captions keep their & access-key markers, and shortcuts are compared as QKeySequence, so the
    // string form does not matter.
    const std::array<Item, 10> items = {{
        {"menuFileOpen", "&Open/Add MP3...", "Ctrl+O"},
        {"menuFileSave", "&Save MP3(s)...", "Ctrl+S"},
        {"menuFileExit", "E&xit", "Ctrl+Q"},
        {"menuToolsTrim", "T&rim Tool", "Ctrl+T"},
        {"menuToolsSplit", "&Split Tool", "Ctrl+L"},
        {"menuToolsJoin", "&Join Tool", "Ctrl+J"},
        {"menuToolsPreview", "&Preview Tool", "Ctrl+P"},
        {"menuToolsBatch", "&Batch Tool", "Ctrl+B"},
        {"menuHelpContents", "&Contents", "Ctrl+C"},
        {"menuHelpAbout", "&About", "Ctrl+A"},
    }};
    for (const Item& item : items) {
        QAction* action = find<QAction>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), item.caption);
        EXPECT_EQ(action->shortcut(), QKeySequence(item.shortcut)) << item.name;
    }
    EXPECT_EQ(find<QMenu>("menuFile")->title(), "&File");
    EXPECT_EQ(find<QMenu>("menuTools")->title(), "&Tools");
    EXPECT_EQ(find<QMenu>("menuHelp")->title(), "&Help");
    // An entry with a submenu contributes the submenu's object name, so the recent-files submenu
    // appears as menuFileRecent in the expected order.
    QStringList fileItems;
    for (QAction* action : find<QMenu>("menuFile")->actions()) {
        fileItems << (action->menu() != nullptr ? action->menu()->objectName()
                                                : action->objectName());
    }
    EXPECT_EQ(fileItems, QStringList({"menuFileOpen", "menuFileSave", "menuFileRecent",
                                      "menuBlanker0", "menuFileExit"}));
    // These separators are not among the File menu entries listed above, so they are looked up by
    // name.
    EXPECT_TRUE(find<QAction>("menuBlanker2")->isSeparator());
    EXPECT_TRUE(find<QAction>("menuBlanker3")->isSeparator());
}

TEST_F(WindowTest, ToolbarHasFourteenPositionsWithKeysTooltipsAndPictures) {
    // A null pair marks a separator position, at 3, 7 and 13 counting from 1; the key is compared
    // with each action's data().
    const std::array<std::pair<const char*, const char*>, 14> positions = {{
        {"Open", "Add/Open MP3"},
        {"Save", "Save MP3(s)"},
        {nullptr, nullptr},
        {"Delete", "Remove MP3"},
        {"Up", "Move MP3 Up"},
        {"Down", "Move MP3 Down"},
        {nullptr, nullptr},
        {"Trim", "Trim An MP3"},
        {"Split", "Split An MP3"},
        {"Join", "Join MP3's Together"},
        {"Preview", "Create A Preview MP3"},
        {"Batch", "Batch Process MP3's"},
        {nullptr, nullptr},
        {"Help", "Tarvolin Help"},
    }};
    const QList<QAction*> actions = find<QToolBar>("Toolbar1")->actions();
    // ASSERT keeps the indexed loop below from reading past a shorter list.
    ASSERT_EQ(actions.size(), 14);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto [key, tooltip] = positions[i];
        QAction* action = actions[static_cast<qsizetype>(i)];
        if (key == nullptr) {
            // The position is reported 1-based to match the list above.
            EXPECT_TRUE(action->isSeparator()) << "position " << i + 1;
            continue;
        }
        EXPECT_EQ(action->data().toString(), key);
        EXPECT_EQ(action->toolTip(), tooltip);
        // Whatever the desktop's icon theme, every button shows a picture.
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << key;
    }
}

TEST_F(WindowTest, HelpPanelsHoldTheirTexts) {
    // Texts must match exactly, including the line holding a single space after each title.
    const std::array<std::pair<const char*, const char*>, 5> texts = {{
        {"TrimHelpText",
         "Trim Tool Help:\n \nSet the amount to Trim from the Start and the End.\n"},
        {"SplitHelpText",
         "Split Tool Help:\n \nUse the Auto Fit To Floppy Disk (1.44Mb) Option.\n\nOr Manually set "
         "the section size for the split.\n"},
        {"JoinHelpText",
         "Join Tool Help:\n \nDrag and Drop MP3's into the list, and use the Up/Down Arrows to "
         "Order them.\n\nMake sure to Enter the ID3 Tag as wanted.\n"},
        {"PreviewHelpText",
         "Preview Tool Help:\n \nSet the Preview size as wanted, then Create the Preview.\n"},
        {"BatchHelpText",
         "Batch Tool Help:\n \nOutput Directory must be different to Source to prevent "
         "overwriting.\n"},
    }};
    for (const auto& [name, text] : texts) {
        auto* box = find<QPlainTextEdit>(name);
        EXPECT_EQ(box->toPlainText(), text);
        EXPECT_TRUE(box->isReadOnly());
    }
}

TEST_F(WindowTest, ToolsSwitchFromMenuAndToolbar) {
    for (const char* source : {"menuTools", "Toolbar1"}) {
        // Walking from Batch down to Trim means every step changes tool, since Trim is current at
        // start, and the final step checks a return to Trim.
        for (int n = 5; n >= 1; --n) {
            const QString tool = kToolNames[static_cast<std::size_t>(n - 1)];
            // Action names are the source name plus the tool name, e.g. Toolbar1Join or
            // menuToolsJoin.
            trigger(QString(source) == "Toolbar1" ? "Toolbar1" + tool : "menuTools" + tool);
            EXPECT_EQ(window->currentTool(), kAllTools[static_cast<std::size_t>(n - 1)]);
            EXPECT_EQ(textOf("ToolLabelTitle"), " " + tool + " Tool");
            for (const char* other : kToolNames) {
                const bool shown = tool == other;
                EXPECT_EQ(find<QFrame>(QString(other) + "Frame")->isVisible(), shown);
                EXPECT_EQ(find<QFrame>(QString(other) + "HelpFrame")->isVisible(), shown);
            }
            // Delete, Up and Down work on the join list only.
            for (const char* button : {"Toolbar1Delete", "Toolbar1Up", "Toolbar1Down"}) {
                // n == 3 is the Join tool in kToolNames.
                EXPECT_EQ(find<QAction>(button)->isEnabled(), n == 3) << button << " " << n;
            }
        }
    }
}

TEST_F(WindowTest, BatchToolListSwitchesItsSubPanels) {
    trigger("menuToolsBatch");
    auto* combo = find<QComboBox>("BatchComboTool");
    const std::array<const char*, 3> frames = {"BatchSplitFrame", "BatchJoinFrame",
                                               "BatchPreviewFrame"};
    // Ending on 0 again checks that leaving a sub-panel hides it; exactly one of the three frames
    // shows at each step.
    for (int index : {0, 1, 2, 0}) {
        combo->setCurrentIndex(index);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(find<QFrame>(frames[static_cast<std::size_t>(i)])->isVisible(), i == index);
        }
    }
}

TEST_F(WindowTest, CannotShrinkBelowItsFirstSize) {
    const QSize first = window->size();
    // The minimum equals the first size, so resizing to half is clamped back up to at least that
    // size.
    EXPECT_EQ(window->minimumSize(), first);
    window->resize(first.width() / 2, first.height() / 2);
    // EXPECT_GE rather than equality, since only the lower bound is required.
    EXPECT_GE(window->width(), first.width());
    EXPECT_GE(window->height(), first.height());
}

TEST_F(WindowTest, FirstStartOpensAtThousandTwips) {
    // Each axis converts with its own logical DPI, so the expectation holds on screens with
    // unequal X and Y density.
    const int dpi = window->logicalDpiX();
    EXPECT_EQ(window->pos(),
              QPoint(twipsToPixels(1000, dpi), twipsToPixels(1000, window->logicalDpiY())));
}

TEST_F(WindowTest, PositionIsRestoredAndStoredInTwips) {
    // The window is dropped and rebuilt so that the new one reads the stored position when it is
    // made.
    window.reset();
    // Values are stored in twips, not pixels.
    desktop.settings["Settings/MainLeft"] = 3000;
    desktop.settings["Settings/MainTop"] = 1500;
    makeWindow();
    const int dpiX = window->logicalDpiX();
    const int dpiY = window->logicalDpiY();
    EXPECT_EQ(window->pos(), QPoint(twipsToPixels(3000, dpiX), twipsToPixels(1500, dpiY)));

    // Moving by pixels computed from twips and then closing must store the twips values back
    // unchanged: 4500 and 2250.
    window->move(twipsToPixels(4500, dpiX), twipsToPixels(2250, dpiY));
    window->close();
    EXPECT_EQ(desktop.settings["Settings/MainLeft"].toInt(), 4500);
    EXPECT_EQ(desktop.settings["Settings/MainTop"].toInt(), 2250);
}

// Opening for writing creates an empty file, closed when file goes out of scope; the path is
// returned so the call can be used inline.
QString makeFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

TEST_F(WindowTest, ClosingRemovesScratchFilesButNotAnotherInstancesPlayFile) {
    const QStringList scratch = makeScratchFiles();
    // mp3temp.mp3 in the shared temp directory must survive closing, while each scratch file goes.
    const QString shared = makeFile(desktop.tempDir() + "mp3temp.mp3");
    window->close();
    for (const QString& path : scratch) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(shared));
}

TEST_F(WindowTest, ClosingMinimisedKeepsTheStoredPosition) {
    desktop.settings["Settings/MainLeft"] = 1234;
    desktop.settings["Settings/MainTop"] = 4321;
    const QStringList scratch = makeScratchFiles();
    // Closed while minimised, the stored 1234/4321 must stay, but the scratch files are still
    // removed.
    window->showMinimized();
    window->close();
    EXPECT_EQ(desktop.settings["Settings/MainLeft"].toInt(), 1234);
    EXPECT_EQ(desktop.settings["Settings/MainTop"].toInt(), 4321);
    for (const QString& path : scratch) {
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(WindowTest, ExitEndsAtOnceLeavingScratchFilesAndPosition) {
    const QStringList scratch = makeScratchFiles();
    int exits = 0;
    QObject::connect(window.get(), &MainWindow::exitRequested, [&exits] { ++exits; });
    // Exit emits exitRequested once and must neither delete scratch files nor store a position.
    trigger("menuFileExit");
    EXPECT_EQ(exits, 1);
    for (const QString& path : scratch) {
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(desktop.settings.contains("Settings/MainLeft"));
    // When the program then ends, the private play directory goes with the window: left
    // behind, one would pile up for every run.
    const QString playDir = QFileInfo(desktop.shellOpened.constLast()).absolutePath();
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(playDir));
    // mpegdata.txt in the shared temp directory outlives the window.
    EXPECT_TRUE(QFile::exists(desktop.tempDir() + "mpegdata.txt"));
}

}  // namespace
}  // namespace tarvolin::ui::test
