// The milliseconds fields: what typing and pasting let in, and the frames and totals shown
// when a field is left.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <array>

#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

class LengthFieldTest : public WindowTest {
protected:
    // Focus changes and key clicks need the window active, so setup waits for activation.
    void SetUp() override {
        WindowTest::SetUp();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Types text into the field (replacing what it held) and leaves it for another control.
    void enter(const QString& name, const QString& text) {
        QLineEdit* field = find<QLineEdit>(name);
        field->setFocus();
        // Select All then Backspace clears the field through the keyboard, so the digit filter
        // sees every key typed after.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        leave(field);
    }
    void leave(QLineEdit* field) {
        // Moving focus away is what updates the frames fields, so leave asserts that the focus
        // really moved off the field.
        ASSERT_TRUE(field->hasFocus());
        find<QLineEdit>("id3v1edit1")->setFocus();
        ASSERT_FALSE(field->hasFocus());
    }
};

TEST_F(LengthFieldTest, TypingLetsOnlyDigitsAndBackspaceThrough) {
    auto* field = find<QLineEdit>("PreviewTextSec");
    trigger("menuToolsPreview");
    field->setFocus();
    field->clear();
    // Only the four digits pass; letters, minus, point and space are dropped.
    QTest::keyClicks(field, "1a2-3. 4x");
    EXPECT_EQ(field->text(), "1234");
    // Return changes nothing while Backspace and Delete still edit: Backspace removes the 4, then
    // Home and Delete remove the 1.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "123");
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "23");
    // A refused key does not even replace the selection.
    field->selectAll();
    QTest::keyClicks(field, "x- .");
    EXPECT_EQ(field->text(), "23");
}

TEST_F(LengthFieldTest, PastedTextKeepsItsDigits) {
    auto* field = find<QLineEdit>("SplitTextSec");
    trigger("menuToolsSplit");
    field->setFocus();
    field->clear();
    QApplication::clipboard()->setText("1 2a-3.4");
    // Pasting keeps only the clipboard's digits; into 99 at position 1 they give 9, 1234, 9, with
    // the cursor after the pasted digits at 1 + 4 = 5.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "1234");
    field->setText("99");
    field->setCursorPosition(1);
    field->paste();
    EXPECT_EQ(field->text(), "912349");
    EXPECT_EQ(field->cursorPosition(), 5);
}

TEST_F(LengthFieldTest, LeavingAFieldShowsItsFrames) {
    trigger("menuToolsPreview");
    // The pairs show 26 ms giving one frame and 25 ms none, so a part frame counts as nothing; an
    // empty field counts as 0.
    const std::array<std::pair<const char*, const char*>, 5> cases = {
        {{"10000", "385"}, {"1000", "38"}, {"26", "1"}, {"25", "0"}, {"", "0"}}};
    for (const auto& [ms, frames] : cases) {
        enter("PreviewTextSec", ms);
        EXPECT_EQ(textOf("PreviewTextFrames"), frames) << ms;
    }
}

TEST_F(LengthFieldTest, TrimRowsUpdateOnlyTheirOwnFrames) {
    // Each trim row updates only its own frames field: row 1 at 1000 ms leaves row 0 at 0, and row
    // 0 at 2000 ms leaves row 1 at 38.
    enter("TrimTextSec1", "1000");
    EXPECT_EQ(textOf("TrimTextFrames1"), "38");
    EXPECT_EQ(textOf("TrimTextFrames0"), "0");
    enter("TrimTextSec0", "2000");
    EXPECT_EQ(textOf("TrimTextFrames0"), "77");
    EXPECT_EQ(textOf("TrimTextFrames1"), "38");
}

TEST_F(LengthFieldTest, SplitTotalFollowsTheOpenFile) {
    trigger("menuToolsSplit");
    // No file open: a frame count of 0 gives one section.
    enter("SplitTextSec", "10000");
    EXPECT_EQ(textOf("SplitTextFrames"), "385");
    EXPECT_EQ(textOf("SplitTextTotal"), "1");

    // A 1000-frame file in sections of 385 frames gives 2.6, shown as 3, so a last part section
    // counts as one.
    open(write("thousand.mp3", tarvolin::test::vbrStream(1000).bytes));
    enter("SplitTextSec", "10000");
    EXPECT_EQ(textOf("SplitTextTotal"), "3");
    // A length of no frames leaves the total as it was.
    for (const char* none : {"0", "25"}) {
        enter("SplitTextSec", none);
        EXPECT_EQ(textOf("SplitTextFrames"), "0");
        EXPECT_EQ(textOf("SplitTextTotal"), "3");
    }
}

TEST_F(LengthFieldTest, BatchFieldsShowTheirFrames) {
    trigger("menuToolsBatch");
    // The batch split field converts like the others: 1000 ms gives 38 frames.
    enter("BatchSplitTextSec", "1000");
    EXPECT_EQ(textOf("BatchSplitTextFrames"), "38");
}

}  // namespace
}  // namespace tarvolin::ui::test
