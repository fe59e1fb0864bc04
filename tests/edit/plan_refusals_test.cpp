// Every check a plan runs before anything is written: the message it shows, and that it asks
// for no name and hands back no job.

#include <gtest/gtest.h>

#include <functional>

#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tools/auto_split.h"
#include "edit/tools/batch.h"
#include "edit/tools/join.h"
#include "edit/tools/preview.h"
#include "edit/tools/split.h"
#include "edit/tools/trim.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::FakePrompter;
using test::shown;

// A 100-frame CBR song to plan against, plus three directories: src holds a.mp3, out must stay
// empty, and empty holds no mp3 for the no-mp3 refusal.
class PlanRefusals : public ::testing::Test {
public:
    void SetUp() override {
        song = test::scanned(dir.write("song.mp3", cbrStream(100).bytes));
        ASSERT_EQ(song.frameCount, 100);
        std::filesystem::create_directory(dir.file("src"));
        std::filesystem::create_directory(dir.file("out"));
        std::filesystem::create_directory(dir.file("empty"));
        writeFile(dir.file("src") / "a.mp3", cbrStream(100).bytes);
    }

    // These batch settings pass every check on their own, since the join file does not exist yet.
    // Each refusal case then breaks one field of them.
    BatchSettings batch(BatchTool tool) const {
        BatchSettings s;
        s.tool = tool;
        s.sourceDirText = dir.file("src").string();
        s.outputDirText = dir.file("out").string();
        s.joinFileText = dir.file("joined.mp3").string();
        return s;
    }

    TempDir dir;
    core::Mp3FileRecord song;
};

// One refusal: a label for failure output, a plan call that reports whether a job came back, and
// the only message it may show.
struct RefusalCase {
    const char* name;
    std::function<bool(PlanRefusals&, FakePrompter&)> plan;  // true: a job came back
    Message expected;
};

TEST_F(PlanRefusals, EachCheckShowsItsMessageAndWritesNothing) {
    // A default record stands for "no file open".
    const core::Mp3FileRecord none;
    const TagChoice tag;
    // A null record means the fixture's song; start and end are the millisecond texts the user
    // typed.
    const auto trim = [](const char* start, const char* end, const core::Mp3FileRecord* rec) {
        return [=](PlanRefusals& t, FakePrompter& p) {
            return planTrim(rec ? *rec : t.song, {start, end}, TagChoice{}, p).has_value();
        };
    };
    const auto preview = [](const char* ms, bool open) {
        return [=](PlanRefusals& t, FakePrompter& p) {
            return planPreview(open ? t.song : core::Mp3FileRecord{}, {ms}, TagChoice{}, p)
                .has_value();
        };
    };
    const auto split = [](const char* ms, bool open) {
        return [=](PlanRefusals& t, FakePrompter& p) {
            return planSplit(open ? t.song : core::Mp3FileRecord{}, {ms}, TagChoice{}, p)
                .job.has_value();
        };
    };
    // The join list holds that many copies of the song, so only the count decides the refusal.
    const auto join = [](int files, bool open) {
        return [=](PlanRefusals& t, FakePrompter& p) {
            JoinSettings s;
            s.files.assign(static_cast<std::size_t>(files), t.song);
            return planJoin(open ? t.song : core::Mp3FileRecord{}, s, TagChoice{}, p).has_value();
        };
    };
    // The plan gets the baseline batch settings after f has changed the one field under test.
    const auto batch = [](BatchTool tool, std::function<void(PlanRefusals&, BatchSettings&)> f) {
        return [=](PlanRefusals& t, FakePrompter& p) {
            BatchSettings s = t.batch(tool);
            f(t, s);
            return planBatch(s, TagChoice{}, p).job.has_value();
        };
    };
    // Same file with frameCount forced to 0: even a 0 + 0 trim is then refused as too big, not as
    // invalid.
    core::Mp3FileRecord noFrames = song;
    noFrames.frameCount = 0;

    // The limits sit just above the passing values in TheChecksJustBelowTheLimitsPass: trim 2000 +
    // 598 ms and preview 2598 ms fail where 2000 + 597 and 2597 pass. 25 ms rounds to zero frames,
    // as 1000 ms gives 38 frames.
    const RefusalCase cases[] = {
        {"trim, no file", trim("1000", "0", &none), messages::noOpenMp3},
        {"trim, sum too big", trim("2000", "598", nullptr), messages::trimTooBig},
        {"trim, zero frames", trim("0", "0", nullptr), messages::noValidTrim},
        {"trim, below one frame each", trim("25", "25", nullptr), messages::noValidTrim},
        {"trim, empty texts", trim("", "", nullptr), messages::noValidTrim},
        {"trim, frameCount 0", trim("0", "0", &noFrames), messages::trimTooBig},
        {"preview, no file", preview("10000", false), messages::noOpenMp3},
        {"preview, too big", preview("2598", true), messages::previewTooBig},
        {"preview, zero frames", preview("25", true), messages::noValidPreview},
        {"split, no file", split("10000", false), messages::noOpenMp3},
        {"split, zero frames", split("25", true), messages::noValidSplit},
        {"split, one section", split("3000", true), messages::noValidSplit},
        {"join, no file", join(2, false), messages::noOpenMp3},
        {"join, one file", join(1, true), messages::notEnoughFilesToJoin},
        {"join, empty list", join(0, true), messages::notEnoughFilesToJoin},
        {"batch, no source",
         batch(BatchTool::join, [](auto&, auto& s) { s.sourceDirText = "None"; }),
         messages::selectSourceDirectory},
        {"batch split, no output",
         batch(BatchTool::split, [](auto&, auto& s) { s.outputDirText = "None"; }),
         messages::selectOutputDirectory},
        {"batch preview, no output",
         batch(BatchTool::preview, [](auto&, auto& s) { s.outputDirText = "None"; }),
         messages::selectOutputDirectory},
        {"batch, same directory text",
         batch(BatchTool::preview, [](auto&, auto& s) { s.outputDirText = s.sourceDirText; }),
         messages::directoriesMustDiffer},
        {"batch, same directory spelt otherwise",
         batch(BatchTool::split, [](auto&, auto& s) { s.outputDirText = s.sourceDirText + "/"; }),
         messages::directoriesMustDiffer},
        {"batch, no mp3",
         batch(BatchTool::split,
               [](auto& t, auto& s) { s.sourceDirText = t.dir.file("empty").string(); }),
         messages::noMp3sFound},
        {"batch, missing source directory",
         batch(BatchTool::split,
               [](auto& t, auto& s) { s.sourceDirText = t.dir.file("gone").string(); }),
         messages::noMp3sFound},
        {"batch split, zero frames",
         batch(BatchTool::split, [](auto&, auto& s) { s.splitMsText = "25"; }),
         messages::batchNoValidSplit},
        {"batch preview, zero frames",
         batch(BatchTool::preview, [](auto&, auto& s) { s.previewMsText = "25"; }),
         messages::batchNoValidPreview},
        {"batch preview, no length",
         batch(BatchTool::preview, [](auto&, auto& s) { s.previewMsText = "0"; }),
         messages::batchNoValidPreview},
        // An empty text would be the current directory, perhaps the source directory itself.
        {"batch, empty source text",
         batch(BatchTool::join, [](auto&, auto& s) { s.sourceDirText = ""; }),
         messages::selectSourceDirectory},
        {"batch split, empty output text",
         batch(BatchTool::split, [](auto&, auto& s) { s.outputDirText = ""; }),
         messages::selectOutputDirectory},
        {"batch preview, empty output text",
         batch(BatchTool::preview, [](auto&, auto& s) { s.outputDirText = ""; }),
         messages::selectOutputDirectory},
        {"batch join, empty join file text",
         batch(BatchTool::join, [](auto&, auto& s) { s.joinFileText = ""; }),
         messages::selectJoinOutputFile},
        {"batch join, no join file",
         batch(BatchTool::join, [](auto&, auto& s) { s.joinFileText = "None"; }),
         messages::selectJoinOutputFile},
        {"batch join, join file exists",
         batch(BatchTool::join, [](auto& t, auto& s) { s.joinFileText = t.song.path.string(); }),
         messages::fileExists},
    };
    // Each case gets a fresh prompter holding a name it could hand out. Refusing before any dialog
    // leaves asked at 0, and only one message is shown.
    for (const RefusalCase& c : cases) {
        FakePrompter prompter({dir.file("never.mp3")});
        EXPECT_FALSE(c.plan(*this, prompter)) << c.name;
        EXPECT_EQ(prompter.messages, std::vector{shown(c.expected)}) << c.name;
        EXPECT_EQ(prompter.asked, 0) << c.name;
    }
    // No plan reached the dialog, so the offered name was never created and the output directory
    // stays empty.
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.mp3")));
    EXPECT_TRUE(test::listing(dir.file("out")).empty());
}

// Join writes one file at joinFileText, so the "None" output directory is not checked.
TEST_F(PlanRefusals, BatchJoinNeedsNoOutputDirectory) {
    BatchSettings s = batch(BatchTool::join);
    s.outputDirText = "None";
    FakePrompter prompter;
    EXPECT_TRUE(planBatch(s, TagChoice{}, prompter).job.has_value());
    EXPECT_TRUE(prompter.messages.empty());
}

// One value under each limit passes without a message; the two names cover the trim and the
// preview dialogs.
TEST_F(PlanRefusals, TheChecksJustBelowTheLimitsPass) {
    FakePrompter prompter({dir.file("t.mp3"), dir.file("p.mp3")});
    EXPECT_TRUE(planTrim(song, {"2000", "597"}, TagChoice{}, prompter));
    EXPECT_TRUE(planPreview(song, {"2597"}, TagChoice{}, prompter));
    EXPECT_TRUE(prompter.messages.empty());
}

// The first name is the song itself and exists, so it is refused with fileExists and the dialog
// opens again: two asks in all.
TEST_F(PlanRefusals, AnExistingNameIsRefusedAndAskedAgain) {
    FakePrompter prompter({song.path, dir.file("new.mp3")});
    const auto job = planTrim(song, {"1000", "0"}, TagChoice{}, prompter);
    ASSERT_TRUE(job);
    EXPECT_EQ(std::get<TrimJob>(*job).output, dir.file("new.mp3"));
    EXPECT_EQ(prompter.messages, std::vector{shown(messages::fileExists)});
    EXPECT_EQ(prompter.asked, 2);
}

// After the refusal the prompter has no names left, so the second dialog returns an empty path.
// The plan takes that as a cancel and shows nothing more.
TEST_F(PlanRefusals, CancellingTheDialogEndsSilently) {
    FakePrompter prompter({song.path});  // refused, then cancelled
    EXPECT_FALSE(planPreview(song, {"1000"}, TagChoice{}, prompter));
    EXPECT_EQ(prompter.messages, std::vector{shown(messages::fileExists)});
    EXPECT_TRUE(askSaveFileName(prompter).empty());
}

// Given a play file, the plan uses it as the output and never opens a dialog. Length and open-file
// checks still refuse bad input.
TEST_F(PlanRefusals, ThePlayFileSkipsTheDialogButNotTheChecks) {
    FakePrompter prompter;
    const auto job = planPreview(song, {"1000"}, TagChoice{}, prompter, dir.file("mp3temp.mp3"));
    ASSERT_TRUE(job);
    EXPECT_EQ(std::get<PreviewJob>(*job).output, dir.file("mp3temp.mp3"));
    for (const char* ms : {"0", "100000"}) {
        EXPECT_FALSE(planTrim(song, {ms, "0"}, TagChoice{}, prompter, dir.file("mp3temp.mp3")))
            << ms;
    }
    EXPECT_FALSE(planPreview(core::Mp3FileRecord{}, {"1000"}, TagChoice{}, prompter,
                             dir.file("mp3temp.mp3")));
    EXPECT_EQ(prompter.asked, 0);
}

// 25 ms gives "0" frames and stops before the count of sections, so totalText keeps what it had.
TEST_F(PlanRefusals, SplitWritesItsTextsBackEvenWhenItStops) {
    FakePrompter prompter;
    SplitPlan plan = planSplit(song, {"25"}, TagChoice{}, prompter);
    EXPECT_EQ(plan.framesText, "0");
    EXPECT_EQ(plan.totalText, "") << "the total keeps its text";

    // 1000 ms gives 38 frames; 100 frames / 38 rounds up to 3 sections. The prompter has no names,
    // so the first dialog cancels.
    plan = planSplit(song, {"1000"}, TagChoice{}, prompter);  // 38 frames, 3 sections
    EXPECT_EQ(plan.framesText, "38");
    EXPECT_EQ(plan.totalText, "3");
    EXPECT_FALSE(plan.job) << "cancelled at the first name";

    // With no file open, the refusal comes before the frame count, so framesText is left empty.
    plan = planSplit(core::Mp3FileRecord{}, {"1000"}, TagChoice{}, prompter);
    EXPECT_EQ(plan.framesText, "") << "no file open: the split never started";
}

// Names in order: 1.mp3 accepted; 1.mp3 again and ./1.mp3 refused as the same path as section 1;
// 2.mp3 accepted; the song refused because it exists; 3.mp3 accepted. That makes three fileExists
// messages.
TEST_F(PlanRefusals, SplitRefusesANameGivenToAnEarlierSection) {
    FakePrompter prompter({dir.file("1.mp3"), dir.file("1.mp3"), dir.path() / "." / "1.mp3",
                           dir.file("2.mp3"), song.path, dir.file("3.mp3")});
    const SplitPlan plan = planSplit(song, {"1000"}, TagChoice{}, prompter);
    ASSERT_TRUE(plan.job);
    EXPECT_EQ(std::get<SplitJob>(*plan.job).outputs,
              (std::vector{dir.file("1.mp3"), dir.file("2.mp3"), dir.file("3.mp3")}));
    EXPECT_EQ(prompter.messages, std::vector(3, shown(messages::fileExists)));
}

// The prompter gives one name, so the second dialog cancels. Asked is 2 and no job is returned,
// though the section count was still worked out.
TEST_F(PlanRefusals, SplitCancelledAtTheSecondNameGivesNoJob) {
    FakePrompter prompter({dir.file("1.mp3")});
    const SplitPlan plan = planSplit(song, {"1000"}, TagChoice{}, prompter);
    EXPECT_FALSE(plan.job);
    EXPECT_EQ(prompter.asked, 2);
    EXPECT_EQ(plan.totalText, "3");
}

// Batch split reports its frame count as splitFramesText: "0" for 25 ms and refused, "38" for 1000
// ms with a job.
TEST_F(PlanRefusals, BatchSplitWritesItsFramesBack) {
    FakePrompter prompter;
    BatchSettings s = batch(BatchTool::split);
    s.splitMsText = "25";
    EXPECT_EQ(planBatch(s, TagChoice{}, prompter).splitFramesText, "0");
    s.splitMsText = "1000";
    const BatchPlan plan = planBatch(s, TagChoice{}, prompter);
    EXPECT_EQ(plan.splitFramesText, "38");
    EXPECT_TRUE(plan.job);
}

// Ticking auto split with no file shows pleaseOpenAnMp3 but leaves the box ticked and starts no
// analysis. Unticking it shows nothing.
TEST_F(PlanRefusals, AutoSplitClicks) {
    FakePrompter prompter;
    const core::Mp3FileRecord none;
    AutoSplitClick click = autoSplitClicked(none, true, prompter);
    EXPECT_TRUE(click.checked);
    EXPECT_TRUE(click.fieldsEnabled);
    EXPECT_FALSE(click.analyse);
    EXPECT_EQ(prompter.messages, std::vector{shown(messages::pleaseOpenAnMp3)});

    prompter.messages.clear();
    click = autoSplitClicked(none, false, prompter);
    EXPECT_FALSE(click.checked);
    EXPECT_TRUE(prompter.messages.empty());

    // One byte under kFloppyBytes already fits. Either click unticks the box with willAlreadyFit,
    // and the fields stay enabled.
    core::Mp3FileRecord small = song;
    small.fileSize = kFloppyBytes - 1;
    for (const bool nowChecked : {true, false}) {
        prompter.messages.clear();
        click = autoSplitClicked(small, nowChecked, prompter);
        EXPECT_FALSE(click.checked);
        EXPECT_TRUE(click.fieldsEnabled);
        EXPECT_EQ(prompter.messages, std::vector{shown(messages::willAlreadyFit)});
    }

    // At exactly kFloppyBytes, ticking disables the fields and asks for analysis. Unticking undoes
    // both, with no message either way.
    core::Mp3FileRecord big = song;
    big.fileSize = kFloppyBytes;
    prompter.messages.clear();
    click = autoSplitClicked(big, true, prompter);
    EXPECT_TRUE(click.checked);
    EXPECT_FALSE(click.fieldsEnabled);
    EXPECT_TRUE(click.analyse);
    click = autoSplitClicked(big, false, prompter);
    EXPECT_FALSE(click.checked);
    EXPECT_TRUE(click.fieldsEnabled);
    EXPECT_FALSE(click.analyse);
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace tarvolin::edit
