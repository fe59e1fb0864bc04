// Saving from the window: each tool end to end on the worker thread, the checks before
// anything is written, the save dialog's refusals, errors and cancelling.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <array>
#include <chrono>
#include <thread>

#include "edit/job.h"
#include "ui/job_runner.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

using tarvolin::test::Bytes;
using tarvolin::test::Stream;

// Fixture for saving through the window. A test queues one path in desktop.saveAnswers for each
// save dialog it expects, in the order the dialogs come, and then presses a save command;
// waitForRun returns once the worker thread has finished.
class SaveTest : public WindowTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because the window it builds is what find searches.
        WindowTest::SetUp();
        // Outputs hold only copied frames unless a test asks for a tag.
        find<QCheckBox>("id3v1check1")->setChecked(false);
    }
    // Writes stream as name and opens it.
    QString openStream(const std::string& name, const Stream& stream) {
        const QString path = write(name, stream.bytes);
        open(path);
        // An empty openFile path would mean the open failed, and every later step of the test
        // would then be about the wrong thing.
        EXPECT_FALSE(window->openFile().path.empty());
        // The path is returned so that a test can change the source between opening and saving, as
        // RunErrorNamesTheFileAndLeavesNothing does by removing it.
        return path;
    }
    void setText(const QString& name, const QString& text) { find<QLineEdit>(name)->setText(text); }
    // Saves with the Save button of the current tool's panel and waits for the run.
    void save(const QString& button, std::initializer_list<std::string> outputs) {
        // Answers are consumed in order, one per dialog: a split into three sections asks three
        // times. An empty QString as an answer acts as Cancel, as
        // CancellingTheThirdSplitNameWritesNothing uses.
        for (const std::string& output : outputs) {
            desktop.saveAnswers.push_back(pathOf(output));
        }
        click(button);
        waitForRun();
    }
    QStringList statusTexts(const QSignalSpy& spy) const {
        // Each emission's first argument is collected, so texts that the run later replaced, such
        // as "Saving...", can still be checked after "Ready" is shown.
        QStringList texts;
        for (const QList<QVariant>& args : spy) {
            texts << args.at(0).toString();
        }
        return texts;
    }
    JobRunner* runner() const { return find<JobRunner>("jobRunner"); }
    // Holds every run at its start until it is cancelled, then lets the engine see that.
    void holdRunsUntilCancelled() {
        // This runs on the worker thread and polls every millisecond rather than spinning. Once
        // cancelled, it still hands the job to edit::runJob with the same progress, so the
        // engine's own cancelled path decides what is (not) written.
        runner()->setRunFunction([](const edit::Job& job, core::Progress& progress) {
            while (!progress.cancelled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return edit::runJob(job, progress);
        });
    }

    // The bytes of frames first..last (1-based) of a stream.
    static Bytes frames(const Stream& s, int first, int last) {
        // Frame positions and slice bounds are 1-based byte offsets with an exclusive end. Entry
        // last is therefore where frame last+1 begins, and the final frame runs to size + 1. For
        // example, frames(s, 1, 38) ends where frame 39 starts.
        const std::int64_t end = last < static_cast<int>(s.framePositions.size())
                                     ? s.framePositions[static_cast<std::size_t>(last)]
                                     : static_cast<std::int64_t>(s.bytes.size()) + 1;
        return slice(s.bytes, s.framePositions[static_cast<std::size_t>(first - 1)], end);
    }
};

TEST_F(SaveTest, TrimWritesTheFramesBetweenTheCuts) {
    const Stream input = tarvolin::test::cbrStream(200);
    openStream("song.mp3", input);
    // 1000 ms is 38 frames at each end, so of 200 frames the output keeps 39 through 200 - 38 =
    // 162.
    setText("TrimTextSec0", "1000");
    setText("TrimTextSec1", "1000");
    QSignalSpy status(runner(), &JobRunner::statusChanged);
    save("TrimButtonSave", {"trimmed.mp3"});
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(readBytes(pathOf("trimmed.mp3")), frames(input, 39, 162));
    EXPECT_TRUE(statusTexts(status).contains("Full MP3 Analysis - May take some time..."));
    EXPECT_TRUE(statusTexts(status).contains("Saving..."));
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
    // The analysis now counts the frames: one more than there are.
    EXPECT_EQ(window->openFile().frameCount, 201);
    // Only the source and the output remain, so the run leaves no side files behind.
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3", "trimmed.mp3"}));
}

TEST_F(SaveTest, TagPanelTagEndsTheOutput) {
    const Stream input = tarvolin::test::cbrStream(100);
    openStream("song.mp3", input);
    // With the tag box checked, 128 bytes of ID3v1 follow the 38 frames that a 1000 ms preview
    // keeps.
    find<QCheckBox>("id3v1check1")->setChecked(true);
    setText("id3v1edit1", "New Title");
    setText("id3v1edit4", "99");
    trigger("menuToolsPreview");
    setText("PreviewTextSec", "1000");
    save("PreviewButtonSave", {"preview.mp3"});
    const Bytes out = readBytes(pathOf("preview.mp3"));
    ASSERT_EQ(out.size(), frames(input, 1, 38).size() + 128);
    const std::string tag(out.end() - 128, out.end());
    EXPECT_EQ(tag.substr(0, 3), "TAG");
    // The title occupies 30 bytes and is padded with spaces, not NULs.
    EXPECT_EQ(tag.substr(3, 30), "New Title" + std::string(21, ' '));
    // The year field (id3v1edit4) takes the 4 bytes at offset 93, with space padding.
    EXPECT_EQ(tag.substr(93, 4), "99  ");
    // Nothing set a genre, so the last byte holds 255.
    EXPECT_EQ(static_cast<unsigned char>(tag[127]), 255);
}

TEST_F(SaveTest, UntouchedPanelWritesTheOpenFilesTagWithoutItsNulPadding) {
    // tarvolin-cli writes the same tag for this file when given no tag option.
    tarvolin::test::StreamBuilder b;
    b.frames({}, 100).id3v1(
        {.title = std::string("Silence\0hidden", 14), .genre = 17, .pad = '\0'});
    open(write("song.mp3", b.data()));
    find<QCheckBox>("id3v1check1")->setChecked(true);
    trigger("menuToolsPreview");
    setText("PreviewTextSec", "1000");
    save("PreviewButtonSave", {"preview.mp3"});
    const Bytes out = readBytes(pathOf("preview.mp3"));
    ASSERT_GE(out.size(), 128u);
    // The tag is rewritten as though built from title "Silence" with the builder's default
    // padding: the text after the NUL and the NUL padding are dropped, while the genre is kept.
    EXPECT_EQ(Bytes(out.end() - 128, out.end()),
              tarvolin::test::id3v1({.title = "Silence", .genre = 17}));
}

TEST_F(SaveTest, SplitWritesEverySectionAndShowsItsCounts) {
    const Stream input = tarvolin::test::cbrStream(100);
    openStream("song.mp3", input);
    trigger("menuToolsSplit");
    setText("SplitTextSec", "1000");
    // Sections of 38 frames split 100 frames as 38, 38 and 24, so three names are asked for.
    save("SplitButtonSave", {"part1.mp3", "part2.mp3", "part3.mp3"});
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(textOf("SplitTextFrames"), "38");
    EXPECT_EQ(textOf("SplitTextTotal"), "3");
    EXPECT_EQ(readBytes(pathOf("part1.mp3")), frames(input, 1, 38));
    EXPECT_EQ(readBytes(pathOf("part2.mp3")), frames(input, 39, 76));
    EXPECT_EQ(readBytes(pathOf("part3.mp3")), frames(input, 77, 100));
    EXPECT_EQ(window->openFile().frameCount, 101);
}

TEST_F(SaveTest, SplitSaysWhichSectionsItCouldNotWrite) {
    // Junk inside the audio makes the scan's estimate 105 frames where the analysis finds 100,
    // so the fourth of four 35-frame sections would begin past the last frame.
    tarvolin::test::StreamBuilder b;
    b.frames({}, 50).junk(2000).frames({}, 50);
    open(write("song.mp3", b.data()));
    ASSERT_EQ(window->openFile().frameCount, 105);
    trigger("menuToolsSplit");
    setText("SplitTextSec", "910");
    // Four names are queued because the total shows 4. The first three are written, and the fourth
    // is reported in a single Information message rather than stopping the others.
    save("SplitButtonSave", {"part1.mp3", "part2.mp3", "part3.mp3", "part4.mp3"});
    EXPECT_EQ(textOf("SplitTextTotal"), "4");
    EXPECT_EQ(filesInDir(), QStringList({"part1.mp3", "part2.mp3", "part3.mp3", "song.mp3"}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Not written:");
    ASSERT_EQ(desktop.messages[0].details.size(), 1);
    EXPECT_TRUE(desktop.messages[0].details[0].startsWith("part4.mp3 - "))
        << desktop.messages[0].details[0].toStdString();
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Information);
}

TEST_F(SaveTest, CancellingTheThirdSplitNameWritesNothing) {
    openStream("song.mp3", tarvolin::test::cbrStream(100));
    trigger("menuToolsSplit");
    setText("SplitTextSec", "1000");
    // The third answer is empty, so the whole save is abandoned. The first two sections are not
    // written either, even though their names were given.
    desktop.saveAnswers = {pathOf("part1.mp3"), pathOf("part2.mp3"), QString()};
    click("SplitButtonSave");
    waitForRun();
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3"}));
    // The section counts still show after the cancel.
    EXPECT_EQ(textOf("SplitTextFrames"), "38");
    EXPECT_EQ(textOf("SplitTextTotal"), "3");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(SaveTest, JoinOfDifferentRatesGetsAXingFrame) {
    const Stream a = tarvolin::test::cbrStream(40);
    tarvolin::test::FrameSpec fast;
    // The 192 kbps rate differs from the first stream's default, so the joined audio is variable
    // bit rate.
    fast.bitRateKbps = 192;
    const Stream c = tarvolin::test::cbrStream(30, fast);
    trigger("menuToolsJoin");
    drop({write("a.mp3", a.bytes), write("c.mp3", c.bytes)});
    save("JoinButtonSave", {"joined.mp3"});
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(desktop.questions.empty()) << "bit rates may differ";
    const Bytes out = readBytes(pathOf("joined.mp3"));
    // A 156-byte Xing frame comes before the two inputs, which follow unchanged. No question is
    // asked first, because differing bit rates alone are accepted.
    ASSERT_EQ(out.size(), 156 + a.bytes.size() + c.bytes.size());
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
    // The slice starts at byte 157, just past that leading frame.
    EXPECT_EQ(slice(out, 157, static_cast<std::int64_t>(out.size()) + 1),
              concat({a.bytes, c.bytes}));
}

TEST_F(SaveTest, JoinOfDifferentSamplingRatesAsksFirstAndNoWritesNothing) {
    const Stream a = tarvolin::test::cbrStream(40);
    const Stream b = tarvolin::test::cbrStream(30, {.sampleRateHz = 48000});
    trigger("menuToolsJoin");
    drop({write("a.mp3", a.bytes), write("b.mp3", b.bytes)});
    // Messages raised by the drop are cleared, so only what the save produces is checked.
    desktop.messages.clear();
    // Answering No must stop before the save dialog opens: nothing runs and only the inputs
    // remain.
    desktop.questionAnswers = {false};
    click("JoinButtonSave");
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].text,
              "These files differ in sampling rate (44.1 kHz, 48 kHz); the joined file will not "
              "play correctly. Join anyway?");
    EXPECT_EQ(desktop.questions[0].title, "Rodorir Udirar: Join");
    EXPECT_EQ(desktop.saveDialogs, 0);
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(filesInDir(), QStringList({"a.mp3", "b.mp3"}));

    desktop.questionAnswers = {true};
    save("JoinButtonSave", {"joined.mp3"});
    EXPECT_EQ(desktop.questions.size(), 2u);
    // With a yes, the inputs are joined as they are, with no Xing frame added.
    EXPECT_EQ(readBytes(pathOf("joined.mp3")), concat({a.bytes, b.bytes}));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(desktop.unexpectedDialogs, 0);
}

TEST_F(SaveTest, JoinOfEqualRatesIsTheAudioBackToBackInListOrder) {
    const Stream a = tarvolin::test::cbrStream(40);
    const Stream b = tarvolin::test::cbrStream(25);
    trigger("menuToolsJoin");
    drop({write("a.mp3", a.bytes), write("b.mp3", b.bytes)});
    // Down on the last row does nothing.
    trigger("Toolbar1Down");  // b is selected and last: nothing moves
    desktop.messages.clear();
    find<QListWidget>("JoinListMP3")->setCurrentRow(0);
    // Selecting row 0 and pressing Down moves a below b, so b's bytes come first in the output.
    trigger("Toolbar1Down");
    save("JoinButtonSave", {"joined.mp3"});
    EXPECT_EQ(readBytes(pathOf("joined.mp3")), concat({b.bytes, a.bytes}));
}

TEST_F(SaveTest, PreviewOfVariableBitRateInputStartsWithANewXingFrame) {
    const Stream input = tarvolin::test::vbrStream(500);
    openStream("vbr.mp3", input);
    trigger("menuToolsPreview");
    setText("PreviewTextSec", "1000");
    QSignalSpy status(runner(), &JobRunner::statusChanged);
    save("PreviewButtonSave", {"preview.mp3"});
    const Bytes out = readBytes(pathOf("preview.mp3"));
    const Bytes audio = frames(input, 1, 38);
    // As with joining different rates, a fresh 156-byte Xing frame precedes the first 38 frames of
    // the input.
    ASSERT_EQ(out.size(), 156 + audio.size());
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
    EXPECT_EQ(slice(out, 157, static_cast<std::int64_t>(out.size()) + 1), audio);
    EXPECT_TRUE(statusTexts(status).contains("VBR Header Creation - May take some time..."));
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
}

TEST_F(SaveTest, EverySaveCommandSavesTheCurrentTool) {
    const std::array<std::pair<const char*, const char*>, 6> commands = {{
        {"menuToolsTrim", "menuFileSave"},
        {"menuToolsTrim", "Toolbar1Save"},
        {"menuToolsTrim", "TrimButtonSave"},
        {"menuToolsSplit", "SplitButtonSave"},
        {"menuToolsJoin", "JoinButtonSave"},
        {"menuToolsPreview", "PreviewButtonSave"},
    }};
    // Names beginning "menu" or "Toolbar" are actions and are triggered; the rest are buttons and
    // are clicked. With no file open, each command refuses with one error before any dialog.
    for (const auto& [tool, command] : commands) {
        desktop.messages.clear();
        trigger(tool);
        if (QString(command).startsWith("menu") || QString(command).startsWith("Toolbar")) {
            trigger(command);
        } else {
            click(command);
        }
        ASSERT_EQ(desktop.messages.size(), 1u) << command;
        EXPECT_EQ(desktop.messages[0].text, "No Open MP3 to Modify");
        EXPECT_EQ(desktop.messages[0].title, "Rodorir Udirar: Save Error");
        EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Error);
    }
    EXPECT_EQ(desktop.saveDialogs, 0);
}

TEST_F(SaveTest, ChecksRefuseBeforeAnythingIsAsked) {
    struct Case {
        const char* tool;
        const char* field;
        const char* value;
        const char* text;
        const char* title;
    };
    // 100 frames last about 2.6 s, so 3000 ms of trim, 5000 ms of split and 10000 ms of preview
    // each exceed the file. 0 ms of trim sets no cut at all.
    const std::array<Case, 6> cases = {{
        {"menuToolsTrim", "TrimTextSec0", "0", "No Valid Trim Set", "Rodorir Udirar: Trim Error"},
        {"menuToolsTrim", "TrimTextSec0", "3000", "Trim Is Too Big", "Rodorir Udirar: Trim Error"},
        {"menuToolsSplit", "SplitTextSec", "25", "No Valid Split Set",
         "Rodorir Udirar: Split Error"},
        {"menuToolsSplit", "SplitTextSec", "5000", "No Valid Split Set",
         "Rodorir Udirar: Split Error"},
        {"menuToolsPreview", "PreviewTextSec", "25", "No Valid Preview Set",
         "Rodorir Udirar: Preview Error"},
        {"menuToolsPreview", "PreviewTextSec", "10000", "Preview Is Too Big",
         "Rodorir Udirar: Preview Error"},
    }};
    openStream("song.mp3", tarvolin::test::cbrStream(100));
    // Each case sets only its own field, so a value left over from an earlier case is overwritten
    // before the save is checked.
    for (const Case& test : cases) {
        desktop.messages.clear();
        trigger(test.tool);
        setText(test.field, test.value);
        trigger("menuFileSave");
        EXPECT_FALSE(window->isRunning());
        ASSERT_EQ(desktop.messages.size(), 1u) << test.text;
        EXPECT_EQ(desktop.messages[0].text, test.text);
        EXPECT_EQ(desktop.messages[0].title, test.title);
        EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Error);
    }
    // The join list is empty here, so Join refuses before asking for any name.
    trigger("menuToolsJoin");
    desktop.messages.clear();
    trigger("menuFileSave");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Not Enough Files To Join");
    EXPECT_EQ(desktop.saveDialogs, 0);
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3"}));
}

TEST_F(SaveTest, SaveDialogRefusesAnExistingFileAndAsksAgain) {
    const Stream input = tarvolin::test::cbrStream(100);
    openStream("song.mp3", input);
    trigger("menuToolsPreview");
    setText("PreviewTextSec", "1000");
    const Bytes existing = tarvolin::test::junk(10);
    write("taken.mp3", existing);
    // The first answer names a file that exists. It is refused with a message, and the dialog asks
    // again, taking "free.mp3".
    save("PreviewButtonSave", {"taken.mp3", "free.mp3"});
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "File Allready Exists Please Enter A New File Name.");
    EXPECT_EQ(desktop.messages[0].title, "Rodorir Udirar: Save Error");
    // The refused file keeps its bytes.
    EXPECT_EQ(readBytes(pathOf("taken.mp3")), existing);
    EXPECT_EQ(readBytes(pathOf("free.mp3")), frames(input, 1, 38));
}

TEST_F(SaveTest, RunErrorNamesTheFileAndLeavesNothing) {
    const QString path = openStream("song.mp3", tarvolin::test::cbrStream(100));
    // Removing the source makes the run itself fail, after the checks and the dialog have passed.
    QFile::remove(path);  // gone between opening and saving
    setText("TrimTextSec0", "1000");
    save("TrimButtonSave", {"trimmed.mp3"});
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("song.mp3"))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(desktop.messages[0].title, "Rodorir Udirar: Save Error");
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Error);
    // The directory is empty: no partial output is left, and the source is already gone.
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
}

TEST_F(SaveTest, DuringARunTheWindowLocksWhatTheRunReadsAndCancelLeavesNothing) {
    openStream("song.mp3", tarvolin::test::cbrStream(400));
    setText("TrimTextSec0", "1000");
    // Runs now wait at their start, so the window's locked state can be inspected mid-run.
    holdRunsUntilCancelled();
    desktop.saveAnswers.push_back(pathOf("trimmed.mp3"));
    click("TrimButtonSave");
    ASSERT_TRUE(window->isRunning());
    QApplication::processEvents();
    EXPECT_TRUE(find<QProgressBar>("StatusProgress")->isVisible());
    EXPECT_TRUE(find<QPushButton>("StatusCancel")->isVisible());
    for (const char* locked : {"menuFileOpen", "Toolbar1Open", "menuFileSave", "Toolbar1Save",
                               "menuToolsJoin", "Toolbar1Split"}) {
        // These commands would open, save or change tools while the run reads its input, so they
        // are disabled.
        EXPECT_FALSE(find<QAction>(locked)->isEnabled()) << locked;
    }
    for (const char* panel :
         {"TrimFrame", "SplitFrame", "JoinFrame", "PreviewFrame", "BatchFrame"}) {
        EXPECT_FALSE(find<QWidget>(panel)->isEnabled()) << panel;
    }
    EXPECT_TRUE(find<QAction>("menuHelpAbout")->isEnabled());
    // About and the tag panel stay enabled during the run.
    EXPECT_TRUE(find<QWidget>("id3v1frame")->isEnabled());

    click("StatusCancel");
    waitForRun();
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3"}));
    EXPECT_TRUE(desktop.messages.empty());
    // The status says the run stopped without writing, and no error message is shown.
    EXPECT_EQ(textOf("StatusPanel2"), "Stopped; nothing written");
    EXPECT_FALSE(find<QWidget>("StatusProgress")->isVisible());
    EXPECT_FALSE(find<QWidget>("StatusCancel")->isVisible());
    EXPECT_TRUE(find<QAction>("menuFileSave")->isEnabled());
    EXPECT_TRUE(find<QWidget>("TrimFrame")->isEnabled());

    // The window saves again once the run is over.
    runner()->setRunFunction(&edit::runJob);
    save("TrimButtonSave", {"trimmed.mp3"});
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3", "trimmed.mp3"}));
}

TEST_F(SaveTest, ClosingDuringARunStopsItFirst) {
    openStream("song.mp3", tarvolin::test::cbrStream(400));
    setText("TrimTextSec0", "1000");
    holdRunsUntilCancelled();
    desktop.saveAnswers.push_back(pathOf("trimmed.mp3"));
    click("TrimButtonSave");
    ASSERT_TRUE(window->isRunning());
    // close() returns only after the held run has stopped, and no output is written.
    window->close();
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(filesInDir(), QStringList({"song.mp3"}));
}

}  // namespace
}  // namespace tarvolin::ui::test
