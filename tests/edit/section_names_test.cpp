// Naming split sections: the name each dialog offers, and every name made from one pattern.
#include "edit/tools/section_names.h"

#include <gtest/gtest.h>

#include "edit/messages.h"
#include "edit/tools/split.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::FakePrompter;
using test::shown;

// The number is zero-padded to the digit count of the section total, with a minimum of 2. So 3 of
// 34 gives 03, 7 of 120 gives 007, and 1234 of 1234 stays 1234.
TEST(SectionNames, NumbersHaveTheDigitsOfTheCountAndAtLeastTwo) {
    struct Case {
        std::int64_t k, n;
        const char* name;
    };
    for (const Case& c :
         {Case{3, 34, "song - part 03.mp3"}, Case{1, 2, "song - part 01.mp3"},
          Case{7, 120, "song - part 007.mp3"}, Case{1234, 1234, "song - part 1234.mp3"}}) {
        EXPECT_EQ(sectionFileName("song", c.k, c.n), c.name) << c.k << " of " << c.n;
    }
    // The pattern offered for a name: the song name, " - part ", the {n} field and .mp3.
    EXPECT_EQ(sectionNamePattern("live set"), "live set - part {n}.mp3");
}

// {name} and {n} are replaced wherever they appear, with n padded to the given width. Text with no
// field, an unknown {x} or an unclosed {n is copied unchanged.
TEST(SectionNames, PatternsPutNumberAndNameWhereTheySay) {
    struct Case {
        const char* pattern;
        int width;
        const char* expanded;
    };
    for (const Case& c :
         {Case{"{name}-{n}.mp3", 1, "song-7.mp3"}, Case{"{n}{n} {name}", 3, "007007 song"},
          Case{"no fields", 2, "no fields"}, Case{"{x} {n", 1, "{x} {n"}}) {
        EXPECT_EQ(expandNamePattern(c.pattern, 7, "song", c.width), c.expanded) << c.pattern;
    }
}

// The title holds a slash and a NUL byte; both must come out as "_" so the title stays one file
// name.
TEST(SectionNames, SectionPatternsTakeTagTextsAndPaddedNumbers) {
    const SectionNameFields fields{.number = 7,
                                   .width = 2,
                                   .name = "album",
                                   .title = std::string("AC/DC\0Live", 10),
                                   .artist = "Motörhead",
                                   .album = "Live"};
    struct Case {
        const char* pattern;
        std::string expanded;
    };
    // {n:03} and {n:01} set their own width (007, 7). {n:0} and {n:0123} are not taken as widths
    // and stay as typed. Slashes written in the pattern itself are kept.
    for (const Case& c :
         {Case{"{n} {title}.mp3", "07 AC_DC_Live.mp3"}, Case{"{n:03}-{n:01}-{n:0}", "007-7-{n:0}"},
          Case{"{artist}/{album}/{name} {n:02}", "Motörhead/Live/album 07"},
          Case{"{n:0123}", "{n:0123}"}}) {
        EXPECT_EQ(expandSectionPattern(c.pattern, fields), c.expanded) << c.pattern;
    }
}

// A 100-frame CBR song; a 1000 ms split of it has 3 sections.
class SplitNaming : public ::testing::Test {
protected:
    void SetUp() override { song = test::scanned(dir.write("song.mp3", cbrStream(100).bytes)); }
    TempDir dir;
    core::Mp3FileRecord song;
};

// Each request records the section number, the section count and the name offered, with numbers
// padded to two digits.
TEST_F(SplitNaming, EachDialogSaysWhichSectionItNamesAndOffersAName) {
    FakePrompter prompter({dir.file("a.mp3"), dir.file("b.mp3"), dir.file("c.mp3")});
    const SplitPlan plan = planSplit(song, {"1000"}, TagChoice{}, prompter);  // 3 sections
    ASSERT_TRUE(plan.job);
    EXPECT_EQ(prompter.requests, (std::vector<SaveRequest>{{1, 3, "song - part 01.mp3"},
                                                           {2, 3, "song - part 02.mp3"},
                                                           {3, 3, "song - part 03.mp3"}}));
}

// "taken 02.mp3" exists, so a pattern that would make it is refused once the sections are known.
TEST_F(SplitNaming, OnePatternNamesEverySectionAfterRefusingBadOnes) {
    writeFile(dir.file("taken 02.mp3"), {1});
    FakePrompter prompter(
        {dir.file("no number.mp3"), dir.file("taken {n}.mp3"), dir.file("{name} {n}.mp3")});
    // The true in the split settings makes the plan ask for one pattern instead of one name per
    // section.
    const SplitPlan plan = planSplit(song, {"1000", true}, TagChoice{}, prompter);
    ASSERT_TRUE(plan.job);
    const auto& job = std::get<SplitJob>(*plan.job);
    EXPECT_EQ(job.outputs, (std::vector{dir.file("song 01.mp3"), dir.file("song 02.mp3"),
                                        dir.file("song 03.mp3")}));
    // A walk that finds more sections than the scan names them the same way.
    ASSERT_TRUE(job.nameOf);
    // nameOf extends the same pattern past the three sections the scan counted.
    EXPECT_EQ(job.nameOf(4), dir.file("song 04.mp3"));
    // Each pattern dialog has section number 0 and offers the {n} pattern rather than a numbered
    // name.
    EXPECT_EQ(prompter.requests, std::vector<SaveRequest>(3, {0, 3, "song - part {n}.mp3"}));
    // The first pattern has no {n} and is refused with patternNeedsNumber. The second makes "taken
    // 02.mp3" and is refused with fileExists, which names that file.
    EXPECT_EQ(prompter.messages,
              (std::vector{shown(messages::patternNeedsNumber), shown(messages::fileExists)}));
    EXPECT_EQ(prompter.details, std::vector<std::string>{"taken 02.mp3"});
}

// No pattern given: one dialog, no job, and the section count still filled in.
TEST_F(SplitNaming, CancelledPatternGivesNoJob) {
    FakePrompter prompter;
    const SplitPlan plan = planSplit(song, {"1000", true}, TagChoice{}, prompter);
    EXPECT_FALSE(plan.job);
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_EQ(plan.totalText, "3");
}

}  // namespace
}  // namespace tarvolin::edit
