// Tools > Split by CUE Sheet...: the dialog shows the sheet's sections on the overview and in its
// list, takes edited names, and saves them all on the worker thread.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>

#include "media/id3v2_tag.h"
#include "ui/levels_overview.h"
#include "ui/record_text.h"
#include "ui/split_points_dialog.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

const char* const kSheet = R"(PERFORMER "The Band"
TITLE "The Album"
FILE "album.mp3" MP3
  TRACK 01 AUDIO
    TITLE "One"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Two"
    INDEX 01 00:03:00
  TRACK 03 AUDIO
    TITLE "Three"
    INDEX 01 00:07:00
)";

class SplitPointsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        find<QCheckBox>("id3v1check1")->setChecked(false);
        open(write("album.mp3", tarvolin::test::cbrStream(400).bytes));  // 10.4 s
        write("album.cue", tarvolin::test::Bytes(kSheet, kSheet + std::strlen(kSheet)));
    }
    SplitPointsDialog* dialog() const { return window->findChild<SplitPointsDialog*>(); }
};

TEST_F(SplitPointsTest, SheetSectionsShowOnTheOverviewAndSaveWithEditedNames) {
    desktop.cueSheetAnswers.push_back(pathOf("album.cue"));
    trigger(QStringLiteral("menuToolsSplitCue"));
    ASSERT_NE(dialog(), nullptr);
    dialog()->findChild<QPushButton*>(QStringLiteral("SplitPointsChooseSheet"))->click();
    auto* table = dialog()->findChild<QTableWidget*>(QStringLiteral("SplitPointsTable"));
    ASSERT_EQ(table->rowCount(), 3) << dialog()->statusText().toStdString();
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("00:03.00"));
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("03 - Three.mp3"));
    const CutMarks& marks = find<LevelsOverview>("LevelsOverview")->marks();
    ASSERT_EQ(marks.marks.size(), 2u);
    EXPECT_EQ(marks.marks[0].frame, 115);  // 3 s = 114.8 frames

    table->item(1, 3)->setText(QStringLiteral("second.mp3"));
    dialog()->findChild<QPushButton*>(QStringLiteral("SplitPointsSave"))->click();
    waitForRun();
    EXPECT_EQ(filesInDir(),
              (QStringList{QStringLiteral("01 - One.mp3"), QStringLiteral("03 - Three.mp3"),
                           QStringLiteral("album.cue"), QStringLiteral("album.mp3"),
                           QStringLiteral("second.mp3")}));
    const auto tag = media::readId3v2(readBytes(pathOf("second.mp3")));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->title, "Two");
    EXPECT_EQ(tag->track, "2/3");
    // The overview shows the Trim tool's marks again.
    EXPECT_EQ(find<LevelsOverview>("LevelsOverview")->marks().marks[0].role, MarkRole::trimStart);
}

TEST_F(SplitPointsTest, ASheetOfAnotherFileSaysWhyAndSavesNothing) {
    const std::string other =
        std::string(kSheet).replace(std::string(kSheet).find("album.mp3"), 9, "other.mp3");
    write("other.cue", tarvolin::test::Bytes(other.begin(), other.end()));
    desktop.cueSheetAnswers.push_back(pathOf("other.cue"));
    trigger(QStringLiteral("menuToolsSplitCue"));
    dialog()->findChild<QPushButton*>(QStringLiteral("SplitPointsChooseSheet"))->click();
    EXPECT_TRUE(dialog()->statusText().contains(QStringLiteral("no track of FILE \"album.mp3\"")))
        << dialog()->statusText().toStdString();
    dialog()->findChild<QPushButton*>(QStringLiteral("SplitPointsSave"))->click();
    ASSERT_FALSE(desktop.messages.empty());
    EXPECT_NE(dialog(), nullptr);  // still open
}

// Silences come once the file is decoded; the sections follow the settings and show on the
// overview, and Cancel gives the overview back to the tool.
TEST_F(SplitPointsTest, SilencesFollowTheSettingsOnTheOverview) {
    open(QString(TARVOLIN_TEST_DATA) + "/lame_levels_vbr6_16k_mono.mp3");
    trigger(QStringLiteral("menuToolsSplitSilences"));
    ASSERT_NE(dialog(), nullptr);
    auto* table = dialog()->findChild<QTableWidget*>(QStringLiteral("SplitPointsTable"));
    dialog()->findChild<QDoubleSpinBox*>(QStringLiteral("SplitPointsMinSilence"))->setValue(0.5);
    // Silences of 0.8, 1.2 and 0.6 s lie between sounds; the one at the end cuts nothing.
    ASSERT_TRUE(waitUntil([table] { return table->rowCount() == 4; }))
        << dialog()->statusText().toStdString();
    const auto overview = [this] { return find<LevelsOverview>("LevelsOverview"); };
    EXPECT_EQ(overview()->marks().marks.size(), 3u);
    EXPECT_TRUE(overview()->marks().gaps.empty());

    dialog()->findChild<QCheckBox*>(QStringLiteral("SplitPointsTrimSilence"))->setChecked(true);
    EXPECT_EQ(overview()->marks().gaps.size(), 3u);
    EXPECT_GT(overview()->marks().kept.first, 0);  // the leading silence goes too
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("lame_levels_vbr6_16k_mono - 01.mp3"));

    dialog()->reject();
    EXPECT_EQ(overview()->marks().marks[0].role, MarkRole::trimStart);
}

}  // namespace
}  // namespace tarvolin::ui::test
