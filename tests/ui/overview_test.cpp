// The loudness overview: its cut points follow the tools' fields, moving one sets its field by
// the fields' own rule (so a save cuts where the overview showed), and it zooms, pans, shows the
// levels as they are measured and plays around a cut.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>

#include "edit/lengths.h"
#include "ui/levels_overview.h"
#include "ui/record_text.h"
#include "window_fixture.h"

namespace tarvolin::ui::test {
namespace {

constexpr int kFrames = 400;

class OverviewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        find<QCheckBox>("id3v1check1")->setChecked(false);
        window->show();
    }
    LevelsOverview* overview() const { return find<LevelsOverview>("LevelsOverview"); }
    void openFrames(int frames = kFrames) {
        open(write("overview.mp3", tarvolin::test::cbrStream(frames).bytes));
        ASSERT_TRUE(waitUntil([this, frames] { return overview()->frameCount() == frames; }));
    }
    void mouse(QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, overview()->height() / 3);
        QMouseEvent event(type, at, overview()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(overview(), &event);
    }
    void drag(int fromX, int toX) {
        mouse(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
        mouse(QEvent::MouseMove, (fromX + toX) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, toX, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, toX, Qt::NoButton);
    }
    void clickAt(int x) {
        mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, x, Qt::NoButton);
    }
    std::int64_t markFrame(MarkRole role) const {
        const auto mark =
            overview()->marks().find({role, 0, role == MarkRole::sectionStart ? 2 : 0});
        return mark ? mark->frame : -1;
    }
};

struct MarkCase {
    const char* name;
    Tool tool;
    MarkRole role;
    const char* msField;
    const char* framesField;
    // Where the mark stands for a field of f frames, and the field's frames for a mark at m.
    std::int64_t (*markFor)(std::int64_t f);
    std::int64_t (*fieldFor)(std::int64_t m);
};

void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.name;
}

const MarkCase kMarkCases[] = {
    {"trimStart", Tool::trim, MarkRole::trimStart, "TrimTextSec0", "TrimTextFrames0",
     [](std::int64_t f) { return f; }, [](std::int64_t m) { return m; }},
    {"trimEnd", Tool::trim, MarkRole::trimEnd, "TrimTextSec1", "TrimTextFrames1",
     [](std::int64_t f) { return kFrames - f; }, [](std::int64_t m) { return kFrames - m; }},
    {"sectionStart", Tool::split, MarkRole::sectionStart, "SplitTextSec", "SplitTextFrames",
     [](std::int64_t f) { return f; }, [](std::int64_t m) { return m; }},
    {"previewEnd", Tool::preview, MarkRole::previewEnd, "PreviewTextSec", "PreviewTextFrames",
     [](std::int64_t f) { return f; }, [](std::int64_t m) { return m; }},
};

class OverviewMarks : public OverviewTest, public ::testing::WithParamInterface<MarkCase> {};

// Typing a length moves its mark; dragging the mark writes the fewest milliseconds that the
// fields' rule turns into the frames under the pointer, and their frames beside them.
TEST_P(OverviewMarks, FollowTheFieldAndSetItWhenDragged) {
    const MarkCase& c = GetParam();
    window->selectTool(c.tool);
    openFrames();
    find<QLineEdit>(c.msField)->setText(QStringLiteral("2000"));  // 77 frames
    EXPECT_EQ(markFrame(c.role), c.markFor(77));

    const int from = overview()->xOfFrame(c.markFor(77));
    const int to = overview()->xOfFrame(c.markFor(150));
    drag(from, to);
    const std::int64_t frames = c.fieldFor(overview()->frameAt(to));
    EXPECT_NEAR(static_cast<double>(frames), 150, 3);
    EXPECT_EQ(textOf(c.msField), QString::number(edit::fieldMsForFrames(frames)));
    EXPECT_EQ(textOf(c.framesField), QString::number(frames));
    EXPECT_EQ(edit::msToFrames(textOf(c.msField).toDouble()), frames);
    EXPECT_EQ(markFrame(c.role), c.markFor(frames));
}

INSTANTIATE_TEST_SUITE_P(EveryTool, OverviewMarks, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both trim marks dragged, then saved: the output holds exactly the frames left unshaded.
TEST_F(OverviewTest, TrimSavedAfterDraggingCutsWhereTheOverviewShows) {
    openFrames();
    drag(overview()->xOfFrame(0), overview()->xOfFrame(60));
    drag(overview()->xOfFrame(kFrames), overview()->xOfFrame(310));
    const FrameSpan kept = overview()->marks().kept;
    ASSERT_GT(kept.first, 50);
    ASSERT_LT(kept.end, 320);
    desktop.saveAnswers.push_back(pathOf("trimmed.mp3"));
    click(QStringLiteral("TrimButtonSave"));
    waitForRun();
    EXPECT_EQ(readBytes(pathOf("trimmed.mp3")).size(),
              static_cast<std::size_t>((kept.end - kept.first) * tarvolin::test::frameBytes({})));
}

// A click on a mark selects it; a click elsewhere then moves it there. Split's boundaries
// cannot be moved while Auto Fit To Floppy holds the length.
TEST_F(OverviewTest, ClickMovesTheSelectedMarkUnlessTheFieldIsLocked) {
    openFrames();
    clickAt(overview()->xOfFrame(kFrames));
    const int x = overview()->xOfFrame(300);
    clickAt(x);
    EXPECT_EQ(textOf("TrimTextFrames1"), QString::number(kFrames - overview()->frameAt(x)));

    window->selectTool(Tool::split);
    find<QLineEdit>("SplitTextSec")->setText(QStringLiteral("2000"));
    find<QCheckBox>("SplitCheckAuto")->setChecked(true);
    drag(overview()->xOfFrame(77), overview()->xOfFrame(200));
    EXPECT_EQ(textOf("SplitTextSec"), QStringLiteral("2000"));
}

// The wheel zooms around the pointer, a drag away from the marks pans, Home shows it all.
TEST_F(OverviewTest, ZoomsAroundThePointerPansAndHomeShowsAll) {
    openFrames(4000);
    const double whole = overview()->viewEnd();
    const int x = overview()->width() / 4;
    const double atPointer = overview()->frameAt(x);
    const QPointF at(x, 10);
    QWheelEvent wheel(at, overview()->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overview(), &wheel);
    EXPECT_LT(overview()->viewEnd() - overview()->viewStart(), whole * 0.7);
    EXPECT_NEAR(overview()->frameAt(x), atPointer, 2);

    const double start = overview()->viewStart();
    drag(x + 100, x + 20);  // no mark near: the view follows the pointer
    EXPECT_GT(overview()->viewStart(), start);

    overview()->setFocus();
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(overview(), &home);
    EXPECT_EQ(overview()->viewStart(), 0);
    EXPECT_EQ(overview()->viewEnd(), whole);
}

// A real file's levels arrive on their own, decoded in the end; hovering names time and level.
TEST_F(OverviewTest, DecodedLevelsArriveAndHoverShowsTimeAndLevel) {
    open(QString(TARVOLIN_TEST_DATA) + "/lame_cbr128_44k_stereo.mp3");
    ASSERT_TRUE(waitUntil([this] { return overview()->decodedWhole(); }));
    mouse(QEvent::MouseMove, overview()->width() / 2, Qt::NoButton);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d\\.\\d\\d  -?\\d+\\.\\d dB$"))
                    .match(overview()->hoverText())
                    .hasMatch())
        << overview()->hoverText().toStdString();
}

// "Play around cut" plays the 3 s of output after a trim's start: what the output begins with.
TEST_F(OverviewTest, PlayAroundCutPlaysTheKeptSecondsBesideTheCut) {
    openFrames();
    find<QLineEdit>("TrimTextSec0")->setText(QStringLiteral("2000"));
    click(QStringLiteral("OverviewPlayAroundCut"));
    waitForRun();
    ASSERT_FALSE(desktop.shellOpened.isEmpty());
    const auto reach = std::lround(3.0 / overview()->frameSeconds());
    EXPECT_EQ(readBytes(desktop.shellOpened.constLast()).size(),
              static_cast<std::size_t>(reach * tarvolin::test::frameBytes({})));
}

}  // namespace
}  // namespace tarvolin::ui::test
