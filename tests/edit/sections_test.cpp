// Sections at frames of the caller's choosing: checked before anything is written, each written
// as exactly its frames with its own ID3v2 and ID3v1 texts.
#include "edit/tools/sections.h"

#include <gtest/gtest.h>

#include "edit/job.h"
#include "edit/writer/frame_range_writer.h"
#include "fakes.h"
#include "media/id3v2_tag.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::slice;

// 60 CBR frames with no tags, so frame k starts at framePositions[k - 1] and the last frame runs
// to the end of the file.
class SectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream = cbrStream(60);
        input = test::scanned(dir.write("album.mp3", stream.bytes));
    }
    // Frames first..last (1-based) of the input's bytes.
    Bytes framesOf(std::size_t first, std::size_t last) const {
        const auto& at = stream.framePositions;
        // framePositions[last] is where frame last + 1 starts. Past the last frame the end is the
        // file size + 1, the byte after the file in 1-based positions.
        const std::int64_t end =
            last < at.size() ? at[last] : static_cast<std::int64_t>(stream.bytes.size()) + 1;
        return slice(stream.bytes, at[first - 1], end);
    }
    Section section(std::int64_t first, std::int64_t last, const std::string& name) const {
        return {.first = first, .last = last, .output = dir.file(name)};
    }

    TempDir dir;
    Stream stream;
    core::Mp3FileRecord input;
};

TEST_F(SectionsTest, EachSectionHoldsItsFramesAndItsOwnTags) {
    SectionsJob job{.input = input};
    // Frames 21 to 25 go to no section; kLastFrame runs the second section to frame 60.
    job.sections = {section(1, 20, "1.mp3"), section(26, kLastFrame, "2.mp3")};
    job.sections[0].texts = {.title = "Überall", .artist = "Ärzte", .track = "1/2"};
    job.sections[1].texts = {.title = "Second", .genre = "Rock", .track = "2/2"};
    core::NoProgress quiet;
    const RunResult result = runJob(job, quiet);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;

    // Each output is its ID3v2 tag, the section's frames, then a 128-byte ID3v1 tag, so the audio
    // lies between tag->size and size - 128.
    for (int k = 0; k < 2; ++k) {
        const Bytes out = readFile(job.sections[static_cast<std::size_t>(k)].output);
        const auto tag = media::readId3v2(out);
        ASSERT_TRUE(tag) << k;
        EXPECT_EQ(tag->title, k == 0 ? "Überall" : "Second");
        EXPECT_EQ(tag->track, k == 0 ? "1/2" : "2/2");
        const Bytes audio = k == 0 ? framesOf(1, 20) : framesOf(26, 60);
        const auto audioAt = static_cast<std::ptrdiff_t>(tag->size);
        EXPECT_EQ(Bytes(out.begin() + audioAt, out.end() - 128), audio) << k;
        core::Id3v1Fields v1;
        ASSERT_TRUE(core::parseId3v1Tag(out.data() + out.size() - 128, v1));
        EXPECT_EQ(v1.title, k == 0 ? "Überall" : "Second");  // Latin-1 on disk
        EXPECT_EQ(v1.genreItem, k == 0 ? 0 : core::genreItemNamed("Rock"));
    }
}

TEST_F(SectionsTest, SectionsThatCannotBeWrittenAreRefusedFirst) {
    writeFile(dir.file("taken.mp3"), {1});
    struct Case {
        const char* why;
        std::vector<Section> sections;
        const char* refusal;
    };
    // Each case breaks one rule, and the check must name it: no sections, first after last, a
    // start not past the section before it, a start past frame 60, the same path spelt two ways,
    // or an existing file.
    const Case cases[] = {
        {"none", {}, "there are no sections to write"},
        {"empty", {section(5, 4, "a.mp3")}, "section 1 holds no frames of its own"},
        {"overlap",
         {section(1, 10, "a.mp3"), section(10, 20, "b.mp3")},
         "section 2 holds no frames of its own"},
        {"past the end", {section(61, 70, "a.mp3")}, "section 1 begins after the last frame"},
        {"twice", {section(1, 10, "a.mp3"), section(11, 20, "./a.mp3")}, "like one before it"},
        {"taken", {section(1, 10, "taken.mp3")}, "already exists"},
    };
    for (const Case& c : cases) {
        const auto refusal = checkSections(c.sections, 60);
        ASSERT_TRUE(refusal) << c.why;
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << c.why << ": " << *refusal;
    }
    // Two adjacent sections ending at kLastFrame pass, so checkSections returns no refusal.
    EXPECT_FALSE(checkSections({section(1, 10, "a.mp3"), section(11, kLastFrame, "b.mp3")}, 60));
}

}  // namespace
}  // namespace tarvolin::edit
