// The walk of a file as it is opened: what it corrects in the panels, the saves it spares a walk,
// and that it gives way to the next file and to closing the window.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/file_analyser.h"
#include "ui/job_runner.h"
#include "ui/length_field.h"
#include "ui/record_text.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

using tarvolin::test::Bytes;
using tarvolin::test::StreamBuilder;

class OpenAnalysisTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        find<QCheckBox>("id3v1check1")->setChecked(false);
    }
    FileAnalyser* analyser() const { return find<FileAnalyser>("fileAnalyser"); }
    // Lets the walks of the files opened so far end and the window take their results.
    void waitForWalks() {
        ASSERT_TRUE(waitUntil([this] { return !analyser()->busy(); })) << "a walk did not end";
    }
    QString bitRateRow() const { return textOf("mp3infoedit3"); }
    QString framesRow() const { return textOf("mp3infoedit5"); }
    // Holds the walk of path until it is cancelled (or 20 s have passed), then walks it all the
    // same, as a walk that ended just as it was cancelled would. Other files walk at once.
    void holdWalkOf(const QString& path) {
        analyser()->setAnalyseFunction(
            [held = toPath(path), seen = cancelSeen](const core::Mp3FileRecord& record,
                                                     core::Progress& progress) {
                if (record.path == held) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!progress.cancelled() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    seen->store(progress.cancelled());
                }
                core::NoProgress quiet;
                return edit::analyse(record, quiet);
            });
    }
    std::shared_ptr<std::atomic<bool>> cancelSeen = std::make_shared<std::atomic<bool>>(false);
};

// A Xing frame that gives no frame count (flags without bit 0), then count frames.
Bytes xingWithoutCount(int count) {
    StreamBuilder b;
    b.xing({}, {.flags = 14}).frames({}, count);
    return b.data();
}

TEST_F(OpenAnalysisTest, XingFrameWithoutACountGetsTheWalkedCountAndCanBeTrimmed) {
    open(write("nocount.mp3", xingWithoutCount(200)));
    // The scan alone cannot know the count; the walk can.
    EXPECT_EQ(framesRow(), "0");
    ASSERT_TRUE(waitUntil([this] { return framesRow() != "0"; }));
    EXPECT_EQ(framesRow(), "201");
    EXPECT_EQ(textOf("mp3infoedit6"), "5 secs");
    EXPECT_EQ(bitRateRow(), "VBR");
    EXPECT_EQ(window->openFile().frameCount, 201);

    find<QLineEdit>("TrimTextSec0")->setText("1000");
    QSignalSpy status(find<JobRunner>("jobRunner"), &JobRunner::statusChanged);
    desktop.saveAnswers = {pathOf("trimmed.mp3")};
    click("TrimButtonSave");
    waitForRun();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
    // A new Xing frame, then frames 39 to 200 as they were.
    const Bytes in = readBytes(pathOf("nocount.mp3"));
    const Bytes out = readBytes(pathOf("trimmed.mp3"));
    const std::size_t frameBytes = 417;
    ASSERT_EQ(out.size(), 156 + 162 * frameBytes);
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "Xing");
    EXPECT_EQ(Bytes(out.begin() + 156, out.end()), Bytes(in.end() - 162 * frameBytes, in.end()));
    // The save took the walk made at the open instead of walking the file again.
    QStringList texts;
    for (const QList<QVariant>& args : status) {
        texts << args.at(0).toString();
    }
    EXPECT_TRUE(texts.contains("Saving...")) << texts.join(", ").toStdString();
    EXPECT_FALSE(texts.contains("Full MP3 Analysis - May take some time..."));
}

TEST_F(OpenAnalysisTest, FramesOfChangingBitRateWithoutXingBecomeVbrWithTheirCount) {
    StreamBuilder b;
    b.framesCycling({}, {32, 320}, 400);
    open(write("mixed.mp3", b.data()));
    // The scan's estimate from the first frame's rate is far off.
    EXPECT_EQ(bitRateRow(), "32 kbps");
    trigger("menuToolsSplit");
    find<QLineEdit>("SplitTextSec")->setText("1000");
    emit find<LengthField>("SplitTextSec")->focusLost();
    const QString estimated = textOf("SplitTextTotal");

    ASSERT_TRUE(waitUntil([this] { return bitRateRow() == "VBR"; }));
    EXPECT_EQ(framesRow(), "401");
    // 401 frames in sections of 38.
    EXPECT_EQ(textOf("SplitTextTotal"), "11");
    EXPECT_NE(estimated, "11");

    for (int i = 1; i <= 11; ++i) {
        desktop.saveAnswers.push_back(pathOf("part" + std::to_string(i) + ".mp3"));
    }
    click("SplitButtonSave");
    waitForRun();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(filesInDir().size(), 12);
    // Outputs of a VBR file open with a Xing frame.
    const Bytes last = readBytes(pathOf("part11.mp3"));
    ASSERT_GT(last.size(), 40u);
    EXPECT_EQ(std::string(last.begin() + 36, last.begin() + 40), "Xing");
}

TEST_F(OpenAnalysisTest, FileOpenedDuringAWalkKeepsItsOwnRecord) {
    // What the first file's walk finds would turn any file it was taken for into VBR.
    StreamBuilder mixed;
    mixed.framesCycling({}, {32, 320}, 100);
    const QString first = write("first.mp3", mixed.data());
    const QString second = write("second.mp3", tarvolin::test::cbrStream(100).bytes);
    holdWalkOf(first);
    open(first);
    open(second);
    waitForWalks();
    EXPECT_TRUE(cancelSeen->load()) << "opening another file did not cancel the walk";
    // The first file's walk ended after the second was opened: what it found is not shown.
    EXPECT_EQ(window->openFile().path, toPath(second));
    EXPECT_EQ(textOf("currentfiletext"), "second.mp3");
    EXPECT_EQ(framesRow(), "100");
    EXPECT_EQ(bitRateRow(), "128 kbps");
}

TEST_F(OpenAnalysisTest, SavesGoOnDuringAWalkAndClosingStopsItAtOnce) {
    const QString path = write("long.mp3", tarvolin::test::cbrStream(400).bytes);
    holdWalkOf(path);
    open(path);
    ASSERT_TRUE(analyser()->busy());
    find<QLineEdit>("TrimTextSec0")->setText("1000");
    desktop.saveAnswers = {pathOf("trimmed.mp3")};
    click("TrimButtonSave");
    waitForRun();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(filesInDir(), QStringList({"long.mp3", "trimmed.mp3"}));
    EXPECT_TRUE(analyser()->busy()) << "the walk was not held";

    QElapsedTimer timer;
    timer.start();
    window->close();
    EXPECT_LT(timer.elapsed(), 5'000);
    EXPECT_TRUE(cancelSeen->load());
    EXPECT_FALSE(analyser()->busy());
}

}  // namespace
}  // namespace tarvolin::ui::test
