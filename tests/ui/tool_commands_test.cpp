// The commands around the tools: auto split, playing a result, the guide and About box, the
// batch panel's choices and a batch run, and files handed over at start.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include "ui/job_runner.h"
#include "ui/record_text.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

// Helpers shared by the tool command tests; each one looks up widgets of the window made by
// WindowTest by object name.
class ToolCommandsTest : public WindowTest {
protected:
    QCheckBox* autoBox() const { return find<QCheckBox>("SplitCheckAuto"); }
    // True only when all three Split length fields are enabled, so a single disabled field makes
    // it false.
    bool lengthFieldsEnabled() const {
        return find<QWidget>("SplitTextSec")->isEnabled() &&
               find<QWidget>("SplitTextFrames")->isEnabled() &&
               find<QWidget>("SplitTextTotal")->isEnabled();
    }
    // ASSERT_EQ only leaves this helper, not the calling test, so the test goes on after a count
    // mismatch. The list is cleared so that later checks for an empty list cover only what happens
    // next.
    void expectOneMessage(const char* text, const char* title, MessageIcon icon) {
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, text);
        EXPECT_EQ(desktop.messages[0].title, title);
        EXPECT_EQ(desktop.messages[0].icon, icon);
        desktop.messages.clear();
    }
};

TEST_F(ToolCommandsTest, AutoSplitFitsSectionsToAFloppyDisk) {
    // 3500 frames of 417 bytes: frame 3455 is the first to start beyond byte 1,440,000.
    open(write("long.mp3", tarvolin::test::cbrStream(3500).bytes));
    trigger("menuToolsSplit");
    autoBox()->click();
    waitForRun();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(autoBox()->isChecked());
    EXPECT_EQ(textOf("SplitTextFrames"), "3455");
    EXPECT_EQ(textOf("SplitTextSec"), "89740");
    EXPECT_EQ(textOf("SplitTextTotal"), "2");
    // 3500 frames written give a frame count of 3501 here, and the auto values leave the length
    // fields disabled.
    EXPECT_EQ(window->openFile().frameCount, 3501);
    EXPECT_FALSE(lengthFieldsEnabled());
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");

    // The split then cuts with those values: 89740 ms give back 3454 frames, so the first
    // section ends where frame 3455 begins.
    find<QCheckBox>("id3v1check1")->setChecked(false);
    desktop.saveAnswers = {pathOf("disk1.mp3"), pathOf("disk2.mp3")};
    click("SplitButtonSave");
    waitForRun();
    // 3454 frames of 417 bytes make 1,440,318 bytes, and the second disk takes the remaining 46
    // frames.
    EXPECT_EQ(QFile(pathOf("disk1.mp3")).size(), 3454 * 417);
    EXPECT_EQ(QFile(pathOf("disk2.mp3")).size(), (3500 - 3454) * 417);

    // Unchecking Auto enables the fields again and keeps the computed frames and milliseconds as
    // they were.
    const QString frames = textOf("SplitTextFrames");
    autoBox()->click();
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_TRUE(lengthFieldsEnabled());
    EXPECT_EQ(textOf("SplitTextFrames"), frames);
    EXPECT_EQ(textOf("SplitTextSec"), "89740");
}

TEST_F(ToolCommandsTest, AutoSplitExplainsWhenItHasNothingToDo) {
    trigger("menuToolsSplit");
    autoBox()->click();
    // With no file open, the box stays checked after the message and the length fields stay
    // enabled.
    expectOneMessage("Please Open An MP3", "Rodorir Udirar: Auto Split", MessageIcon::Information);
    EXPECT_TRUE(autoBox()->isChecked());
    EXPECT_TRUE(lengthFieldsEnabled());
    // The second click unchecks the box, and unchecking shows no message.
    autoBox()->click();
    EXPECT_TRUE(desktop.messages.empty());

    open(write("short.mp3", tarvolin::test::cbrStream(100).bytes));
    autoBox()->click();
    // A 100-frame file already fits, so the box is unchecked again and no job is started.
    expectOneMessage("MP3 Will Allready Fit", "Rodorir Udirar: Auto Split",
                     MessageIcon::Information);
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_FALSE(window->isRunning());
}

TEST_F(ToolCommandsTest, PlayWritesThePlayFileWithoutADialogAndHandsItToThePlayer) {
    const tarvolin::test::Stream input = tarvolin::test::cbrStream(200);
    open(write("song.mp3", input.bytes));
    find<QCheckBox>("id3v1check1")->setChecked(false);
    find<QLineEdit>("TrimTextSec0")->setText("1000");
    for (int time = 0; time < 2; ++time) {  // the second play replaces the first file
        click("TrimButtonPreview");
        waitForRun();
    }
    // Playing writes its file without a save dialog, and both plays hand the same path to the
    // shell.
    EXPECT_EQ(desktop.saveDialogs, 0);
    ASSERT_EQ(desktop.shellOpened.size(), 2);
    const QString playFile = desktop.shellOpened[0];
    EXPECT_EQ(desktop.shellOpened[1], playFile);
    EXPECT_EQ(QFileInfo(playFile).fileName(), "mp3temp.mp3");
    // A 1000 ms start trim skips 38 frames, the same count the batch test's 1000 ms shows, so the
    // play file holds the input from the start of frame index 38 to its end.
    EXPECT_EQ(readBytes(playFile), slice(input.bytes, input.framePositions[38],
                                         static_cast<std::int64_t>(input.bytes.size()) + 1));

    // A play that stops at a check leaves no request: the next save asks for a name again.
    trigger("menuToolsPreview");
    find<QLineEdit>("PreviewTextSec")->setText("25");
    click("PreviewButtonPreview");
    expectOneMessage("No Valid Preview Set", "Rodorir Udirar: Preview Error", MessageIcon::Error);
    // The failed play also removes the earlier play file and hands nothing new to the player.
    EXPECT_FALSE(QFile::exists(playFile));
    EXPECT_EQ(desktop.shellOpened.size(), 2);
    find<QLineEdit>("PreviewTextSec")->setText("1000");
    desktop.saveAnswers.push_back(pathOf("preview.mp3"));
    click("PreviewButtonSave");
    waitForRun();
    // A dialog is counted only for this save, so the failed play above did not leave a pending
    // no-dialog request.
    EXPECT_EQ(desktop.saveDialogs, 1);
    EXPECT_TRUE(QFile::exists(pathOf("preview.mp3")));
}

// The shared temporary directory is everybody's: the play file lives in a directory of its own
// that only this user may enter, one for each window, gone when the window closes.
TEST_F(ToolCommandsTest, ThePlayFileIsPrivateToItsWindow) {
    // The shared directory comes from the fake desktop, so the test never touches the real
    // temporary directory.
    const QString shared = QDir(desktop.tempDir()).absolutePath();
    // What another user could leave at the old fixed name: a directory nobody else can remove.
    ASSERT_TRUE(QDir(shared).mkdir("mp3temp.mp3"));

    const QString firstFile = playTrimmed();
    const QString firstDir = QFileInfo(firstFile).absolutePath();
    EXPECT_EQ(QFileInfo(firstDir).absoluteDir().absolutePath(), shared);
    // owner_all means read, write and search for the owner only, with no bits for group or others.
    EXPECT_EQ(std::filesystem::status(toPath(firstDir)).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(QFileInfo(firstFile).isFile());

    // Moving the first window out keeps it open while makeWindow builds a second one in its place.
    auto first = std::move(window);
    makeWindow();
    const QString secondFile = playTrimmed();
    const QString secondDir = QFileInfo(secondFile).absolutePath();
    EXPECT_NE(secondDir, firstDir);
    EXPECT_NE(secondDir, shared);
    EXPECT_TRUE(QFileInfo(secondFile).isFile());

    // Closing one window removes only that window's directory, and the first window's file must
    // still be there afterwards.
    window->close();
    EXPECT_FALSE(QFileInfo::exists(secondDir));
    EXPECT_TRUE(QFileInfo(firstFile).isFile()) << "the other window's file stays";
    first->close();
    EXPECT_FALSE(QFileInfo::exists(firstDir));
    // The directory left at the old fixed name is neither used nor removed, and no message is
    // shown about it.
    EXPECT_TRUE(QFileInfo(shared + "/mp3temp.mp3").isDir());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ToolCommandsTest, PlayWithNoFileOpenLeavesNoRequestBehind) {
    click("TrimButtonPreview");
    // The failed play must not turn the next save into a play, so the Trim save below still asks
    // for a name.
    expectOneMessage("No Open MP3 to Modify", "Rodorir Udirar: Save Error", MessageIcon::Error);
    open(write("song.mp3", tarvolin::test::cbrStream(200).bytes));
    find<QLineEdit>("TrimTextSec0")->setText("1000");
    desktop.saveAnswers.push_back(pathOf("trimmed.mp3"));
    click("TrimButtonSave");
    waitForRun();
    EXPECT_EQ(desktop.saveDialogs, 1);
    EXPECT_TRUE(QFile::exists(pathOf("trimmed.mp3")));
}

TEST_F(ToolCommandsTest, HelpOpensTheGuideBesideTheProgramAndAboutNamesIt) {
    // The menu entry uses the fake desktop's default program directory; the toolbar button then
    // uses "/" after it is changed.
    trigger("menuHelpContents");
    desktop.programDirectory = "/";
    trigger("Toolbar1Help");
    EXPECT_EQ(desktop.shellOpened,
              QStringList({"/opt/tarvolin/bin/Tarvolin.html", "/Tarvolin.html"}));
    trigger("menuHelpAbout");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, "Tarvolin Version 1.0");
    // The About box shows its text with no icon.
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::None);
}

TEST_F(ToolCommandsTest, BatchBrowseFillsItsBoxesAndCancelKeepsThem) {
    trigger("menuToolsBatch");
    // The empty answer stands for a cancelled folder dialog, so the source box keeps "/music/in".
    desktop.folderAnswers = {"/music/in", QString(), "/"};
    click("BatchCommandSource");
    EXPECT_EQ(textOf("BatchTextSource"), "/music/in");
    click("BatchCommandSource");
    EXPECT_EQ(textOf("BatchTextSource"), "/music/in");
    click("BatchCommandOutput");
    EXPECT_EQ(textOf("BatchTextOutput"), "/");

    // Index 1 of the tool box is the join, whose file browse is used below.
    find<QComboBox>("BatchComboTool")->setCurrentIndex(1);
    write("taken.mp3", tarvolin::test::junk(10));
    desktop.saveAnswers = {pathOf("taken.mp3"), pathOf("all.mp3")};
    click("BatchJoinCommandBrowse");
    // After the existing file is refused, the browse asks again and takes the second answer.
    expectOneMessage("File Allready Exists Please Enter A New File Name.",
                     "Rodorir Udirar: Save Error", MessageIcon::Error);
    EXPECT_EQ(textOf("BatchJoinTextFile"), pathOf("all.mp3"));
}

TEST_F(ToolCommandsTest, BatchSplitRunsOverTheSourceDirectory) {
    const QString source = pathOf("in");
    const QString output = pathOf("out");
    QDir().mkpath(source);
    QDir().mkpath(output);
    tarvolin::test::writeFile(dir.file("in/a.mp3"), tarvolin::test::cbrStream(100).bytes);
    tarvolin::test::writeFile(dir.file("in/b.mp3"), tarvolin::test::cbrStream(30).bytes);
    trigger("menuToolsBatch");
    trigger("menuFileSave");
    // Saving with no source directory only shows a message and starts no run.
    expectOneMessage("Please Select A Source Directory", "Rodorir Udirar: Batch Error",
                     MessageIcon::Information);
    desktop.folderAnswers = {source, output};
    click("BatchCommandSource");
    click("BatchCommandOutput");
    find<QLineEdit>("BatchSplitTextSec")->setText("1000");
    // The spy records every status text the runner sends, including the per-file ones.
    QSignalSpy status(find<JobRunner>("jobRunner"), &JobRunner::statusChanged);
    trigger("Toolbar1Save");
    // The batch frame is disabled while the run goes on and enabled again once it ends.
    EXPECT_FALSE(find<QWidget>("BatchFrame")->isEnabled());
    waitForRun();
    EXPECT_TRUE(find<QWidget>("BatchFrame")->isEnabled());
    // 1000 ms gives 38 frames, so the 100 frames of a.mp3 make three parts of 38, 38 and 24
    // frames.
    EXPECT_EQ(textOf("BatchSplitTextFrames"), "38");
    QStringList texts;
    for (const auto& args : status) {
        texts << args.at(0).toString();
    }
    EXPECT_TRUE(texts.contains("1 / 2 - Saving...")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("2 / 2 - Saving..."));
    EXPECT_EQ(QDir(output).entryList(QDir::Files, QDir::Name),
              QStringList({"Part 1 a.mp3", "Part 2 a.mp3", "Part 3 a.mp3"}));
    // b.mp3 holds less than two sections: the window says it was left out.
    ASSERT_EQ(desktop.messages.size(), 1u);
    // b.mp3 has 30 frames, fewer than one 38-frame section, so the one message lists it in its
    // details.
    EXPECT_TRUE(desktop.messages[0].details.join('\n').contains("b.mp3"));
}

TEST_F(ToolCommandsTest, BatchPreviewOfNoFramesSaysSoAndWritesNothing) {
    QDir().mkpath(pathOf("in"));
    QDir().mkpath(pathOf("out"));
    tarvolin::test::writeFile(dir.file("in/a.mp3"), tarvolin::test::cbrStream(100).bytes);
    trigger("menuToolsBatch");
    // Index 2 of the tool box selects the preview, whose length field is used below.
    find<QComboBox>("BatchComboTool")->setCurrentIndex(2);
    desktop.folderAnswers = {pathOf("in"), pathOf("out")};
    click("BatchCommandSource");
    click("BatchCommandOutput");
    // 25 ms is less than half a frame: as good as no length at all.
    for (const char* ms : {"0", "25"}) {
        find<QLineEdit>("BatchPreviewTextSec")->setText(ms);
        trigger("menuFileSave");
        // waitForRun is called even though the check stops the save, so a run that did start would
        // be waited for.
        waitForRun();
        expectOneMessage("No Valid Preview Set", "Rodorir Udirar: Batch Error",
                         MessageIcon::Information);
    }
    // Neither length writes anything to the output directory.
    EXPECT_TRUE(QDir(pathOf("out")).entryList(QDir::Files).isEmpty());
}

TEST_F(ToolCommandsTest, BatchJoinJoinsEveryMpegFileOfTheSourceInNameOrder) {
    QDir().mkpath(pathOf("in"));
    const tarvolin::test::Stream a = tarvolin::test::cbrStream(40);
    const tarvolin::test::Stream c = tarvolin::test::cbrStream(30);
    tarvolin::test::writeFile(dir.file("in/c.mp3"), c.bytes);
    tarvolin::test::writeFile(dir.file("in/a.mp3"), a.bytes);
    // The files are written in the order c, a, b, yet the join follows name order, and the junk
    // file has no MPEG frames.
    tarvolin::test::writeFile(dir.file("in/b.mp3"), tarvolin::test::junk(3000));
    trigger("menuToolsBatch");
    find<QComboBox>("BatchComboTool")->setCurrentIndex(1);
    desktop.folderAnswers = {pathOf("in")};
    click("BatchCommandSource");
    desktop.saveAnswers = {pathOf("all.mp3")};
    click("BatchJoinCommandBrowse");
    trigger("menuFileSave");
    waitForRun();
    // No output directory is needed for a join; the file that is not MPEG is left out.
    EXPECT_EQ(readBytes(pathOf("all.mp3")), concat({a.bytes, c.bytes}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].details.join('\n').contains("b.mp3"));
}

TEST_F(ToolCommandsTest, FilesGivenAtStartAreOpenedOrJoined) {
    const QString a = write("a.mp3", tarvolin::test::cbrStream(40).bytes);
    const QString b = write("b.mp3", tarvolin::test::cbrStream(40).bytes);
    // A single file is opened for editing: its name shows as the current file and the Trim tool is
    // selected.
    window->openFiles({a});
    EXPECT_EQ(textOf("currentfiletext"), "a.mp3");
    EXPECT_EQ(window->currentTool(), Tool::trim);
    // Two files switch to the Join tool and list both in the order they were given.
    window->openFiles({a, b});
    EXPECT_EQ(window->currentTool(), Tool::join);
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. b.mp3 - 128"}));
}

}  // namespace
}  // namespace tarvolin::ui::test
