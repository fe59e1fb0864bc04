// What a new user ran into on a current desktop: auto split kept with an earlier file's values,
// a player that is not there, split names asked blind, a cancelled run that said "Ready", the
// window placed off screen, and the small things (recent files and folders, read-only fields,
// the saved file's folder, the icons).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "edit/job.h"
#include "edit/tools/auto_split.h"
#include "ui/job_runner.h"
#include "ui/record_text.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

class WindowFaultsTest : public WindowTest {
protected:
    QCheckBox* autoBox() const { return find<QCheckBox>("SplitCheckAuto"); }
    void tickAutoSplit() {
        autoBox()->click();
        waitForRun();
    }
};

// 3500 frames at 128 kb/s fill a floppy disk at frame 3455; at 320 kb/s the same disk holds
// about 1380 frames. A box left ticked must not keep the first file's length for the second.
TEST_F(WindowFaultsTest, AutoSplitFindsItsValuesAgainForEveryFileOpened) {
    open(write("slow.mp3", tarvolin::test::cbrStream(3500).bytes));
    trigger("menuToolsSplit");
    tickAutoSplit();
    ASSERT_EQ(textOf("SplitTextFrames"), "3455");
    tarvolin::test::FrameSpec fast;
    fast.bitRateKbps = 320;
    const tarvolin::test::Stream dense = tarvolin::test::cbrStream(3000, fast);
    open(write("fast.mp3", dense.bytes));
    waitForRun();
    EXPECT_TRUE(autoBox()->isChecked());
    const QString frames = textOf("SplitTextFrames");
    EXPECT_NE(frames, "3455");
    // The values are what ticking the box afresh gives for this file.
    const QStringList shown = {frames, textOf("SplitTextSec"), textOf("SplitTextTotal")};
    autoBox()->click();
    tickAutoSplit();
    EXPECT_EQ(shown, QStringList({textOf("SplitTextFrames"), textOf("SplitTextSec"),
                                  textOf("SplitTextTotal")}));
    find<QCheckBox>("id3v1check1")->setChecked(false);
    desktop.saveAnswers = {pathOf("d1.mp3"), pathOf("d2.mp3"), pathOf("d3.mp3")};
    click("SplitButtonSave");
    waitForRun();
    // Sections of this file's disk size, not of 3454 frames of it (3.6 MB).
    ASSERT_TRUE(QFile::exists(pathOf("d1.mp3")));
    EXPECT_NEAR(QFile(pathOf("d1.mp3")).size(), edit::kFloppyBytes, 2 * 1044);

    // A file that fits a disk already unticks the box, with the usual notice.
    desktop.messages.clear();
    open(write("short.mp3", tarvolin::test::cbrStream(100).bytes));
    EXPECT_FALSE(autoBox()->isChecked());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "MP3 Will Allready Fit");
    EXPECT_TRUE(find<QWidget>("SplitTextSec")->isEnabled());
}

TEST_F(WindowFaultsTest, PlayWithoutAPlayerSaysWhatToInstall) {
    desktop.noProgramFor = {"mp3"};
    open(write("song.mp3", tarvolin::test::cbrStream(200).bytes));
    find<QLineEdit>("TrimTextSec0")->setText("1000");
    click("TrimButtonPreview");
    waitForRun();
    EXPECT_TRUE(desktop.shellOpened.isEmpty());
    ASSERT_EQ(desktop.messages.size(), 1u);
    const ShownMessage& m = desktop.messages[0];
    EXPECT_EQ(m.title, "Rodorir Udirar: Play");
    EXPECT_TRUE(m.text.contains("Install a music player")) << m.text.toStdString();
    ASSERT_EQ(m.details.size(), 1);
    EXPECT_TRUE(QFile::exists(m.details[0])) << "the result it names is there to be played";
}

TEST_F(WindowFaultsTest, SplitDialogsSayWhichSectionAndOfferAName) {
    open(write("song.mp3", tarvolin::test::cbrStream(100).bytes));
    trigger("menuToolsSplit");
    find<QLineEdit>("SplitTextSec")->setText("1000");
    desktop.saveAnswers = {pathOf("a.mp3"), pathOf("b.mp3"), pathOf("c.mp3")};
    click("SplitButtonSave");
    waitForRun();
    ASSERT_EQ(desktop.saveDialogsAsked.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        const AskedDialog& asked = desktop.saveDialogsAsked[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(asked.title, QString("Save section %1 of 3").arg(k));
        EXPECT_EQ(QFileInfo(asked.start).fileName(), QString("song - part 0%1.mp3").arg(k));
    }
    // After the first answer, the next dialogs start in its folder.
    EXPECT_EQ(QFileInfo(desktop.saveDialogsAsked[1].start).absolutePath(), toQString(dir.path()));
}

TEST_F(WindowFaultsTest, OnePatternNamesEverySection) {
    open(write("song.mp3", tarvolin::test::cbrStream(100).bytes));
    trigger("menuToolsSplit");
    find<QLineEdit>("SplitTextSec")->setText("1000");
    find<QCheckBox>("id3v1check1")->setChecked(false);
    desktop.saveAnswers = {pathOf("{name} part {n}.mp3")};
    click("SplitButtonPattern");
    waitForRun();
    ASSERT_EQ(desktop.saveDialogsAsked.size(), 1u) << "asked once";
    EXPECT_TRUE(desktop.saveDialogsAsked[0].title.contains("3 sections"));
    EXPECT_EQ(QFileInfo(desktop.saveDialogsAsked[0].start).fileName(), "song - part {n}.mp3");
    EXPECT_EQ(filesInDir(), QStringList({"song part 01.mp3", "song part 02.mp3", "song part 03.mp3",
                                         "song.mp3"}));
    // The panel's own button still asks section by section.
    desktop.saveAnswers = {pathOf("x.mp3")};
    click("SplitButtonSave");
    waitForRun();
    EXPECT_EQ(desktop.saveDialogsAsked.back().title, "Save section 2 of 3");
}

// Stops a batch as soon as it reaches its second file.
class CancelAtSecondFile final : public core::Progress {
public:
    explicit CancelAtSecondFile(core::Progress& shown) : shown_(shown) {}
    void status(const std::string& text) override {
        stop_ = stop_ || text.starts_with("2 / ");
        shown_.status(text);
    }
    void fraction(std::int64_t done, std::int64_t total) override { shown_.fraction(done, total); }
    bool cancelled() override { return stop_ || shown_.cancelled(); }

private:
    core::Progress& shown_;
    bool stop_ = false;
};

TEST_F(WindowFaultsTest, CancelledBatchSaysHowFarItCame) {
    QDir().mkpath(pathOf("in"));
    QDir().mkpath(pathOf("out"));
    for (const char* name : {"in/a.mp3", "in/b.mp3", "in/c.mp3"}) {
        tarvolin::test::writeFile(dir.file(name), tarvolin::test::cbrStream(100).bytes);
    }
    find<JobRunner>("jobRunner")->setRunFunction([](const edit::Job& job, core::Progress& p) {
        CancelAtSecondFile cancelling(p);
        return edit::runJob(job, cancelling);
    });
    trigger("menuToolsBatch");
    desktop.folderAnswers = {pathOf("in"), pathOf("out")};
    click("BatchCommandSource");
    click("BatchCommandOutput");
    find<QLineEdit>("BatchSplitTextSec")->setText("1000");
    trigger("menuFileSave");
    waitForRun();
    EXPECT_EQ(textOf("StatusPanel2"), "Stopped after 1 of 3 files; 3 sections written");
    EXPECT_EQ(QDir(pathOf("out")).entryList(QDir::Files).size(), 3);
}

// MainLeft and MainTop from a larger screen, and from left of and above this one.
TEST_F(WindowFaultsTest, RestoredPositionIsKeptOnTheScreen) {
    const QRect area = window->screen()->availableGeometry();
    for (const auto& [left, top] : {std::pair{40000, 30000}, std::pair{-20000, -9000}}) {
        window.reset();
        desktop.settings["Settings/MainLeft"] = left;
        desktop.settings["Settings/MainTop"] = top;
        makeWindow();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << left << ", " << top << " put the window at " << window->x() << ", " << window->y();
    }
}

TEST_F(WindowFaultsTest, RecentFilesAndFoldersAreKeptInTheSettings) {
    QDir().mkpath(pathOf("music"));
    const QString a = toQString(dir.file("music/a.mp3"));
    const QString b = toQString(dir.file("music/b.mp3"));
    tarvolin::test::writeFile(toPath(a), tarvolin::test::cbrStream(40).bytes);
    tarvolin::test::writeFile(toPath(b), tarvolin::test::cbrStream(40).bytes);
    open(a);
    open(b);
    EXPECT_EQ(desktop.openDialogs.back().start, pathOf("music"));
    find<QLineEdit>("TrimTextSec0")->setText("100");
    desktop.saveAnswers = {pathOf("trimmed.mp3")};
    click("TrimButtonSave");
    waitForRun();

    // A new start of the program offers them again.
    makeWindow();
    auto* recent = find<QMenu>("menuFileRecent");
    emit recent->aboutToShow();
    QStringList items;
    for (QAction* action : recent->actions()) {
        items << action->text();
    }
    EXPECT_EQ(items, QStringList({"&1 b.mp3", "&2 a.mp3", "", "&Clear Recent Files"}));
    trigger("menuFileRecent2");
    EXPECT_EQ(window->openFile().path.filename(), "a.mp3");
    desktop.openAnswers = {QString()};
    trigger("menuFileOpen");
    EXPECT_EQ(desktop.openDialogs.back().start, pathOf("music"));
    desktop.saveAnswers = {QString()};
    find<QLineEdit>("TrimTextSec0")->setText("100");
    click("TrimButtonSave");
    EXPECT_EQ(desktop.saveDialogsAsked.back().start, toQString(dir.path()));
    trigger("menuToolsBatch");
    desktop.folderAnswers = {pathOf("music")};
    click("BatchCommandSource");
    makeWindow();
    trigger("menuToolsBatch");
    desktop.folderAnswers = {QString()};
    click("BatchCommandOutput");
    EXPECT_EQ(desktop.folderDialogs.back().start, pathOf("music"));

    // A file gone since is refused and leaves the menu.
    QFile::remove(b);
    emit find<QMenu>("menuFileRecent")->aboutToShow();
    trigger("menuFileRecent2");
    EXPECT_EQ(desktop.messages.back().text, "Not An MPEG File");
    EXPECT_EQ(desktop.settings["Recent/Files"].toStringList(), QStringList({a}));
}

TEST_F(WindowFaultsTest, AfterASaveTheStatusBarNamesTheFileAndOpensItsFolder) {
    auto* written = find<QLabel>("StatusWritten");
    EXPECT_FALSE(written->isVisible());
    open(write("song.mp3", tarvolin::test::cbrStream(100).bytes));
    find<QLineEdit>("TrimTextSec0")->setText("100");
    desktop.saveAnswers = {pathOf("trimmed.mp3")};
    click("TrimButtonSave");
    waitForRun();
    ASSERT_TRUE(written->isVisible());
    EXPECT_TRUE(written->text().contains("trimmed.mp3"));
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
    const QRegularExpressionMatch link =
        QRegularExpression(R"re(href="([^"]+)")re").match(written->text());
    ASSERT_TRUE(link.hasMatch());
    emit written->linkActivated(link.captured(1));
    EXPECT_EQ(desktop.shellOpened, QStringList({toQString(dir.path())}));
    // A play writes nothing the user asked for: the note goes.
    click("TrimButtonPreview");
    waitForRun();
    EXPECT_FALSE(written->isVisible());
}

TEST_F(WindowFaultsTest, ReadOnlyBoxesLookReadOnlyAndBatchPathsGrow) {
    const QColor typed = find<QLineEdit>("TrimTextSec0")->palette().color(QPalette::Base);
    for (const char* name :
         {"TrimTextFrames0", "SplitTextFrames", "SplitTextTotal", "PreviewTextFrames",
          "BatchSplitTextFrames", "currentfiletext", "BatchTextSource", "BatchJoinTextFile"}) {
        auto* box = find<QLineEdit>(name);
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_NE(box->palette().color(QPalette::Base), typed) << name;
        EXPECT_EQ(box->palette().color(QPalette::Base), window->palette().color(QPalette::Window))
            << name;
    }
    trigger("menuToolsBatch");
    auto* source = find<QLineEdit>("BatchTextSource");
    const int before = source->width();
    window->resize(window->width() + 300, window->height());
    QApplication::processEvents();
    EXPECT_GE(source->width(), before + 250);
    // The other tools keep their designed width.
    auto* trim = find<QWidget>("TrimFrame");
    EXPECT_EQ(trim->minimumWidth(), trim->maximumWidth());
}

}  // namespace
}  // namespace tarvolin::ui::test
