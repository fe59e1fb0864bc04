// Kept ID3v2 tags: every tool puts the input's tag, rendered, in front of exactly the audio it
// writes without one, and the Xing fields of VBR output still describe that audio alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "edit/id3v2_tags.h"
#include "edit/job.h"
#include "edit/tools/batch.h"
#include "fakes.h"
#include "media/id3v2_tag.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::RecordingProgress;

// Later tests rely on what each fixture holds: kV23's track number and cover, and kV24 having no
// track number, so splitting it gets numbered sections.
const std::string kV23 = "mutagen_id3v23_cover_vbr.mp3";  // VBR, TRCK "3/12", a JPEG cover
const std::string kV24 = "mutagen_id3v24_utf8.mp3";       // CBR, no TRCK

// The ID3v2 tag an output starts with, as its header gives its size; empty when none.
Bytes tagOf(const Bytes& file) {
    // Anything shorter than the ten-byte header, or not starting with "ID3", counts as having no
    // tag.
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') {
        return {};
    }
    // The four size bytes carry seven bits each, most significant first: size bytes 0, 0, 2, 1
    // give 10 + 2·128 + 1 = 267 bytes including the header.
    const std::size_t size = 10 + (std::size_t{file[6]} << 21) + (std::size_t{file[7]} << 14) +
                             (std::size_t{file[8]} << 7) + file[9];
    // slice takes 1-based positions with an excluded end, which the concat checks below depend on,
    // so this is the file's first size bytes.
    return slice(file, 1, static_cast<std::int64_t>(size) + 1);
}

// Used to check that a rendered tag holds no frame with a given four-letter ID.
bool contains(const Bytes& bytes, std::string_view text) {
    const Bytes part(text.begin(), text.end());  // bytes, not chars: UTF-8 compares too
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Scans the data file again on every call, so each job gets its own record.
core::Mp3FileRecord fixture(const std::string& name) {
    return test::scanned(test::dataFile(name));
}

using MakeJob = std::function<Job(const std::filesystem::path& dir, const Id3v2Choice&)>;

// Runs the job once without and once with the tags kept; the outputs (by name, in order).
struct Outputs {
    // Files the plain run wrote, in the order its result lists them.
    std::vector<Bytes> without;
    std::vector<Bytes> with;
    // Only the tagged run's result is kept, so warnings are checked on that run alone.
    RunResult result;
};

// Both runs share one temporary directory but write to separate subdirectories, so identical
// output names never collide.
Outputs runWithAndWithout(const MakeJob& make, const Id3v2Choice& keep) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("without"));
    std::filesystem::create_directory(dir.file("with"));
    Outputs o;
    RecordingProgress progress;
    // An empty Id3v2Choice gives the baseline output, with no ID3v2 tag kept or created.
    const RunResult plain = runJob(make(dir.file("without"), {}), progress);
    EXPECT_EQ(plain.outcome, Outcome::done) << plain.error;
    o.result = runJob(make(dir.file("with"), keep), progress);
    EXPECT_EQ(o.result.outcome, Outcome::done) << o.result.error;
    for (const auto& path : plain.written) {
        o.without.push_back(readFile(path));
    }
    for (const auto& path : o.result.written) {
        o.with.push_back(readFile(path));
    }
    // A size mismatch is reported but does not stop the test, so callers bound their loops by both
    // sizes.
    EXPECT_EQ(o.with.size(), o.without.size());
    return o;
}

// Keeps the input's tag with every other choice left at its default: no changes and nothing
// created.
const Id3v2Choice kKeep{.keep = true};

struct ToolCase {
    const char* tool;
    std::string file;
    MakeJob make;
};

// Eight cases: trim, split and preview for each fixture, plus a join in each order.
std::vector<ToolCase> toolCases() {
    std::vector<ToolCase> cases;
    for (const std::string& file : {kV23, kV24}) {
        // The file name is captured by value, because the lambda runs later, inside
        // runWithAndWithout.
        cases.push_back({"trim", file, [file](const auto& dir, const Id3v2Choice& c) -> Job {
                             return TrimJob{.input = fixture(file),
                                            .startFrames = 10,
                                            .endFrames = 20,
                                            .output = dir / "t.mp3",
                                            .id3v2 = c};
                         }});
        // 30 frames per section into three named outputs; each section must carry the same tag in
        // front.
        cases.push_back({"split", file, [file](const auto& dir, const Id3v2Choice& c) -> Job {
                             return SplitJob{
                                 .input = fixture(file),
                                 .framesPerSection = 30,
                                 .outputs = {dir / "1.mp3", dir / "2.mp3", dir / "3.mp3"},
                                 .id3v2 = c};
                         }});
        cases.push_back(
            {"preview", file, [file](const auto& dir, const Id3v2Choice& c) -> Job {
                 return PreviewJob{
                     .input = fixture(file), .frames = 25, .output = dir / "p.mp3", .id3v2 = c};
             }});
    }
    // A join of both: VBR output behind the first input's tag.
    for (const auto& order : {std::pair{kV23, kV24}, std::pair{kV24, kV23}}) {
        // The case is labelled by the first input, whose tag the join is expected to put in front.
        cases.push_back(
            {"join", order.first, [order](const auto& dir, const Id3v2Choice& c) -> Job {
                 return JoinJob{.inputs = {fixture(order.first), fixture(order.second)},
                                .output = dir / "j.mp3",
                                .vbr = true,
                                .id3v2 = c};
             }});
    }
    return cases;
}

TEST(KeptId3v2, EveryToolPutsTheInputsTagInFrontOfTheSameAudio) {
    for (const ToolCase& c : toolCases()) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.file);
        // The expected texts come from the input's own tag, cut and read the same way as the
        // outputs' tags.
        const Bytes inputTag = tagOf(readFile(test::dataFile(c.file)));
        const auto before = media::readId3v2(inputTag);
        ASSERT_TRUE(before);
        const Outputs o = runWithAndWithout(c.make, kKeep);
        // A readable tag raises no warning, unlike the unreadable one tested further down.
        EXPECT_TRUE(o.result.warnings.empty());
        for (std::size_t i = 0; i < o.with.size() && i < o.without.size(); ++i) {
            const Bytes tag = tagOf(o.with[i]);
            // The audio, its Xing frame with counts and table, the ID3v1 tag: all as before.
            EXPECT_EQ(o.with[i], concat({tag, o.without[i]}));
            const auto after = media::readId3v2(tag);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->version, before->version);
            EXPECT_EQ(after->title, before->title);
            EXPECT_EQ(after->artist, before->artist);
            EXPECT_EQ(after->album, before->album);
            EXPECT_EQ(after->comment, before->comment);
            // Pictures are compared by count only, not by their bytes.
            ASSERT_EQ(after->pictures.size(), before->pictures.size());
            EXPECT_FALSE(contains(tag, "TLEN"));  // the input's length, not this output's
        }
    }
}

// With no track number in the source, the three sections are numbered k/3; a source that has one
// passes it to every section unchanged.
TEST(KeptId3v2, SectionsOfAnUntrackedTagAreNumbered) {
    const struct {
        std::string file;
        std::vector<std::string> tracks;
    } cases[] = {
        {kV24, {"1/3", "2/3", "3/3"}},
        {kV23, {"3/12", "3/12", "3/12"}},  // the input's own number stays
    };
    for (const auto& c : cases) {
        const Outputs o = runWithAndWithout(
            [&](const auto& dir, const Id3v2Choice& choice) -> Job {
                return SplitJob{.input = fixture(c.file),
                                .framesPerSection = 30,
                                .outputs = {dir / "1.mp3", dir / "2.mp3", dir / "3.mp3"},
                                .id3v2 = choice};
            },
            kKeep);
        ASSERT_EQ(o.with.size(), c.tracks.size()) << c.file;
        for (std::size_t k = 0; k < c.tracks.size(); ++k) {
            EXPECT_EQ(media::readId3v2(tagOf(o.with[k]))->track, c.tracks[k]) << c.file;
        }
    }
}

// The changes replace the kept tag's texts. The output is version 4 even though kV23's tag is
// version 3, and fields not changed keep the source's texts.
TEST(KeptId3v2, TextsSetGoInUtf8) {
    const Id3v2Choice choice{.keep = true, .changes = {.title = "Ünïcødé 日本", .track = "4"}};
    const Outputs o = runWithAndWithout(
        [](const auto& dir, const Id3v2Choice& c) -> Job {
            return TrimJob{
                .input = fixture(kV23), .startFrames = 5, .output = dir / "t.mp3", .id3v2 = c};
        },
        choice);
    ASSERT_EQ(o.with.size(), 1u);
    const Bytes tag = tagOf(o.with[0]);
    EXPECT_EQ(o.with[0], concat({tag, o.without[0]}));
    const auto info = media::readId3v2(tag);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 4);
    EXPECT_EQ(info->title, "Ünïcødé 日本");
    EXPECT_EQ(info->track, "4");
    EXPECT_EQ(info->artist, "Tarvolin Fixtures");
}

// A tag of some other make: TagLib refuses it, yet it is what was there. Only the tag goes
// along, not the input's own Xing frame behind it.
TEST(KeptId3v2, ATagThatCannotBeReadIsCopiedAsItIsWithAWarning) {
    TempDir dir;
    Bytes tag = id3v2(40);
    tag[3] = 7;  // ID3v2.7
    StreamBuilder cbr;
    cbr.bytes(tag).frames({}, 40);
    StreamBuilder vbr;
    vbr.bytes(tag).xing({}, {.frameCount = 40}).frames({}, 40);
    // Runs over a CBR body and over one with its own Xing frame, writing the same file name each
    // time so the second scan is of the new bytes.
    for (const StreamBuilder* b : {&cbr, &vbr}) {
        const core::Mp3FileRecord input = test::scanned(dir.write("odd.mp3", b->data()));
        const Outputs o = runWithAndWithout(
            [&](const auto& out, const Id3v2Choice& c) -> Job {
                return PreviewJob{
                    .input = input, .frames = 20, .output = out / "p.mp3", .id3v2 = c};
            },
            kKeep);
        ASSERT_EQ(o.with.size(), 1u);
        // The tag that cannot be read is put in front byte for byte, without being rendered again.
        EXPECT_EQ(o.with[0], concat({tag, o.without[0]}));
        ASSERT_EQ(o.result.warnings.size(), 1u);
        // The warning names the input by its file name.
        EXPECT_NE(o.result.warnings[0].find("odd.mp3: its ID3v2 tag cannot be read"),
                  std::string::npos)
            << o.result.warnings[0];
    }
}

// A padding-only tag, like the plain fixture, leaves nothing to keep.
TEST(KeptId3v2, NothingToKeepLeavesTheOutputAsItWas) {
    TempDir dir;
    StreamBuilder b;
    b.id3v2(100).frames({}, 40);  // a tag of padding only
    const core::Mp3FileRecord padded = test::scanned(dir.write("padded.mp3", b.data()));
    for (const core::Mp3FileRecord& input : {padded, fixture("lame_cbr128_44k_stereo.mp3")}) {
        const Outputs o = runWithAndWithout(
            [&](const auto& out, const Id3v2Choice& c) -> Job {
                return PreviewJob{
                    .input = input, .frames = 20, .output = out / "p.mp3", .id3v2 = c};
            },
            kKeep);
        // Keeping then changes nothing: the output equals the baseline byte for byte, and no
        // warning is raised.
        EXPECT_EQ(o.with, o.without) << input.path;
        EXPECT_TRUE(o.result.warnings.empty());
    }
}

TEST(KeptId3v2, AnInputWithoutATagGetsANewOneWhenAsked) {
    // created supplies the texts of the tag made for an input that has none.
    const Id3v2Choice create{.keep = true, .createIfNone = true, .created = {.title = "Neu"}};
    const Outputs o = runWithAndWithout(
        [](const auto& dir, const Id3v2Choice& c) -> Job {
            return TrimJob{.input = fixture("lame_vbr_v2_44k_stereo.mp3"),
                           .startFrames = 5,
                           .output = dir / "t.mp3",
                           .id3v2 = c};
        },
        create);
    ASSERT_EQ(o.with.size(), 1u);
    const Bytes tag = tagOf(o.with[0]);
    EXPECT_EQ(o.with[0], concat({tag, o.without[0]}));
    EXPECT_EQ(media::readId3v2(tag)->title, "Neu");
}

// Batch follows the check box: split and preview keep each source's tag as it is (the panel's
// texts are those of another file), join takes the first source's with the panel's texts.
TEST(KeptId3v2, BatchKeepsEachSourcesTag) {
    TempDir dir;
    for (const char* d : {"in", "out"}) {
        std::filesystem::create_directory(dir.file(d));
    }
    // Copies both fixtures into the source directory, so the batch sees exactly these two files.
    for (const std::string& name : {kV23, kV24}) {
        writeFile(dir.file("in") / name, readFile(test::dataFile(name)));
    }
    // Both the ID3v1 panel fields and the ID3v2 changes say "Panel", and only the join is expected
    // to show it.
    TagChoice tag{.includeTag = true, .fields = {.title = "Panel"}};
    tag.id3v2 = {.keep = true, .changes = {.title = "Panel"}};
    const auto run = [&](BatchTool tool) {
        // Lengths arrive as millisecond texts, as the panel holds them: 800 ms per split section
        // and 1000 ms of preview.
        BatchSettings s{.tool = tool,
                        .sourceDirText = dir.file("in").string(),
                        .outputDirText = dir.file("out").string(),
                        .joinFileText = dir.file("joined.mp3").string(),
                        .splitMsText = "800",
                        .previewMsText = "1000"};
        test::FakePrompter prompter;
        RecordingProgress progress;
        // The job planBatch returns is dereferenced directly, and the FakePrompter has no answers
        // queued.
        const RunResult result = runJob(*planBatch(s, tag, prompter).job, progress);
        EXPECT_EQ(result.outcome, Outcome::done) << result.error;
        EXPECT_TRUE(result.warnings.empty());
    };
    const auto tagIn = [&](const std::filesystem::path& path) {
        return media::readId3v2(tagOf(readFile(path))).value_or(media::Id3v2Info{});
    };
    run(BatchTool::split);
    // Split outputs are named "Part k" followed by the source's name, and each carries that
    // source's own title.
    EXPECT_EQ(tagIn(dir.file("out") / ("Part 1 " + kV23)).title, "Cover Tune");
    EXPECT_EQ(tagIn(dir.file("out") / ("Part 2 " + kV23)).track, "3/12");
    // kV24 has no track number, so its third part is numbered 3/3.
    EXPECT_EQ(tagIn(dir.file("out") / ("Part 3 " + kV24)).track, "3/3");
    EXPECT_EQ(tagIn(dir.file("out") / ("Part 1 " + kV24)).title, "Ünïcødé 日本");
    // The output directory is emptied and recreated before the preview run.
    std::filesystem::remove_all(dir.file("out"));
    std::filesystem::create_directory(dir.file("out"));
    run(BatchTool::preview);
    // A preview keeps the source's file name, and that source's title.
    EXPECT_EQ(tagIn(dir.file("out") / kV24).title, "Ünïcødé 日本");
    run(BatchTool::join);
    // The join writes the single file named in joinFileText.
    const media::Id3v2Info joined = tagIn(dir.file("joined.mp3"));
    EXPECT_EQ(joined.title, "Panel");
    EXPECT_EQ(joined.album, "Test Album");  // the first source's, by name
}

// The kind comes from the first picture's MIME type ("image/jpg" counts as JPEG, an empty type
// shows as "image"). The size sums all pictures in KB rounded up: 207 bytes give 1 KB, 1024 + 1
// bytes give 2 KB.
TEST(Id3v2Texts, CoverArtSaysHowManyWhatKindAndHowLarge) {
    const struct {
        std::vector<media::Id3v2Picture> pictures;
        std::string text;
    } cases[] = {
        {{}, "None"},
        {{{.mimeType = "image/jpeg", .size = 34 * 1024}}, "1 picture (JPEG, 34 KB)"},
        {{{.mimeType = "image/jpg", .size = 207}}, "1 picture (JPEG, 1 KB)"},
        {{{.mimeType = "image/png", .size = 1024}, {.mimeType = "image/jpeg", .size = 1}},
         "2 pictures (PNG, 2 KB)"},
        {{{.mimeType = "", .size = 0}}, "1 picture (image, 0 KB)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(coverArtText(c.pictures), c.text);
    }
}

// changedTexts sets only the fields where now differs from shown, including a field cleared to
// empty, and genre item 1 comes out as the text "Blues".
TEST(Id3v2Texts, OnlyFieldsChangedFromTheShownTagAreSet) {
    const core::Id3v1Fields shown{
        .title = "Cut To Thirty Characters Like T", .artist = "A", .genreItem = 9};
    core::Id3v1Fields now = shown;
    now.artist = "";
    now.album = "New Album";
    now.genreItem = 1;
    const media::Id3v2Changes c = changedTexts(now, shown);
    EXPECT_FALSE(c.title);
    EXPECT_EQ(c.artist, "");
    EXPECT_EQ(c.album, "New Album");
    EXPECT_FALSE(c.year);
    EXPECT_EQ(c.genre, "Blues");
    // allTexts sets every field that has text, so the cleared artist stays unset while the title
    // and genre are set.
    const media::Id3v2Changes all = allTexts(now);
    EXPECT_EQ(all.title, shown.title);
    EXPECT_FALSE(all.artist);
    EXPECT_EQ(all.genre, "Blues");
}

}  // namespace
}  // namespace tarvolin::edit
