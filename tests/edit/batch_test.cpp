/*
 * Runs the batch tools over a directory of sources. listMp3Files picks the inputs, and planBatch
 * turns settings and the tag panel into a job or a prompted message. runJob carries out the job
 * file by file, reporting progress and returning what was written, what was skipped and how far it
 * got. The Batch fixture builds the source and output directories for each test, and run fails any
 * plan that prompts. At 1000 ms, preview and split take 38-frame sections; VBR outputs get a Xing
 * frame before the copied audio.
 */
#include "edit/tools/batch.h"

#include <gtest/gtest.h>

#include "edit/job.h"
#include "edit/messages.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;
using test::behindXingFrame;
using test::concat;
using test::FakePrompter;
using test::listing;
using test::RecordingProgress;
using test::slice;

// A source directory: a tagged CBR file, a VBR file, a short file, one that is not MPEG and one
// that is not named *.mp3.
class Batch : public ::testing::Test {
protected:
    // Source a wraps its 100 frames in an ID3v2 and an ID3v1 tag. The saved bytes and frame
    // positions build the expected outputs.
    void SetUp() override {
        std::filesystem::create_directory(src());
        std::filesystem::create_directory(out());
        StreamBuilder a;
        a.id3v2(40).frames({}, 100).id3v1({.title = "A", .genre = 3});
        aBytes = a.data();
        aFrames = a.framePositions();
        writeFile(src() / "a.mp3", aBytes);
        const Stream b = vbrStream(100);
        bBytes = b.bytes;
        bFrames = b.framePositions;
        writeFile(src() / "b.MP3", bBytes);
        writeFile(src() / "notmpeg.mp3", junk(5000));
        writeFile(src() / "short.mp3", cbrStream(20).bytes);
        // c.txt holds valid frames, so leaving it out shows the choice is made by extension alone.
        writeFile(src() / "c.txt", cbrStream(100).bytes);
    }

    std::filesystem::path src() const { return dir.file("src"); }
    std::filesystem::path out() const { return dir.file("out"); }

    BatchSettings settings(BatchTool tool) const {
        BatchSettings s;
        s.tool = tool;
        s.sourceDirText = src().string();
        s.outputDirText = out().string();
        s.joinFileText = dir.file("joined.mp3").string();
        s.splitMsText = "1000";
        s.previewMsText = "1000";
        return s;
    }

    // Returns an empty result when no job comes back, so the caller's own assertions fail instead
    // of dereferencing nothing.
    RunResult run(const BatchSettings& s, const TagChoice& tag = {}) {
        FakePrompter prompter;
        BatchPlan plan = planBatch(s, tag, prompter);
        EXPECT_TRUE(prompter.messages.empty());
        if (!plan.job) {
            ADD_FAILURE() << "no job";
            return {};
        }
        return runJob(*plan.job, progress);
    }

    TempDir dir;
    Bytes aBytes, bBytes;
    std::vector<std::int64_t> aFrames, bFrames;
    RecordingProgress progress;
};

TEST_F(Batch, ListsMp3FilesOfAnyCaseSortedByName) {
    const auto files = listMp3Files(src());
    std::vector<std::string> names;
    for (const auto& f : files) {
        names.push_back(f.filename().string());
    }
    // The extension matches in any case; the list comes back sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.MP3", "notmpeg.mp3", "short.mp3"}));
    EXPECT_EQ(batchProgressText(3, 12), "3 / 12 - Saving...");
    EXPECT_EQ(batchProgressText(12, 12), "12 / 12 - Saving...");
}

TEST_F(Batch, PreviewWritesOnePerFileAndSkipsWhatItCannotUse) {
    const RunResult result = run(settings(BatchTool::preview));
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // notmpeg.mp3 and short.mp3 are skipped, leaving two outputs in source order.
    EXPECT_EQ(result.written, (std::vector{out() / "a.mp3", out() / "b.MP3"}));
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].path, src() / "notmpeg.mp3");
    EXPECT_EQ(result.skipped[1].path, src() / "short.mp3");
    EXPECT_EQ(result.sourcesDone, 4u) << "the files skipped are dealt with too";
    EXPECT_FALSE(result.frameCount) << "the open file is not touched";

    // 38 frames each; the ID3v2 tag is not copied, the VBR one gets a Xing frame.
    EXPECT_EQ(readFile(out() / "a.mp3"), slice(aBytes, aFrames[0], aFrames[38]));
    const Bytes b = readFile(out() / "b.MP3");
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "Xing");
    // 39 counts the Xing frame with the 38 audio frames; the copied audio starts after the
    // 156-byte frame.
    EXPECT_EQ(test::bigEndianAt(b, 44), 39u);
    EXPECT_EQ(Bytes(b.begin() + 156, b.end()), slice(bBytes, bFrames[0], bFrames[38]));

    // Only the usable sources get an analysis, and only b gets a Xing pass. The two unusable
    // sources show only their counter.
    const std::vector<std::string> expectedStatuses{"1 / 4 - Saving...",
                                                    "Full MP3 Analysis - May take some time...",
                                                    "Complete",
                                                    "2 / 4 - Saving...",
                                                    "Full MP3 Analysis - May take some time...",
                                                    "Complete",
                                                    "VBR Header Creation - May take some time...",
                                                    "Complete",
                                                    "3 / 4 - Saving...",
                                                    "4 / 4 - Saving...",
                                                    "Ready"};
    EXPECT_EQ(progress.statuses, expectedStatuses);
}

TEST_F(Batch, SplitNamesSectionsAndCopiesEachSourcesOwnTag) {
    BatchSettings s = settings(BatchTool::split);
    s.saveAllTags = true;
    // The first flag ticks the panel, but batch split takes each source's own ID3v1 instead of the
    // panel's fields.
    TagChoice panel{true, {}};
    panel.fields.title = "Panel";  // plays no part in batch split
    const RunResult result = run(s, panel);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.written, (std::vector{out() / "Part 1 a.mp3", out() / "Part 2 a.mp3",
                                           out() / "Part 3 a.mp3", out() / "Part 1 b.MP3",
                                           out() / "Part 2 b.MP3", out() / "Part 3 b.MP3"}));
    // The source's ID3v1 is its last 128 bytes; slice takes a 1-based start and an exclusive end,
    // so the range is size - 127 to size + 1.
    const Bytes aTag = slice(aBytes, static_cast<std::int64_t>(aBytes.size()) - 127,
                             static_cast<std::int64_t>(aBytes.size()) + 1);
    // End of the last audio frame, which keeps the source's ID3v1 out of the third section's
    // audio.
    const std::int64_t aEnd = aFrames[99] + frameBytes({});
    EXPECT_EQ(readFile(out() / "Part 1 a.mp3"),
              concat({slice(aBytes, aFrames[0], aFrames[38]), aTag}));
    EXPECT_EQ(readFile(out() / "Part 2 a.mp3"),
              concat({slice(aBytes, aFrames[38], aFrames[76]), aTag}));
    EXPECT_EQ(readFile(out() / "Part 3 a.mp3"), concat({slice(aBytes, aFrames[76], aEnd), aTag}));
    const Bytes b3 = readFile(out() / "Part 3 b.MP3");
    EXPECT_EQ(Bytes(b3.begin() + 156, b3.end()),
              slice(bBytes, bFrames[76], static_cast<std::int64_t>(bBytes.size()) + 1))
        << "a source without a tag gives sections without one";
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[1].path, src() / "short.mp3");
}

TEST_F(Batch, TakenNamesGetThePrefixAndNamesTakenEvenSoAreSkipped) {
    writeFile(out() / "a.mp3", {1});
    writeFile(out() / "b.MP3", {2});
    writeFile(out() / "Tarvolinb.MP3", {3});
    const RunResult result = run(settings(BatchTool::preview));
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // a's own name is taken, so it is written as Tarvolina.mp3. Both of b's names are taken, so b
    // is skipped and reported by its prefixed path.
    EXPECT_EQ(result.written, std::vector{out() / "Tarvolina.mp3"});
    EXPECT_EQ(readFile(out() / "Tarvolina.mp3"), slice(aBytes, aFrames[0], aFrames[38]));
    EXPECT_EQ(readFile(out() / "a.mp3"), Bytes{1});
    EXPECT_EQ(readFile(out() / "Tarvolinb.MP3"), Bytes{3});
    // b's skip comes first, followed by notmpeg.mp3 and short.mp3.
    ASSERT_EQ(result.skipped.size(), 3u);
    EXPECT_EQ(result.skipped[0].path, out() / "Tarvolinb.MP3");

    // Split looks for the source's own name, then writes the sections under the prefixed one.
    writeFile(out() / "Part 2 Tarvolina.mp3", {4});
    // out/a.mp3 and out/b.MP3 exist, so sections take the prefixed names.
    const RunResult split = run(settings(BatchTool::split));
    EXPECT_EQ(split.written,
              (std::vector{out() / "Part 1 Tarvolina.mp3", out() / "Part 3 Tarvolina.mp3",
                           out() / "Part 1 Tarvolinb.MP3", out() / "Part 2 Tarvolinb.MP3",
                           out() / "Part 3 Tarvolinb.MP3"}));
    // The section whose name is already taken is neither written nor overwritten.
    EXPECT_EQ(readFile(out() / "Part 2 Tarvolina.mp3"), Bytes{4});
}

TEST_F(Batch, PreviewBelowOneFrameEndsTheRunWithoutWriting) {
    BatchSettings s = settings(BatchTool::preview);
    // 25 ms is shorter than one frame, so the plan finds no valid preview length.
    s.previewMsText = "25";
    FakePrompter prompter;
    EXPECT_FALSE(planBatch(s, {}, prompter).job) << "the plan refuses it";
    EXPECT_EQ(prompter.messages, std::vector{test::shown(messages::batchNoValidPreview)});
    // A job of no frames that gets past the plan all the same still writes nothing.
    s.previewMsText = "1000";
    BatchJob job = std::get<BatchJob>(*planBatch(s, {}, prompter).job);
    // Forces a zero-frame job past the plan.
    job.previewFrames = 0;
    const RunResult result = runJob(job, progress);
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(listing(out()).empty());
    // The run stops after the first source's counter and reports Ready.
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{"1 / 4 - Saving...", "Ready"}));
}

TEST_F(Batch, JoinPutsEveryMpegFileInOrderWithThePanelsTag) {
    BatchSettings s = settings(BatchTool::join);
    // Join writes to joinFileText, so the output directory plays no part.
    s.outputDirText = "None";
    s.saveAllTags = true;
    // The panel's flag is off, but saveAllTags still writes the panel's fields as one ID3v1 at the
    // end.
    TagChoice panel{false, {}};
    panel.fields.title = "All";
    const RunResult result = run(s, panel);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    EXPECT_EQ(result.written, std::vector{dir.file("joined.mp3")});
    EXPECT_EQ(result.skipped.size(), 1u);
    const Bytes shortBytes = cbrStream(20).bytes;
    const Bytes j = readFile(dir.file("joined.mp3"));
    EXPECT_EQ(std::string(j.begin() + 36, j.begin() + 40), "Xing") << "b.MP3 is VBR";
    // 100 + 100 + 20 audio frames plus the Xing frame give 221.
    EXPECT_EQ(test::bigEndianAt(j, 44), 221u);
    const std::int64_t aEnd = aFrames[99] + frameBytes({});
    // a loses both tags, b's audio runs to its end, short.mp3 is copied whole, and the panel's tag
    // closes the file.
    EXPECT_EQ(Bytes(j.begin() + 156, j.end()),
              concat({slice(aBytes, aFrames[0], aEnd),
                      slice(bBytes, bFrames[0], static_cast<std::int64_t>(bBytes.size()) + 1),
                      shortBytes, id3v1({.title = "All"})}));

    // Neither tag box ticked: no tag.
    s.joinFileText = dir.file("plain.mp3").string();
    s.saveAllTags = false;
    ASSERT_EQ(run(s, panel).outcome, Outcome::done);
    // With no tag, the output is exactly the 128-byte ID3v1 shorter.
    EXPECT_EQ(readFile(dir.file("plain.mp3")).size(), j.size() - 128);
}

TEST_F(Batch, JoinWithoutAnyMpegFileIsRefused) {
    // Leaves only notmpeg.mp3 and c.txt, neither of which gives any audio to join.
    for (const char* name : {"a.mp3", "b.MP3", "short.mp3"}) {
        std::filesystem::remove(src() / name);
    }
    const RunResult result = run(settings(BatchTool::join));
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.refusal, messages::noMp3sToJoin);
    EXPECT_FALSE(std::filesystem::exists(dir.file("joined.mp3")));
}

TEST_F(Batch, CancelKeepsTheFilesAlreadyDoneAndNoPartOfTheRest) {
    RecordingProgress cancelling(3);  // polls: before file 1, its copy, its naming, file 2
    FakePrompter prompter;
    const BatchPlan plan = planBatch(settings(BatchTool::preview), TagChoice{}, prompter);
    ASSERT_TRUE(plan.job);
    const RunResult result = runJob(*plan.job, cancelling);
    EXPECT_EQ(result.outcome, Outcome::cancelled);
    // The first source's output stays whole, and nothing of the second is left behind.
    EXPECT_EQ(result.written, std::vector{out() / "a.mp3"});
    EXPECT_EQ(listing(out()), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(result.sourcesDone, 1u) << "how far the run came, for the window to say";
}

// A Xing or VBRI count the scan does not believe, or none at all: the source is walked for its
// sections, neither sized by its header (billions of names) nor skipped as too short.
TEST(BatchSplit, WalksASourceWithoutACountToBelieve) {
    TempDir dir;
    const std::filesystem::path src = dir.file("src");
    const std::filesystem::path out = dir.file("out");
    std::filesystem::create_directory(src);
    std::filesystem::create_directory(out);
    StreamBuilder audio;
    audio.framesCycling({}, {128, 320, 64}, 100);
    const std::vector<std::int64_t>& at = audio.framePositions();
    // The headers claim all-ones and largest-signed Xing counts, a Xing header with flags 14
    // (lacking the frame-count bit that 15 sets), and a VBRI all-ones count.
    const std::pair<std::string, Bytes> sources[] = {
        {"allOnes.mp3", xingFrame({}, {.frameCount = 0xFFFFFFFF})},
        {"largestSigned.mp3", xingFrame({}, {.frameCount = 0x7FFFFFFF})},
        {"uncounted.mp3", xingFrame({}, {.flags = 14})},
        {"vbri.mp3", vbriFrame({}, 0xFFFFFFFF)},
    };
    for (const auto& [name, header] : sources) {
        writeFile(src / name, concat({header, audio.data()}));
    }
    BatchSettings s;
    s.tool = BatchTool::split;
    s.sourceDirText = src.string();
    s.outputDirText = out.string();
    s.splitMsText = "1000";  // 38 frames: sections 1-38, 39-76, 77-100
    FakePrompter prompter;
    const BatchPlan plan = planBatch(s, TagChoice{}, prompter);
    ASSERT_TRUE(plan.job);
    RecordingProgress progress;
    const RunResult result = runJob(*plan.job, progress);
    ASSERT_EQ(result.outcome, Outcome::done) << result.error;
    // None is skipped, although each header's count is huge or absent.
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(result.written.size(), 3 * std::size(sources));
    for (const auto& [name, header] : sources) {
        for (std::size_t k = 1; k <= 3; ++k) {
            // The third section runs to the end of the audio, not to a 114th frame.
            const std::int64_t to = k == 3 ? audio.nextPosition() : at[k * 38];
            EXPECT_EQ(behindXingFrame(readFile(out / ("Part " + std::to_string(k) + " " + name))),
                      slice(audio.data(), at[(k - 1) * 38], to))
                << name << " section " << k;
        }
    }
}

}  // namespace
}  // namespace tarvolin::edit
