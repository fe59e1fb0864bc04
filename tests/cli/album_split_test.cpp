// split --cue, --silence and --at on the album files (tests/data/make-fixtures): five passages
// parted by digital silence and by hiss in turn, as lame CBR and VBR, each with its CUE sheet.
// Every output's audio is found again in its input, so the frames of each section are known
// exactly; mutagen reads the tags back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>

#include "cli/expected_files.h"
#include "cli/run_cli.h"
#include "core/byte_reader.h"
#include "core/frame_analysis.h"
#include "core/mp3_file.h"
#include "edit/tools/cut_points.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

constexpr double kFrameSeconds = 576.0 / 16000;  // a Layer III frame of MPEG-2 at 16 kHz
constexpr std::size_t kTracks = 5;

// ---- where the outputs lie in the input ---------------------------------------------------------

struct Audio {
    Bytes bytes;
    core::Mp3FileRecord record;
    std::vector<std::int64_t> frameAt;  // 1-based position of each audio frame
};

Audio audioOf(const std::filesystem::path& path) {
    Audio a;
    a.bytes = readFile(path);
    EXPECT_TRUE(core::scanMp3File(path, a.record)) << path;
    core::FrameIndex index;
    core::NoProgress progress;
    core::analyseFrames(a.record, index, progress);
    core::ByteReader reader(path);
    a.frameAt = core::listPositions(index, reader);
    return a;
}

// Frames first..last (1-based) of the input.
struct Span {
    std::int64_t first = 0;
    std::int64_t last = 0;

    double startSeconds() const { return static_cast<double>(first - 1) * kFrameSeconds; }
    double endSeconds() const { return static_cast<double>(last) * kFrameSeconds; }
};

// A VBR output opens with a Xing frame (behind its ID3v2 tag) counting its frames, the Xing
// frame itself taken in as the writer counts, and its bytes from that frame to the end of the
// audio. A CBR output has none.
void expectXingFrame(const Audio& out, bool vbr) {
    const std::string text = "Xing";
    const auto at = std::search(out.bytes.begin(), out.bytes.end(), text.begin(), text.end());
    ASSERT_EQ(at != out.bytes.end(), vbr);
    if (!vbr) {
        return;
    }
    const auto x = static_cast<std::size_t>(at - out.bytes.begin());
    const auto frameStart = static_cast<std::int64_t>(x) - 4 - 9;  // header, mono side info
    EXPECT_EQ(bigEndianAt(out.bytes, x + 4) & 3, 3u) << "no frame or byte count";
    EXPECT_EQ(bigEndianAt(out.bytes, x + 8), out.frameAt.size() + 1);
    EXPECT_EQ(std::int64_t{bigEndianAt(out.bytes, x + 12)}, out.record.audioEnd - frameStart);
}

// Where an output's audio lies in its input: its frames' bytes, found at a frame of the input.
Span spanIn(const Audio& input, const std::string& output) {
    SCOPED_TRACE(output);
    const Audio out = audioOf(output);
    expectXingFrame(out, input.record.isVbr());
    if (out.frameAt.empty()) {
        ADD_FAILURE() << "no audio";
        return {};
    }
    const Bytes audio = slice(out.bytes, out.frameAt.front(), out.record.audioEnd + 1);
    const auto found =
        std::search(input.bytes.begin(), input.bytes.end(), audio.begin(), audio.end());
    const auto at =
        std::find(input.frameAt.begin(), input.frameAt.end(), found - input.bytes.begin() + 1);
    if (at == input.frameAt.end()) {
        ADD_FAILURE() << "its audio is no run of the input's frames";
        return {};
    }
    const std::int64_t first = at - input.frameAt.begin() + 1;
    return {first, first + static_cast<std::int64_t>(out.frameAt.size()) - 1};
}

// ---- running split --------------------------------------------------------------------------

// "mm:ss.cc" in seconds.
double clockSeconds(const std::string& text) {
    return std::stoi(text.substr(0, 2)) * 60 + std::stod(text.substr(3));
}

// Runs split on the album with args, first with --dry-run (which must write nothing), then for
// real; the outputs are numbered in dir. The plan the dry run printed must be what was written:
// the same names, each from the start of its first frame to the end of its last.
std::vector<Span> runSplit(const AlbumFile& album, std::vector<std::string> args,
                           const TempDir& dir, std::vector<std::string>* outputs = nullptr) {
    args.insert(args.begin(), {"split", album.path().string()});
    args.insert(args.end(), {"--pattern", dir.file("{n:02} - {title}.mp3").string()});
    args.push_back("--dry-run");
    const CliResult plan = runCli(args);
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{}) << "the dry run wrote";
    args.pop_back();
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> written = lines(r.out);
    const Audio input = audioOf(album.path());
    std::vector<Span> spans;
    for (const std::string& output : written) {
        spans.push_back(spanIn(input, output));
    }
    const std::vector<std::string> planned = lines(plan.out);
    EXPECT_EQ(planned.size(), written.size());
    for (std::size_t k = 0; k < std::min(planned.size(), written.size()); ++k) {
        const std::string& line = planned[k];
        EXPECT_EQ(line.substr(20), written[k]);
        EXPECT_NEAR(clockSeconds(line.substr(0, 8)), spans[k].startSeconds(), 0.005) << line;
        EXPECT_NEAR(clockSeconds(line.substr(10, 8)), spans[k].endSeconds(), 0.005) << line;
    }
    if (outputs != nullptr) {
        *outputs = written;
    }
    return spans;
}

// The sections follow one another from the first frame to the last.
void expectWhole(const std::vector<Span>& spans, std::int64_t frames) {
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().first, 1);
    for (std::size_t k = 1; k < spans.size(); ++k) {
        EXPECT_EQ(spans[k].first, spans[k - 1].last + 1) << "section " << k + 1;
    }
    EXPECT_EQ(spans.back().last, frames);
}

std::int64_t framesOf(const AlbumFile& album) {
    return static_cast<std::int64_t>(audioOf(album.path()).frameAt.size());
}

// The silences and hiss between the passages.
std::vector<AlbumPart> gapsOf(const AlbumFile& album) {
    std::vector<AlbumPart> gaps;
    std::copy_if(album.parts.begin(), album.parts.end(), std::back_inserter(gaps),
                 [](const AlbumPart& p) { return p.kind != "sound"; });
    EXPECT_EQ(gaps.size(), kTracks - 1);
    return gaps;
}

// ---- the sheets' texts ------------------------------------------------------------------------

// The INDEX 01 times of a sheet, in seconds.
std::vector<double> sheetStarts(const std::filesystem::path& sheet) {
    const Bytes bytes = readFile(sheet);
    const std::string text(bytes.begin(), bytes.end());
    const std::regex index(R"(INDEX 01 (\d\d):(\d\d):(\d\d))");
    std::vector<double> starts;
    for (std::sregex_iterator it(text.begin(), text.end(), index), end; it != end; ++it) {
        starts.push_back(std::stoi((*it)[1]) * 60 + std::stoi((*it)[2]) +
                         std::stoi((*it)[3]) / 75.0);
    }
    return starts;
}

// What mutagen reads in each file: ID3v2's TIT2 TPE1 TALB TRCK TDRC TCON, then "v1" and the
// ID3v1 tag's title, artist, album, year and genre; "-" for what is missing.
constexpr const char* kTagsScript = R"(
import sys
from mutagen.id3 import ID3
from mutagen.id3._id3v1 import find_id3v1
for path in sys.argv[1:]:
    v2 = ID3(path, load_v1=False)
    with open(path, "rb") as f:
        v1 = find_id3v1(f)[0] or {}
    texts = [str(v2.get(k, "-")) for k in ("TIT2", "TPE1", "TALB", "TRCK", "TDRC", "TCON")]
    texts += ["v1"] + [str(v1.get(k, "-")) for k in ("TIT2", "TPE1", "TALB", "TDRC")]
    texts += [v1["TCON"].genres[0] if "TCON" in v1 else "-"]
    print("|".join(texts))
)";

std::vector<std::string> tagsOf(const std::vector<std::string>& files) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kTagsScript};
    argv.insert(argv.end(), files.begin(), files.end());
    const CliResult r = runProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return lines(r.out);
}

bool haveMutagen() {
    return runProgram({"/usr/bin/python3", "-c", "import mutagen"}).exitCode == 0;
}

struct Track {
    const char* name;  // "{n:02} - {title}.mp3"
    const char* title;
    const char* artist;
    const char* id3v1Title;  // Latin-1 has no ’, – or €
};

// The tracks of the sheets; the third has a performer of its own.
constexpr std::array<Track, kTracks> kSheetTracks = {{
    {"01 - Ouvertüre.mp3", "Ouvertüre", "Tarvolin Fixtures", "Ouvertüre"},
    {"02 - Noise _ Tone.mp3", "Noise / Tone", "Tarvolin Fixtures", "Noise / Tone"},
    {"03 - Café’s Theme.mp3", "Café’s Theme", "Zoë & the Guests", "Café?s Theme"},
    {"04 - Low Hum.mp3", "Low Hum", "Tarvolin Fixtures", "Low Hum"},
    {"05 - Finale – 5 €.mp3", "Finale – 5 €", "Tarvolin Fixtures", "Finale ? 5 ?"},
}};

std::string tagsOfTrack(std::size_t k) {
    const Track& t = kSheetTracks[k];
    const std::string album = "Tarvolin Test Album";
    return std::string(t.title) + "|" + t.artist + "|" + album + "|" + std::to_string(k + 1) +
           "/5|2025|Ambient|v1|" + t.id3v1Title + "|" + t.artist + "|" + album + "|2025|Ambient";
}

// ---- the tests --------------------------------------------------------------------------------

TEST(AlbumSplit, CueSheetTracksCutAtTheirIndexAndTaggedFromTheSheet) {
    for (const AlbumFile& album : albumFiles()) {
        SCOPED_TRACE(album.file);
        TempDir dir;
        std::vector<std::string> outputs;
        const auto spans = runSplit(album, {"--cue", album.sheetPath().string()}, dir, &outputs);
        ASSERT_EQ(spans.size(), kTracks);
        expectWhole(spans, framesOf(album));
        const std::vector<double> starts = sheetStarts(album.sheetPath());
        ASSERT_EQ(starts.size(), kTracks);
        for (std::size_t k = 0; k < kTracks; ++k) {
            EXPECT_EQ(outputs[k], dir.file(kSheetTracks[k].name).string());
            EXPECT_NEAR(spans[k].startSeconds(), starts[k], kFrameSeconds / 2 + 1e-9)
                << "track " << k + 1;
        }
        if (!haveMutagen()) {
            continue;  // scripts/setup installs python3-mutagen
        }
        const std::vector<std::string> tags = tagsOf(outputs);
        ASSERT_EQ(tags.size(), kTracks);
        for (std::size_t k = 0; k < kTracks; ++k) {
            EXPECT_EQ(tags[k], tagsOfTrack(k));
        }
    }
}

// The same sheet in Windows-1252 with CRLF line ends gives the very same files.
TEST(AlbumSplit, AWindows1252SheetReadsTheSame) {
    for (const AlbumFile& album : albumFiles()) {
        const std::filesystem::path cp1252 =
            album.sheetPath().replace_extension().string() + ".cp1252.cue";
        if (!std::filesystem::exists(cp1252)) {
            continue;
        }
        SCOPED_TRACE(cp1252);
        TempDir utf8Dir;
        TempDir cp1252Dir;
        const auto spans = runSplit(album, {"--cue", album.sheetPath().string()}, utf8Dir);
        ASSERT_EQ(runSplit(album, {"--cue", cp1252.string()}, cp1252Dir).size(), spans.size());
        const std::vector<std::string> names = listing(utf8Dir.path());
        ASSERT_EQ(listing(cp1252Dir.path()), names);
        for (const std::string& name : names) {
            EXPECT_EQ(readFile(cp1252Dir.file(name)), readFile(utf8Dir.file(name))) << name;
        }
        return;
    }
    FAIL() << "no album file has a Windows-1252 sheet";
}

TEST(AlbumSplit, SilencesAreCutInTheirMiddle) {
    for (const AlbumFile& album : albumFiles()) {
        SCOPED_TRACE(album.file);
        TempDir dir;
        const auto spans = runSplit(album, {"--silence"}, dir);
        ASSERT_EQ(spans.size(), kTracks);
        expectWhole(spans, framesOf(album));
        const std::vector<AlbumPart> gaps = gapsOf(album);
        for (std::size_t k = 0; k < gaps.size(); ++k) {
            EXPECT_NEAR(spans[k].endSeconds(), (gaps[k].start + gaps[k].end) / 2, 0.1)
                << gaps[k].kind << " " << k + 1;
        }
    }
}

// Each section keeps a margin of the silence after it and before it, the rest is left out.
TEST(AlbumSplit, TrimmedSilencesLeaveAMargin) {
    constexpr double kSlack = 0.1;  // the frames the passage's edge makes louder, and rounding
    for (const AlbumFile& album : albumFiles()) {
        SCOPED_TRACE(album.file);
        TempDir dir;
        const auto spans = runSplit(album, {"--silence", "--trim-silence"}, dir);
        ASSERT_EQ(spans.size(), kTracks);
        EXPECT_EQ(spans.front().first, 1);
        EXPECT_EQ(spans.back().last, framesOf(album));
        const std::vector<AlbumPart> gaps = gapsOf(album);
        for (std::size_t k = 0; k < gaps.size(); ++k) {
            SCOPED_TRACE(gaps[k].kind + " " + std::to_string(k + 1));
            EXPECT_NEAR(spans[k].endSeconds() - gaps[k].start, edit::kSilenceMargin, kSlack);
            EXPECT_NEAR(gaps[k].end - spans[k + 1].startSeconds(), edit::kSilenceMargin, kSlack);
        }
    }
}

TEST(AlbumSplit, GivenTimesAreCutAtTheNearestFrame) {
    const std::array<double, kTracks - 1> times = {4.1, 10.47, 16.05, 22.2};
    for (const AlbumFile& album : albumFiles()) {
        SCOPED_TRACE(album.file);
        TempDir dir;
        const auto spans = runSplit(album, {"--at", "4.1,0:10.47,16.05,0:00:22.2"}, dir);
        ASSERT_EQ(spans.size(), kTracks);
        expectWhole(spans, framesOf(album));
        for (std::size_t k = 0; k < times.size(); ++k) {
            EXPECT_NEAR(spans[k].endSeconds(), times[k], kFrameSeconds / 2 + 1e-9) << times[k];
        }
    }
}

}  // namespace
}  // namespace tarvolin::test
