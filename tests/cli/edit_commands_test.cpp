// trim, split, join, preview, batch and dump-data, run as a user runs them.

#include <gtest/gtest.h>

#include "cli/edit_support.h"
#include "cli/run_cli.h"
#include "core/mp3_file.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// 100 CBR frames behind an ID3v2 tag, with an ID3v1 tag of its own.
struct Song {
    // The fixture is an ID3v2 tag, then the frames made with default settings, then an ID3v1 tag.
    // positions holds the 1-based start of each frame.
    explicit Song(const TempDir& dir, const std::string& name = "song.mp3", int frames = 100) {
        StreamBuilder b;
        b.id3v2(20).frames({}, frames).id3v1({.title = "Own", .artist = "Band", .genre = 17});
        bytes = b.data();
        positions = b.framePositions();
        path = dir.write(name, bytes).string();
    }
    // Frames first..last, 1-based.
    Bytes frames(std::size_t first, std::size_t last) const {
        // positions[last] is where frame last + 1 starts, so it bounds the slice. After the final
        // frame, the bound is one frame's length past its start, which leaves the ID3v1 tag out.
        const std::int64_t end =
            last < positions.size() ? positions[last] : positions.back() + frameBytes({});
        return slice(bytes, positions[first - 1], end);
    }

    Bytes bytes;
    std::vector<std::int64_t> positions;
    std::string path;
};

// Frames first..last (1-based) of a fixture that holds nothing behind its last frame.
Bytes framesOf(const StreamBuilder& b, std::size_t first, std::size_t last) {
    const auto& at = b.framePositions();
    // After the fixture's last frame nothing follows, so the builder's next write position ends
    // the slice.
    return slice(b.data(), at[first - 1], last < at.size() ? at[last] : b.nextPosition());
}

// The audio of an output written without a tag that must start with a Xing frame: what its
// scan finds behind that frame.
Bytes audioBehindXing(const std::filesystem::path& path) {
    core::Mp3FileRecord r;
    EXPECT_TRUE(core::scanMp3File(path, r)) << path;
    EXPECT_TRUE(r.isVbr()) << path << " starts with no Xing frame";
    // Positions are 1-based and the end is exclusive, so fileSize + 1 takes everything to the end
    // of the file.
    return slice(readFile(path), r.audioStart, r.fileSize + 1);
}

TEST(TrimCommand, WritesTheKeptFramesWithTheInputsTagByDefault) {
    TempDir dir;
    const Song song(dir);
    const std::string out = dir.file("out.mp3").string();
    // 1000 ms removes 38 whole frames at each end, so frames 39 to 62 of 100 remain.
    const CliResult r = runCli({"trim", song.path, "--start", "1000", "--end", "1000", "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    EXPECT_EQ(r.err, "") << "no progress bar on a pipe";
    // Only the kept frames and the input's ID3v1 tag are expected, so the input's ID3v2 tag is not
    // written.
    EXPECT_EQ(readFile(out), concat({song.frames(39, 62),
                                     id3v1({.title = "Own", .artist = "Band", .genre = 17})}));
}

TEST(TrimCommand, TagOptionsChangeFieldsAndNoTagDropsIt) {
    TempDir dir;
    const Song song(dir);
    const std::string a = dir.file("a.mp3").string();
    const std::string b = dir.file("b.mp3").string();
    ASSERT_EQ(runCli({"trim", song.path, "--end", "1000", "-o", a, "--title", "New", "--genre",
                      "blues", "--year", "2001"})
                  .exitCode,
              0);
    // The artist comes from the input's tag, while the given title and year replace theirs, and
    // "blues" becomes genre 0.
    EXPECT_EQ(readFile(a),
              concat({song.frames(1, 62),
                      id3v1({.title = "New", .artist = "Band", .year = "2001", .genre = 0})}));
    ASSERT_EQ(runCli({"trim", song.path, "--end", "1000", "-o", b, "--no-tag"}).exitCode, 0);
    // With --no-tag, the output is exactly the kept frames, 1 to 62.
    EXPECT_EQ(readFile(b), song.frames(1, 62));
}

// The input's tag as an encoder pads it, with NULs, and the tag a trim writes when no tag option
// is given: the window's tag panel ends each text at its first NUL and the new tag pads with
// blanks, so a field never carries the padding over, nor text hidden behind a NUL.
struct DefaultTagCase {
    // Used to name both the input and the output file.
    const char* name;
    // The input's ID3v1 fields, padded with NULs.
    Id3v1Spec input;
    // The exact tag bytes expected after the audio; an empty value means no tag is written.
    Bytes written;
};

TEST(TrimCommand, DefaultTagIsTheOneTheWindowShows) {
    // A text cut at its first NUL keeps only "Song". A 30-character title fills the field with no
    // NUL and is kept whole. A Latin-1 byte is carried over unchanged, and a tag of only NULs and
    // no genre is dropped.
    const DefaultTagCase cases[] = {
        {"ShortTitle", {.title = "Silence", .pad = '\0'}, id3v1({.title = "Silence"})},
        {"EveryField",
         {.title = "T",
          .artist = "Caf\xE9",
          .album = "Al",
          .year = "99",
          .comment = "c",
          .genre = 17,
          .pad = '\0'},
         id3v1({.title = "T",
                .artist = "Caf\xE9",
                .album = "Al",
                .year = "99",
                .comment = "c",
                .genre = 17})},
        {"TextHiddenBehindANul",
         {.title = std::string("Song\0hidden", 11), .pad = '\0'},
         id3v1({.title = "Song"})},
        {"FullFieldIsKept",
         {.title = std::string(30, 'x'), .pad = '\0'},
         id3v1({.title = std::string(30, 'x')})},
        {"OnlyNulsAndNoGenre", {.pad = '\0'}, {}},
    };
    TempDir dir;
    for (const DefaultTagCase& c : cases) {
        StreamBuilder b;
        b.frames({}, 100).id3v1(c.input);
        const std::string in = dir.write(std::string(c.name) + ".mp3", b.data()).string();
        const std::string out = dir.file(std::string(c.name) + "-out.mp3").string();
        ASSERT_EQ(runCli({"trim", in, "--end", "1000", "-o", out}).exitCode, 0) << c.name;
        const Bytes written = readFile(out);
        // This input has no ID3v2 tag, so frames 1 to 62 start at position 1 and end where frame
        // 63 begins.
        const Bytes audio = slice(b.data(), 1, b.framePositions()[62]);
        // Checking the size first keeps the two slices below inside the written bytes.
        ASSERT_EQ(written.size(), audio.size() + c.written.size()) << c.name;
        EXPECT_EQ(Bytes(written.begin(), written.begin() + std::ssize(audio)), audio) << c.name;
        EXPECT_EQ(Bytes(written.begin() + std::ssize(audio), written.end()), c.written) << c.name;
    }
}

struct RefusalCase {
    // {in} becomes the song's path and {out} an output path that is never created.
    std::vector<std::string> args;  // {in} and {out} are replaced
    // 1 when the edit itself is refused, 2 when the arguments are wrong.
    int exitCode;
    // Only needs to appear somewhere in stderr.
    std::string err;
};

TEST(EditCommands, RefusalsAndUsageErrors) {
    TempDir dir;
    const Song song(dir);
    // An existing file, used as a taken output name, as a source that is not a directory, and as
    // an existing join file.
    const std::string taken = dir.write("taken.mp3", {1, 2, 3}).string();
    const std::string notMpeg = dir.write("junk.mp3", junk(3000)).string();
    // A source directory with no MP3 files in it.
    std::filesystem::create_directory(dir.file("empty"));
    // The case with one -o and a 1000 ms split expects "3 sections" because 100 frames at 38 per
    // section make three outputs.
    const RefusalCase cases[] = {
        {{"trim", "{in}", "--start", "2000", "--end", "598", "-o", "{out}"}, 1, "Trim Is Too Big"},
        {{"trim", "{in}", "--start", "13", "-o", "{out}"},
         1,
         "No Valid Trim Set"},  // under half a frame
        {{"trim", "{in}", "--start", "1000", "-o", taken},
         1,
         "File Allready Exists Please Enter A New File Name."},
        {{"trim", "{in}", "--start", "1000", "-o", "{in}"},
         1,
         "File Allready Exists Please Enter A New File Name."},
        {{"trim", notMpeg, "--start", "1000", "-o", "{out}"}, 1, "Not An MPEG File"},
        {{"trim", "{in}", "--start", "1000"}, 2, "'-o' is required"},
        {{"trim", "{in}", "--start", "1x", "-o", "{out}"}, 2, "--start"},
        {{"trim", "{in}", "--start", "9", "-o", "{out}", "--genre", "Nonsense"}, 2, "genre"},
        {{"trim", "{in}", "--start", "9", "-o", "{out}", "--no-tag", "--title", "x"},
         2,
         "--no-tag"},
        {{"preview", "{in}", "--length", "2600", "-o", "{out}"}, 1, "Preview Is Too Big"},
        {{"preview", "{in}", "--length", "13", "-o", "{out}"}, 1, "No Valid Preview Set"},
        {{"split", "{in}", "--length", "13", "-o", "{out}"}, 1, "No Valid Split Set"},
        {{"split", "{in}", "--length", "3000", "-o", "{out}"}, 1, "No Valid Split Set"},
        {{"split", "{in}", "--length", "1000", "-o", "{out}"}, 2, "3 sections"},
        {{"split", "{in}", "--length", "1000", "--pattern", "x.mp3"}, 2, "{n}"},
        {{"split", "{in}", "--length", "1000", "--floppy", "--pattern", "{n}"}, 2, "--floppy"},
        {{"split", "{in}", "--floppy", "--pattern", "{n}.mp3"}, 1, "MP3 Will Allready Fit"},
        {{"join", "-o", "{out}", "{in}"}, 1, "Not Enough Files To Join"},
        {{"join", "-o", "{out}", "{in}", notMpeg}, 1, "Not An MPEG File"},
        {{"batch", "split", "--source", dir.path().string(), "--output", dir.path().string(),
          "--length", "1000"},
         1,
         "Output/Source Directory's Must Be Different"},
        {{"batch", "split", "--source", dir.file("none").string(), "--output", "{out}", "--length",
          "1000"},
         1,
         "Cannot open " + dir.file("none").string() + ": No such file or directory"},
        {{"batch", "split", "--source", taken, "--output", "{out}", "--length", "1000"},
         1,
         "Cannot open " + taken + ": Not a directory"},
        {{"batch", "split", "--source", dir.file("empty").string(), "--output", "{out}", "--length",
          "1000"},
         1,
         "No MP3's Found"},
        {{"batch", "split", "--source", dir.path().string(), "--output", "{out}", "--length", "25"},
         1,
         "No Valid Split Set"},
        {{"batch", "join", "--source", dir.path().string(), "--join-file", taken},
         1,
         "File Allready Exists Please Enter A New File Name."},
        {{"batch", "preview", "--source", dir.path().string(), "--output", "{out}", "--length",
          "1000", "--title", "x"},
         2,
         "--copy-tags"},
        {{"batch", "shuffle", "--source", dir.path().string()}, 2, "split, join or preview"},
        {{"batch", "preview", "--source", dir.path().string(), "--output", "{out}", "--length",
          "0"},
         1,
         "No Valid Preview Set"},
        {{"batch", "preview", "--source", dir.path().string(), "--output", "{out}", "--length",
          "25"},
         1,
         "No Valid Preview Set"},
        // An empty value is no value: never the current directory, never zero frames.
        {{"trim", "{in}", "--start", "1000", "-o", ""}, 2, "option '-o' needs a file name"},
        {{"trim", "{in}", "--start", "", "-o", "{out}"}, 2, "option '--start' needs a time"},
        {{"preview", "{in}", "--length", "1000", "--output="}, 2, "option '-o' needs a file name"},
        {{"join", "-o", "", "{in}", "{in}"}, 2, "option '-o' needs a file name"},
        {{"split", "{in}", "--length", "1000", "-o", "a", "-o", "b", "-o", ""},
         2,
         "option '-o' needs a file name"},
        {{"split", "{in}", "--length", "1000", "--pattern", ""}, 2, "option '--pattern' needs"},
        {{"dump-data", "{in}", "-o", ""}, 2, "option '-o' needs a file name"},
        {{"batch", "split", "--source", dir.path().string(), "--output", "", "--length", "1000"},
         2,
         "option '--output' needs a directory"},
        {{"batch", "preview", "--source", "", "--output", "{out}", "--length", "1000"},
         2,
         "option '--source' needs a directory"},
        {{"batch", "join", "--source", dir.path().string(), "--join-file", ""},
         2,
         "option '--join-file' needs a file name"},
    };
    const std::string out = dir.file("out.mp3").string();
    for (const RefusalCase& c : cases) {
        std::vector<std::string> args;
        std::string shown;
        for (const std::string& a : c.args) {
            // Each placeholder is swapped for its path, and shown collects the command for the
            // failure message.
            args.push_back(a == "{in}" ? song.path : a == "{out}" ? out : a);
            shown += args.back() + " ";
        }
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << shown << "\n" << r.err;
        // A refusal prints nothing on stdout, not even a partial list of outputs.
        EXPECT_EQ(r.out, "") << shown;
    }
    // After every case, the directory still holds only what the test created, and the two inputs
    // are unchanged, so no refusal wrote or replaced a file.
    EXPECT_EQ(listing(dir.path()),
              (std::vector<std::string>{"empty", "junk.mp3", "song.mp3", "taken.mp3"}));
    EXPECT_EQ(readFile(song.path), song.bytes);
    EXPECT_EQ(readFile(taken), (Bytes{1, 2, 3}));
}

TEST(SplitCommand, PatternNamesTheSections) {
    TempDir dir;
    const Song song(dir);
    // {name} takes the input's name without extension and {n} the section number, counted from 1.
    const CliResult r = runCli({"split", song.path, "--length", "1000", "--pattern",
                                (dir.path() / "{name}-{n}.mp3").string(), "--no-tag"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{dir.file("song-1.mp3").string(),
                                                      dir.file("song-2.mp3").string(),
                                                      dir.file("song-3.mp3").string()}));
    // 38 frames per 1000 ms section leave the third section with the last 24 frames.
    EXPECT_EQ(readFile(dir.file("song-1.mp3")), song.frames(1, 38));
    EXPECT_EQ(readFile(dir.file("song-2.mp3")), song.frames(39, 76));
    EXPECT_EQ(readFile(dir.file("song-3.mp3")), song.frames(77, 100));
}

TEST(SplitCommand, OneOutputPerSectionAndTheFloppyLength) {
    TempDir dir;
    const Song big(dir, "big.mp3", 3600);  // 1,501,200 bytes of audio
    // One -o per section: the floppy length makes two sections of this file.
    const CliResult r = runCli({"split", big.path, "--floppy", "-o", dir.file("1.mp3").string(),
                                "-o", dir.file("2.mp3").string(), "--no-tag", "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Frame 3454 is the first to start beyond 1,440,000 bytes; its 89714 ms give back 3453.
    std::size_t k = 0;
    // The loop stops at the first start beyond 1,440,000 bytes, so positions[k] belongs to frame k
    // + 1, which is 3454.
    while (big.positions[k] <= 1'440'000) {
        ++k;
    }
    // Converting k + 1 frames to whole milliseconds and back truncates twice, giving one frame
    // fewer, 3453.
    const std::size_t frames = static_cast<std::size_t>((k + 1) * 1000 * 10 / 385 * 385 / 10000);
    EXPECT_EQ(readFile(dir.file("1.mp3")), big.frames(1, frames));
    EXPECT_EQ(readFile(dir.file("2.mp3")), big.frames(frames + 1, 3600));
}

// A Xing frame whose flags leave out the frame count gives the scan no count, which refused
// every trim and preview as too big and every split as not valid: the commands count the
// frames before they plan.
struct UncountedCase {
    std::vector<std::string> args;
    std::vector<std::pair<std::size_t, std::size_t>> sections;  // frames of each output
};

TEST(EditCommands, XingFrameWithoutAFrameCount) {
    TempDir dir;
    StreamBuilder b;
    b.xing({}, {.flags = 14}).frames({}, 100);
    const std::string in = dir.write("uncounted.mp3", b.data()).string();
    // The same sections as the tagless song with 100 frames, because the walk finds all 100 frames
    // here too.
    const UncountedCase cases[] = {
        {{"trim", in, "--start", "1000", "--end", "1000", "-o", dir.file("t.mp3").string(),
          "--no-tag"},
         {{39, 62}}},
        {{"preview", in, "--length", "1000", "-o", dir.file("p.mp3").string(), "--no-tag"},
         {{1, 38}}},
        {{"split", in, "--length", "1000", "--pattern", dir.file("s{n}.mp3").string(), "--no-tag"},
         {{1, 38}, {39, 76}, {77, 100}}},
    };
    for (const UncountedCase& c : cases) {
        const CliResult r = runCli(c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args.front() << ": " << r.err;
        ASSERT_EQ(lines(r.out).size(), c.sections.size()) << r.out;
        for (std::size_t k = 0; k < c.sections.size(); ++k) {
            const auto [first, last] = c.sections[k];
            // This input starts with a Xing frame, so each output is compared by the audio behind
            // its own Xing frame.
            EXPECT_EQ(audioBehindXing(lines(r.out)[k]), framesOf(b, first, last))
                << c.args.front() << " output " << k + 1;
        }
    }
}

// Bit rates that change in a file without a Xing frame: the scan estimates the count from the
// first frame (320 kbps, so about half the frames here), which gave too few sections and a last
// one far too long. Counted by the walk, each section holds 38 frames and, being VBR, starts
// with a Xing frame.
TEST(SplitCommand, BitRatesThatChangeWithoutAXingFrame) {
    TempDir dir;
    StreamBuilder b;
    // 200 frames that alternate between the two bit rates.
    b.framesCycling({}, {320, 32}, 200);
    const std::string in = dir.write("vbr.mp3", b.data()).string();
    const CliResult r = runCli(
        {"split", in, "--length", "1000", "--pattern", dir.file("s{n}.mp3").string(), "--no-tag"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> outputs = lines(r.out);
    // 200 frames at 38 per section make 5 full sections and a sixth of 10 frames.
    ASSERT_EQ(outputs.size(), 6u) << r.out;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_EQ(audioBehindXing(outputs[k]),
                  framesOf(b, k * 38 + 1, std::min<std::size_t>(k * 38 + 38, 200)))
            << outputs[k];
    }
}

// A frame count the audio could not hold (a damaged or hostile header) is not believed: split
// and batch split walk the file and write the sections its frames give, where they would have
// named tens of millions of sections before reading any audio.
TEST(SplitCommand, ACountTheAudioCannotHoldIsWalked) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("src"));
    std::filesystem::create_directory(dir.file("out"));
    StreamBuilder audio;
    audio.frames({}, 300);
    const std::pair<std::string, Bytes> cases[] = {
        {"xingAllOnes", xingFrame({}, {.frameCount = 0xFFFFFFFF})},
        {"xingLargestSigned", xingFrame({}, {.frameCount = 0x7FFFFFFF})},
        {"vbriAllOnes", vbriFrame({}, 0xFFFFFFFF)},
    };
    for (const auto& [name, header] : cases) {
        const std::string in =
            dir.write("src/" + name + ".mp3", concat({header, audio.data()})).string();
        // The input is the bogus header followed by 300 real frames.
        const CliResult r = runCli({"split", in, "--length", "3000", "--pattern",
                                    dir.file(name + "{n}.mp3").string(), "--no-tag"});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        const std::vector<std::string> outputs = lines(r.out);
        ASSERT_EQ(outputs.size(), 3u) << name << ": " << r.out;  // 115 frames each, the last 70
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            EXPECT_EQ(audioBehindXing(outputs[k]),
                      framesOf(audio, k * 115 + 1, std::min<std::size_t>(k * 115 + 115, 300)))
                << outputs[k];
        }
    }
    const CliResult batch = runCli({"batch", "split", "--source", dir.file("src").string(),
                                    "--output", dir.file("out").string(), "--length", "3000"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // Batch split must also walk the files, giving three sections for each of the three inputs.
    EXPECT_EQ(lines(batch.out).size(), 3 * std::size(cases)) << batch.out;
}

// A Xing frame promising 150 frames in front of 40 (no more than their bytes could hold) leaves
// 2 of 4 sections empty: one line counts them instead of a line each, and --quiet drops it. A
// section whose name is taken is still named on a line of its own.
TEST(SplitCommand, SectionsWithoutFramesGetOneLine) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("src"));
    StreamBuilder b;
    b.xing({}, {.frameCount = 150}).frames({}, 40);
    const std::string in = dir.write("src/x.mp3", b.data()).string();
    for (const bool quiet : {false, true}) {
        const std::filesystem::path out = dir.file(quiet ? "quiet" : "loud");
        std::filesystem::create_directory(out);
        // This file occupies the name batch split gives its first section, while split's own
        // {n}.mp3 names do not collide with it.
        writeFile(out / "Part 1 x.mp3", {1});
        const auto run = [&](std::vector<std::string> args) {
            if (quiet) {
                args.push_back("-q");
            }
            return runCli(args);
        };
        const CliResult split =
            run({"split", in, "--length", "1000", "--pattern", (out / "{n}.mp3").string()});
        ASSERT_EQ(split.exitCode, 0) << split.err;
        // The count of 150 at 38 frames per section plans 4 sections, but the 40 real frames fill
        // only the first (38) and the second (2).
        EXPECT_EQ(lines(split.out).size(), 2u) << split.out;
        EXPECT_EQ(
            split.err,
            quiet ? "" : "tarvolin-cli split: wrote 2 of 4 sections; 2 would hold no frames\n");

        const CliResult batch = run({"batch", "split", "--source", dir.file("src").string(),
                                     "--output", out.string(), "--length", "1000"});
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        EXPECT_EQ(lines(batch.out), std::vector<std::string>{(out / "Part 2 x.mp3").string()});
        // The skipped-file line appears even with -q; only the summary of empty sections is
        // dropped.
        EXPECT_EQ(
            batch.err,
            "tarvolin-cli batch: skipped " + (out / "Part 1 x.mp3").string() +
                ": a file of this name already exists\n" +
                (quiet ? ""
                       : "tarvolin-cli batch: wrote 1 of 4 sections; 2 would hold no frames\n"));
    }
}

TEST(JoinCommand, TheLastFileGivesTheTag) {
    TempDir dir;
    const Song a(dir, "a.mp3", 10);
    StreamBuilder untagged;
    untagged.frames({}, 12);
    const std::string b = dir.write("b.mp3", untagged.data()).string();
    const std::string out = dir.file("j.mp3").string();
    // Joining a, b and a: the last file, a, is tagged, so its ID3v1 tag closes the output, and no
    // ID3v2 tag is written.
    ASSERT_EQ(runCli({"join", "-o", out, a.path, b, a.path}).exitCode, 0);
    EXPECT_EQ(readFile(out), concat({a.frames(1, 10), untagged.data(), a.frames(1, 10),
                                     id3v1({.title = "Own", .artist = "Band", .genre = 17})}));
    const std::string out2 = dir.file("j2.mp3").string();
    ASSERT_EQ(runCli({"join", "-o", out2, a.path, b}).exitCode, 0);
    EXPECT_EQ(readFile(out2), concat({a.frames(1, 10), untagged.data()})) << "b has no tag";
}

TEST(JoinCommand, FilesThatWouldNotPlayAsOneNeedAllowMixed) {
    TempDir dir;
    const Bytes a = cbrStream(10).bytes;
    const Bytes b = cbrStream(12, {.sampleRateHz = 48000, .channelMode = kMono}).bytes;
    const std::string pathA = dir.write("a.mp3", a).string();
    const std::string pathB = dir.write("b.mp3", b).string();
    const std::string out = dir.file("j.mp3").string();
    // The message names pathB as the first file unlike pathA; the later copy of pathA does not
    // change the report.
    CliResult r = runCli({"join", "-o", out, pathA, pathA, pathB, pathA, "--no-tag"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "tarvolin-cli join: These files differ in sampling rate (44.1 kHz, 48 kHz) and "
              "channel count (stereo, mono); the joined file will not play correctly. " +
                  pathB + " is the first unlike " + pathA +
                  ". Give --allow-mixed to join them anyway.\n");
    EXPECT_EQ(r.out, "");
    // A refused join leaves no output file behind.
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));

    r = runCli({"join", "-o", out, pathA, pathB, "--no-tag", "--allow-mixed"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With --allow-mixed, the output is just the two inputs' bytes one after the other.
    EXPECT_EQ(readFile(out), concat({a, b}));
    EXPECT_EQ(r.err, "");
}

TEST(PreviewCommand, KeepsTheStart) {
    TempDir dir;
    const Song song(dir);
    const std::string out = dir.file("p.mp3").string();
    // 26 ms is exactly one frame's worth.
    ASSERT_EQ(runCli({"preview", song.path, "--length", "26", "-o", out, "--no-tag"}).exitCode, 0);
    EXPECT_EQ(readFile(out), song.frames(1, 1));
}

TEST(BatchCommand, SplitPreviewAndJoinADirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("src"));
    std::filesystem::create_directory(dir.file("out"));
    const Song a(dir, "src/a.mp3");
    writeFile(dir.file("src") / "b.txt", {1});
    // The existing out/a.mp3 does not clash with the preview's name and stays in place, as the
    // listing below shows.
    writeFile(dir.file("out") / "a.mp3", {1});
    CliResult r = runCli({"batch", "preview", "--source", dir.file("src").string(), "--output",
                          dir.file("out").string(), "--length", "1000", "--copy-tags"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir.file("out") / "Tarvolina.mp3").string() + "\n");
    // With 1-based positions, size − 127 through size are the input's last 128 bytes, which is its
    // ID3v1 tag, appended after the kept frames.
    EXPECT_EQ(
        readFile(dir.file("out") / "Tarvolina.mp3"),
        concat({a.frames(1, 38), slice(a.bytes, static_cast<std::int64_t>(a.bytes.size()) - 127,
                                       static_cast<std::int64_t>(a.bytes.size()) + 1)}));

    r = runCli({"batch", "split", "--source", dir.file("src").string(), "--output",
                dir.file("out").string(), "--length", "1000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The split sections are written beside the earlier preview output and the pre-existing file.
    EXPECT_EQ(listing(dir.file("out")),
              (std::vector<std::string>{"Part 1 Tarvolina.mp3", "Part 2 Tarvolina.mp3",
                                        "Part 3 Tarvolina.mp3", "Tarvolina.mp3", "a.mp3"}));

    const std::string joined = dir.file("all.mp3").string();
    r = runCli({"batch", "join", "--source", dir.file("src").string(), "--join-file", joined});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(joined), a.frames(1, 100)) << "the tag fields start out empty";
    const std::string tagged = dir.file("tagged.mp3").string();
    r = runCli({"batch", "join", "--source", dir.file("src").string(), "--join-file", tagged,
                "--title", "All"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With --title given, a tag holding only that title is written after the frames.
    EXPECT_EQ(readFile(tagged), concat({a.frames(1, 100), id3v1({.title = "All"})}));
}

TEST(BatchCommand, ReportsSkippedFiles) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("src"));
    std::filesystem::create_directory(dir.file("out"));
    // A file named .mp3 that is not MPEG is skipped and reported while the batch still succeeds.
    writeFile(dir.file("src") / "junk.mp3", junk(2000));
    const Song a(dir, "src/a.mp3");
    const CliResult r = runCli({"batch", "preview", "--source", dir.file("src").string(),
                                "--output", dir.file("out").string(), "--length", "1000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(
        r.err, "skipped " + (dir.file("src") / "junk.mp3").string() + ": not an MPEG file"))
        << r.err;
}

TEST(DumpDataCommand, WritesTheNonMpegBytes) {
    TempDir dir;
    StreamBuilder b;
    // An ID3v2 tag, four 0x61 bytes, ten frames and three 0x62 bytes. Only the two runs of junk
    // count as non-MPEG data.
    b.id3v2(10).junk(4, 0x61).frames({}, 10).junk(3, 0x62);
    const std::string in = dir.write("s.mp3", b.data()).string();
    const std::string out = dir.file("d.txt").string();
    const CliResult r = runCli({"dump-data", in, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(out), (Bytes{0x61, 0x61, 0x61, 0x61, 0x62, 0x62, 0x62}));
    // The second run finds d.txt already written and must refuse.
    EXPECT_EQ(runCli({"dump-data", in, "-o", out}).exitCode, 1) << "never replaces a file";
}

TEST(EditSupport, GenreByNumberNameOrNothing) {
    // The item index is the genre number plus one, with 0 for no genre. Numbers 0 to 147 and genre
    // names are accepted, while 148, negative numbers and unknown names give no value.
    EXPECT_EQ(cli::genreItem(""), 0);
    EXPECT_EQ(cli::genreItem("0"), 1);
    EXPECT_EQ(cli::genreItem("147"), 148);
    EXPECT_EQ(cli::genreItem("synth pop"), 148);
    EXPECT_EQ(cli::genreItem("Rock"), 18);
    EXPECT_FALSE(cli::genreItem("148"));
    EXPECT_FALSE(cli::genreItem("-1"));
    EXPECT_FALSE(cli::genreItem("Rockabilly"));
}

}  // namespace
}  // namespace tarvolin::test
