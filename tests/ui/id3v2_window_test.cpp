// "Keep ID3v2 Tag" and what the window shows of an ID3v2 tag.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

using tarvolin::test::Bytes;

// Made by mutagen: ID3v2.3 with title, artist and a 207-byte JPEG cover, no ID3v1 tag.
const std::string kTagged = "mutagen_id3v23_cover_vbr.mp3";

class Id3v2WindowTest : public WindowTest {
protected:
    QString openTagged() {
        const QString path = write(
            kTagged, tarvolin::test::readFile(std::filesystem::path(TARVOLIN_TEST_DATA) / kTagged));
        open(path);
        EXPECT_TRUE(window->openFile().hasId3v2);
        return path;
    }
    // A preview of the open file's first second, saved as name.
    Bytes preview(const std::string& name) {
        trigger("menuToolsPreview");
        find<QLineEdit>("PreviewTextSec")->setText("1000");
        desktop.saveAnswers.push_back(pathOf(name));
        click("PreviewButtonSave");
        waitForRun();
        EXPECT_TRUE(desktop.messages.empty());
        return readBytes(pathOf(name));
    }
};

// A tag the outputs cannot have as asked is said so, not only copied quietly.
TEST_F(Id3v2WindowTest, ASaveThatCouldNotKeepTheTagAsAskedSaysSo) {
    Bytes tag = tarvolin::test::id3v2(30);
    tag[3] = 9;  // ID3v2.9: no reader takes it, so it is copied as it is
    open(write("odd.mp3", tarvolin::test::concat({tag, tarvolin::test::cbrStream(100).bytes})));
    find<QCheckBox>("id3v2check1")->setChecked(true);
    trigger("menuToolsPreview");
    find<QLineEdit>("PreviewTextSec")->setText("1000");
    desktop.saveAnswers.push_back(pathOf("out.mp3"));
    click("PreviewButtonSave");
    waitForRun();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Written, but not quite as asked:");
    EXPECT_EQ(desktop.messages[0].details,
              QStringList{"odd.mp3: its ID3v2 tag cannot be read; copied as it is"});
    const Bytes out = readBytes(pathOf("out.mp3"));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(tag.size())), tag);
}

bool startsWithId3(const Bytes& b) {
    return b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3';
}

TEST_F(Id3v2WindowTest, TheCheckBoxIsOffOnAFirstRunAndRemembered) {
    auto* keep = find<QCheckBox>("id3v2check1");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), "Keep ID3v2 Tag");
    EXPECT_FALSE(keep->isChecked());
    // On the tag panel, under "Include ID3 Tag".
    EXPECT_EQ(keep->parentWidget(), find<QCheckBox>("id3v1check1")->parentWidget());
    window->show();
    EXPECT_GT(keep->y(), find<QCheckBox>("id3v1check1")->y());
    keep->setChecked(true);
    makeWindow();
    EXPECT_TRUE(find<QCheckBox>("id3v2check1")->isChecked());
    find<QCheckBox>("id3v2check1")->setChecked(false);
    makeWindow();
    EXPECT_FALSE(find<QCheckBox>("id3v2check1")->isChecked());
}

TEST_F(Id3v2WindowTest, OutputsKeepTheTagOnlyWhenTicked) {
    openTagged();
    find<QCheckBox>("id3v1check1")->setChecked(false);
    const Bytes plain = preview("plain.mp3");
    EXPECT_FALSE(startsWithId3(plain));
    find<QCheckBox>("id3v2check1")->setChecked(true);
    const Bytes kept = preview("kept.mp3");
    ASSERT_TRUE(startsWithId3(kept));
    ASSERT_GT(kept.size(), plain.size());
    EXPECT_EQ(Bytes(kept.end() - static_cast<std::ptrdiff_t>(plain.size()), kept.end()), plain);
    // A title typed in the panel goes into the kept tag too, in UTF-8 (ID3v1 has Latin-1).
    find<QCheckBox>("id3v1check1")->setChecked(true);
    const std::string title = "Ünïcødé 日本";
    find<QLineEdit>("id3v1edit1")->setText(QString::fromStdString(title));
    const Bytes titled = preview("titled.mp3");
    const Bytes utf8(title.begin(), title.end());
    EXPECT_NE(std::search(titled.begin(), titled.end(), utf8.begin(), utf8.end()), titled.end());
}

TEST_F(Id3v2WindowTest, PanelsShowTheId3v2Tag) {
    EXPECT_EQ(textOf("id3v2infoedit3"), "None");
    openTagged();
    EXPECT_EQ(textOf("id3v2infoedit1"), "Cover Tune");
    EXPECT_EQ(textOf("id3v2infoedit2"), "Tarvolin Fixtures");
    EXPECT_EQ(textOf("id3v2infoedit3"), "1 picture (JPEG, 1 KB)");
    // Greyed hints in the empty ID3v1 fields; what they hold is still empty.
    auto* title = find<QLineEdit>("id3v1edit1");
    EXPECT_EQ(title->placeholderText(), "Cover Tune");
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(find<QLineEdit>("id3v1edit3")->placeholderText(), "Test Album");
    // A file without the tag clears them.
    open(write("plain.mp3", tarvolin::test::cbrStream(50).bytes));
    EXPECT_EQ(textOf("id3v2infoedit1"), "None");
    EXPECT_EQ(textOf("id3v2infoedit3"), "None");
    EXPECT_EQ(title->placeholderText(), "");
}

}  // namespace
}  // namespace tarvolin::ui::test
