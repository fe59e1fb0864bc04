// Opening files: the three places that show the open file, failures, and View Data.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <array>

#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

using tarvolin::test::FrameSpec;
using tarvolin::test::StreamBuilder;

class OpenTest : public WindowTest {
protected:
    // The values of the MPEG information panel, top to bottom.
    QStringList rows() const {
        QStringList values;
        // Rows are read as mp3infoedit1 to mp3infoedit13, so list index i is panel row i + 1.
        for (int row = 1; row <= 13; ++row) {
            values << textOf(QString("mp3infoedit%1").arg(row));
        }
        return values;
    }
};

TEST_F(OpenTest, ConstantBitRateFileFillsTheInformationPanel) {
    const QString path = write("plain song.mp3", tarvolin::test::cbrStream(100).bytes);
    open(path);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(textOf("currentfiletext"), "plain song.mp3");
    // 100 frames of 417 bytes make 41700 bytes; the 100 frames are shown as 2 whole seconds.
    EXPECT_EQ(rows(), QStringList({"41700 bytes", "MPEG Version 1 Layer III", "128 kbps",
                                   "44.1 kHz", "100", "2 secs", "Joint Stereo (Stereo)", "None",
                                   "Intensity OFF MS OFF", "No", "No", "No", "No"}));
    // View Data is off because the file holds nothing but MPEG frames.
    EXPECT_FALSE(find<QPushButton>("mp3infoeditbutton")->isEnabled());
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
    EXPECT_EQ(window->openFile().path, dir.file("plain song.mp3"));
}

TEST_F(OpenTest, HeaderFieldsOfOtherStreamsAreNamed) {
    FrameSpec shape;
    shape.versionIndex = tarvolin::test::kMpeg2;
    shape.sampleRateHz = 22050;
    shape.bitRateKbps = 64;
    shape.channelMode = tarvolin::test::kMono;
    shape.protectionBit = 0;
    shape.copyrightBit = 1;
    shape.originalBit = 1;
    shape.privateBit = 1;
    // Emphasis 1 is shown in row 8 as 50/15 ms.
    shape.emphasis = 1;
    open(write("mono.mp3", tarvolin::test::cbrStream(50, shape).bytes));
    const QStringList shown = rows();
    EXPECT_EQ(shown[1], "MPEG Version 2 Layer III");
    EXPECT_EQ(shown[2], "64 kbps");
    EXPECT_EQ(shown[3], "22.05 kHz");
    EXPECT_EQ(shown[6], "Single Channel (Mono)");
    EXPECT_EQ(shown[7], "50/15 ms");
    EXPECT_EQ(shown.mid(9), QStringList({"Yes", "Yes", "Yes", "Yes"}));
}

TEST_F(OpenTest, VariableBitRateFileShowsTheXingFrameCount) {
    // For this VBR file the frame count shown is the one its Xing frame gives.
    open(write("vbr.mp3", tarvolin::test::vbrStream(2000).bytes));
    const QStringList shown = rows();
    EXPECT_EQ(shown[2], "VBR");
    EXPECT_EQ(shown[4], "2000");
    EXPECT_EQ(shown[5], "51 secs");
}

TEST_F(OpenTest, EncoderMadeFileIsShown) {
    // Opened in place from the test data directory, not copied to the temporary one.
    open(QString(TARVOLIN_TEST_DATA) + "/lame_vbr_v4_48k_stereo.mp3");
    const QStringList shown = rows();
    EXPECT_EQ(shown[0], "21024 bytes");
    EXPECT_EQ(shown[1], "MPEG Version 1 Layer III");
    EXPECT_EQ(shown[2], "VBR");
    EXPECT_EQ(shown[3], "48 kHz");
}

TEST_F(OpenTest, TaggedFileFillsTheTagPanel) {
    StreamBuilder b;
    b.frames({}, 40).id3v1({.title = "Song",
                            .artist = "Band",
                            .album = "Album",
                            .year = "1999",
                            .comment = "Nice",
                            .genre = 17,
                            .pad = '\0'});
    open(write("tagged.mp3", b.data()));
    const std::array<const char*, 5> texts = {"Song", "Band", "Album", "1999", "Nice"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(textOf(QString("id3v1edit%1").arg(i + 1)), texts[static_cast<std::size_t>(i)]);
    }
    // The genre list index is one above the ID3v1 genre number here (17 gives index 18, Rock), and
    // a file without a tag sets index 0.
    EXPECT_EQ(find<QComboBox>("id3v1edit6")->currentIndex(), 18);
    EXPECT_EQ(find<QComboBox>("id3v1edit6")->currentText(), "Rock");

    // The next file without a tag empties the panel again.
    open(write("untagged.mp3", tarvolin::test::cbrStream(40).bytes));
    EXPECT_EQ(textOf("id3v1edit1"), "");
    EXPECT_EQ(find<QComboBox>("id3v1edit6")->currentIndex(), 0);
}

// A refused file changes nothing: the file open before stays open, shown and usable.
TEST_F(OpenTest, FileThatIsNotMpegIsRefusedNamedAndThePreviousFileStaysOpen) {
    open(write("good.mp3", tarvolin::test::cbrStream(100).bytes));
    const QStringList before = rows();
    // Three ways to fail: non-MPEG bytes under .mp3, real frames under a .wav suffix, and a path
    // with no file; each gets the same error naming the path in native separators.
    const std::array<QString, 3> bad = {
        write("noise.mp3", tarvolin::test::junk(5000)),
        write("good copy.wav", tarvolin::test::cbrStream(100).bytes),
        pathOf("missing.mp3"),
    };
    for (const QString& path : bad) {
        desktop.messages.clear();
        open(path);
        ASSERT_EQ(desktop.messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(desktop.messages[0].text, "Not An MPEG File");
        EXPECT_EQ(desktop.messages[0].title, "Rodorir Udirar: File Error");
        EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(desktop.messages[0].details, QStringList({QDir::toNativeSeparators(path)}));
        EXPECT_EQ(window->openFile().path, dir.file("good.mp3"));
        // The panel rows and the shown name still describe good.mp3.
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(textOf("currentfiletext"), "good.mp3");
    }
    // Save still works on the file shown.
    find<QLineEdit>("TrimTextSec0")->setText("1000");
    desktop.messages.clear();
    desktop.saveAnswers.push_back(pathOf("trimmed.mp3"));
    // Save from the File menu trims the file still open, proving the refusals left it usable.
    trigger("menuFileSave");
    waitForRun();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(QFile::exists(pathOf("trimmed.mp3")));
}

TEST_F(OpenTest, CancelledDialogChangesNothing) {
    open(write("good.mp3", tarvolin::test::cbrStream(100).bytes));
    // This status text must still show after the empty open, proving the open did nothing at all.
    window->setStatusText("Something else");
    open(QString());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(textOf("StatusPanel2"), "Something else");
    EXPECT_EQ(window->openFile().path, dir.file("good.mp3"));
}

TEST_F(OpenTest, ViewDataDumpsTheNonMpegBytesForTheEditor) {
    StreamBuilder b;
    // One byte 0x41 before 30 frames is the only non-MPEG data, so the dump holds exactly that
    // byte.
    b.junk(1, 0x41).frames({}, 30);
    open(write("junk.mp3", b.data()));
    auto* viewData = find<QPushButton>("mp3infoeditbutton");
    ASSERT_TRUE(viewData->isEnabled());
    const QString dump = desktop.tempDir() + "mpegdata.txt";
    {
        QFile old(dump);  // an earlier dump is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old dump");
    }
    viewData->click();
    // The editor is started on the dump file in the desktop's temporary directory.
    EXPECT_EQ(desktop.editorStarted, QStringList({dump}));
    EXPECT_EQ(readBytes(dump), tarvolin::test::Bytes({0x41}));
}

TEST_F(OpenTest, VersionTwoTagAloneIsNotNonMpegData) {
    StreamBuilder b;
    // A 200-byte ID3v2 tag before the frames, unlike the junk byte above, leaves View Data off.
    b.id3v2(200).frames({}, 30);
    open(write("id3v2.mp3", b.data()));
    EXPECT_FALSE(find<QPushButton>("mp3infoeditbutton")->isEnabled());
}

TEST_F(OpenTest, OpeningWhileJoinIsShownAlsoJoins) {
    const QString a = write("a.mp3", tarvolin::test::cbrStream(40).bytes);
    const QString b = write("b.mp3", tarvolin::test::vbrStream(40).bytes);
    open(a);
    EXPECT_TRUE(joinLines().isEmpty());
    trigger("menuToolsJoin");
    // While join is shown each open appends to the list, a included though it was opened before;
    // after switching to split, opening no longer appends.
    open(a);
    open(b);
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. b.mp3 - VBR"}));
    ASSERT_EQ(window->joinFiles().size(), 2u);
    EXPECT_EQ(window->joinFiles()[1].path, dir.file("b.mp3"));
    trigger("menuToolsSplit");
    open(a);
    EXPECT_EQ(joinLines().size(), 2);
}

}  // namespace
}  // namespace tarvolin::ui::test
