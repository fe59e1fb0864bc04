// The window from the keyboard and by dragging: F1, the Ctrl+C and Ctrl+A of the Help menu
// against copying in text fields and the join list, Enter on a button, the join list's keys and
// reordering by dragging, and files dropped anywhere on the window.
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ui/record_text.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

class KeyboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Key clicks reach the focused widget only in the active window, so setup waits for
        // activation; the clipboard is emptied so a copy check cannot pass on text left from
        // earlier.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QGuiApplication::clipboard()->clear();
    }
    QListWidget* list() const { return find<QListWidget>("JoinListMP3"); }
    // The join tool with three files listed.
    void listThree() {
        // Switches to join first so the drop lists the files; c is constant 128 kbps like a, only
        // shorter at 30 frames.
        trigger("menuToolsJoin");
        drop({write("a.mp3", tarvolin::test::cbrStream(40).bytes),
              write("b.mp3", tarvolin::test::vbrStream(40).bytes),
              write("c.mp3", tarvolin::test::cbrStream(30).bytes)});
    }
    QStringList names() const {
        QStringList out;
        for (const auto& record : window->joinFiles()) {
            out << toQString(record.path.filename());
        }
        return out;
    }
    // The help page the window is expected to hand to the desktop, in the program directory.
    QString help() const { return desktop.programDirectory + "/Tarvolin.html"; }
};

TEST_F(KeyboardTest, F1AndCtrlCOpenTheHelpOutsideTextFields) {
    // F1 on the window and Ctrl+C on a focused button both open the help page; Ctrl+A there shows
    // the About box, which the fake records as a message.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(desktop.shellOpened, QStringList({help()}));
    auto* save = find<QPushButton>("TrimButtonSave");
    save->setFocus();
    QTest::keyClick(save, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(desktop.shellOpened, QStringList({help(), help()}));
    QTest::keyClick(save, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, "Tarvolin Version 1.0");
}

TEST_F(KeyboardTest, TextFieldsCopyAndSelectAllInsteadOfHelpAndAbout) {
    struct Case {
        const char* field;
        const char* text;
    };
    // The split case only switches tools and expects the frames field's starting text 0; the other
    // fields get their text set unless read-only.
    for (const Case& c : {Case{"TrimTextSec0", "1500"}, Case{"SplitTextFrames", "0"},
                          Case{"id3v1edit1", "A Title"}}) {
        auto* field = find<QLineEdit>(c.field);
        if (QString(c.field).startsWith("Split")) {
            trigger("menuToolsSplit");
        } else if (!field->isReadOnly()) {
            field->setText(c.text);
        }
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A and Ctrl+C act on the field itself; the checks after the loop prove neither
        // reached the help page or the About box.
        EXPECT_EQ(field->selectedText(), c.text) << c.field;
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text) << c.field;
    }
    EXPECT_TRUE(desktop.shellOpened.isEmpty());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButton) {
    auto* save = find<QPushButton>("TrimButtonSave");
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    // The message arrives after the key event has returned, so the test polls for it; with no file
    // open, Save answers with this message.
    ASSERT_TRUE(waitUntil([this] { return !desktop.messages.empty(); }));
    EXPECT_EQ(desktop.messages[0].text, "No Open MP3 to Modify");
    desktop.messages.clear();
    // The keypad Enter arrives with KeypadModifier and must press the button just as Return does.
    QTest::keyClick(save, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(waitUntil([this] { return !desktop.messages.empty(); }));
}

TEST_F(KeyboardTest, JoinListKeysCopyDeleteAndMoveTheSelectedLine) {
    listThree();
    list()->setFocus();
    list()->setCurrentRow(1);
    // Ctrl+C in the list copies the selected line's text, and Ctrl+A there opens neither help nor
    // About.
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2. b.mp3 - VBR");
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(desktop.shellOpened.isEmpty());
    EXPECT_TRUE(desktop.messages.empty()) << "no About box";

    // Ctrl+Up and Ctrl+Down move the selected record and keep it selected: b goes from row 1 to 0,
    // then down twice to the end.
    QTest::keyClick(list(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"b.mp3", "a.mp3", "c.mp3"}));
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(list(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"a.mp3", "c.mp3", "b.mp3"}));
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. c.mp3 - 128", "3. b.mp3 - VBR"}));
    // At the end the toolbar's message says why nothing moved.
    QTest::keyClick(list(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Can't Move Any Lower Down The List");

    // Delete removes the selected line, b at the end, and selects the first line, as the toolbar's
    // Delete does.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList({"a.mp3", "c.mp3"}));
    EXPECT_EQ(list()->currentRow(), 0);
}

// A line dragged within the list takes its record with it; numbers follow the new order.
TEST_F(KeyboardTest, JoinListLinesReorderByDragging) {
    listThree();
    struct Case {
        int from;
        int onto;        // the line dropped on
        bool lowerHalf;  // dropped below its middle
        QStringList order;
    };
    // Cases run in order on the same list: a dropped below c ends last, then a dropped above b
    // returns to first, then b dropped on itself changes nothing.
    const Case cases[] = {
        {0, 2, true, {"b.mp3", "c.mp3", "a.mp3"}},
        {2, 0, false, {"a.mp3", "b.mp3", "c.mp3"}},
        {1, 1, true, {"a.mp3", "b.mp3", "c.mp3"}},
    };
    for (const Case& c : cases) {
        QAbstractItemModel* model = list()->model();
        std::unique_ptr<QMimeData> mime(model->mimeData({model->index(c.from, 0)}));
        const QRect target = list()->visualRect(model->index(c.onto, 0));
        // One pixel inside the top or bottom edge of the target line decides whether the drop
        // lands above or below it.
        const QPoint at(target.center().x(), c.lowerHalf ? target.bottom() - 1 : target.top() + 1);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        // The accepted drag enter is checked first, so a failing case points at a refused drag and
        // not at the order.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &dropEvent);
        EXPECT_EQ(names(), c.order) << c.from << " onto " << c.onto;
        EXPECT_EQ(list()->count(), 3);
        EXPECT_TRUE(joinLines()[0].startsWith("1. ") && joinLines()[2].startsWith("3. "));
    }
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(KeyboardTest, FilesDroppedOnTheWindowOpenOrJoin) {
    const QString a = write("a.mp3", tarvolin::test::cbrStream(40).bytes);
    const QString b = write("b.mp3", tarvolin::test::cbrStream(40).bytes);
    // One file dropped on the window opens it and keeps the trim tool; two files switch to join
    // and list both, though a was already open.
    dropOn(window.get(), {a});
    EXPECT_EQ(window->openFile().path.filename(), "a.mp3");
    EXPECT_EQ(window->currentTool(), Tool::trim);
    EXPECT_TRUE(joinLines().isEmpty());
    dropOn(window.get(), {a, b});
    EXPECT_EQ(window->currentTool(), Tool::join);
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. b.mp3 - 128"}));
}

}  // namespace
}  // namespace tarvolin::ui::test
