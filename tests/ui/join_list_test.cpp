// The join list: drops, the Delete, Up and Down buttons and their messages.
#include <QListWidget>

#include <array>

#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

// Each test starts in the join tool, so the drops below fill the join list instead of only opening
// a file.
class JoinListTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        trigger("menuToolsJoin");
        // The three files get distinct bit-rate labels: a is constant 128 kbps, b is variable and
        // c is constant at the 192 kbps set in fast, shown on the lines as 128, VBR and 192.
        a = write("a.mp3", tarvolin::test::cbrStream(40).bytes);
        b = write("b.mp3", tarvolin::test::vbrStream(40).bytes);
        tarvolin::test::FrameSpec fast;
        fast.bitRateKbps = 192;
        c = write("c.mp3", tarvolin::test::cbrStream(40, fast).bytes);
    }
    QListWidget* list() const { return find<QListWidget>("JoinListMP3"); }
    // Compares the records behind the list by file name only, so the checks hold whatever
    // temporary directory the files were written to.
    std::vector<std::filesystem::path> joinPaths() const {
        std::vector<std::filesystem::path> paths;
        for (const auto& record : window->joinFiles()) {
            paths.push_back(record.path.filename());
        }
        return paths;
    }

    QString a, b, c;
};

TEST_F(JoinListTest, DroppedFilesJoinInDropOrder) {
    drop({a, b, c});
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. b.mp3 - VBR", "3. c.mp3 - 192"}));
    // After a drop the last file dropped is selected and is also the open file, so the panels show
    // c's name and 192 kbps.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(textOf("currentfiletext"), "c.mp3");
    EXPECT_EQ(textOf("mp3infoedit3"), "192 kbps");
    EXPECT_EQ(window->openFile().path.filename(), "c.mp3");
    EXPECT_EQ(joinPaths(), (std::vector<std::filesystem::path>{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(textOf("StatusPanel2"), "Ready");
}

// Every MPEG file of a drop joins; one message names each file left out.
TEST_F(JoinListTest, DropKeepsEveryMpegFileAndNamesEachOneRefused) {
    // noise.mp3 has the right suffix but no MPEG content and notes.txt has neither; both must be
    // refused while a and c still join in their order.
    const QString noise = write("noise.mp3", tarvolin::test::junk(3000));
    const QString text = write("notes.txt", tarvolin::test::junk(30));
    drop({a, noise, c, text});
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. c.mp3 - 192"}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Not An MPEG File");
    EXPECT_EQ(desktop.messages[0].title, "Rodorir Udirar: File Error");
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Error);
    // One message lists every refused file in drop order, not one message per file.
    EXPECT_EQ(desktop.messages[0].details, QStringList({"noise.mp3", "notes.txt"}));
    EXPECT_EQ(window->joinFiles().size(), 2u);
    // The open file is the last accepted file, not the last one dropped.
    EXPECT_EQ(window->openFile().path.filename(), "c.mp3");
}

TEST_F(JoinListTest, DeleteRenumbersAndSelectsTheFirstLine) {
    drop({a, b, c});
    list()->setCurrentRow(1);
    // Deleting row 1 of three leaves a and c renumbered 1 and 2 and moves the selection to row 0.
    trigger("Toolbar1Delete");
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. c.mp3 - 192"}));
    EXPECT_EQ(joinPaths(), (std::vector<std::filesystem::path>{"a.mp3", "c.mp3"}));
    EXPECT_EQ(list()->currentRow(), 0);

    // Since each delete selects the first line again, two more deletes empty the list without any
    // missing-selection message.
    trigger("Toolbar1Delete");
    trigger("Toolbar1Delete");
    EXPECT_TRUE(joinLines().isEmpty());
    EXPECT_TRUE(window->joinFiles().empty());
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(JoinListTest, UpAndDownMoveTheFileAndKeepItSelected) {
    drop({a, b, c});
    list()->setCurrentRow(2);
    // Up on row 2 swaps c with b and keeps c selected at row 1; a second Up brings it to row 0,
    // and two Downs take it back to row 2 and the drop order.
    trigger("Toolbar1Up");
    EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. c.mp3 - 192", "3. b.mp3 - VBR"}));
    EXPECT_EQ(list()->currentRow(), 1);
    trigger("Toolbar1Up");
    EXPECT_EQ(joinPaths(), (std::vector<std::filesystem::path>{"c.mp3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(list()->currentRow(), 0);
    trigger("Toolbar1Down");
    trigger("Toolbar1Down");
    EXPECT_EQ(joinPaths(), (std::vector<std::filesystem::path>{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(JoinListTest, CommandsThatCannotActSayWhy) {
    struct Case {
        const char* button;
        int selectedRow;  // -1: nothing selected
        const char* text;
        const char* title;
    };
    // With two files row 0 is the top and row 1 the bottom, so the cases cover no selection for
    // each button, Up on the first line and Down on the last.
    const std::array<Case, 5> cases = {{
        {"Toolbar1Delete", -1, "Please Select A File To Delete",
         "Rodorir Udirar: Join File - Delete"},
        {"Toolbar1Up", -1, "Please Select A File To Move Up",
         "Rodorir Udirar: Join File - Move Up"},
        {"Toolbar1Up", 0, "Can't Move Any Higher Up The List",
         "Rodorir Udirar: Join File - Move Up"},
        {"Toolbar1Down", -1, "Please Select A File To Move Down",
         "Rodorir Udirar: Join File - Move Down"},
        {"Toolbar1Down", 1, "Can't Move Any Lower Down The List",
         "Rodorir Udirar: Join File - Move Down"},
    }};
    drop({a, b});
    for (const Case& test : cases) {
        // Cleared each time so the size check sees only the message of this case's button.
        desktop.messages.clear();
        list()->clearSelection();
        if (test.selectedRow >= 0) {
            list()->setCurrentRow(test.selectedRow);
        }
        trigger(test.button);
        ASSERT_EQ(desktop.messages.size(), 1u) << test.text;
        EXPECT_EQ(desktop.messages[0].text, test.text);
        EXPECT_EQ(desktop.messages[0].title, test.title);
        EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Information);
        // A refused command must leave the list exactly as dropped.
        EXPECT_EQ(joinLines(), QStringList({"1. a.mp3 - 128", "2. b.mp3 - VBR"}));
    }
}

TEST_F(JoinListTest, SwitchingToolsKeepsTheList) {
    // The list must survive a switch to another tool and back.
    drop({a, b});
    trigger("menuToolsTrim");
    trigger("menuToolsJoin");
    EXPECT_EQ(joinLines().size(), 2);
}

}  // namespace
}  // namespace tarvolin::ui::test
