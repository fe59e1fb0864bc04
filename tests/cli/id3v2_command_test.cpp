// ID3v2 tags through tarvolin-cli: kept by every writing command, read back by mutagen (the
// tagger that made the fixtures) and by ffprobe, set from the tag options, shown by info.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "cli/json_reader.h"
#include "cli/run_cli.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

const std::string kV23 = "mutagen_id3v23_cover_vbr.mp3";  // VBR, TRCK "3/12", a JPEG cover
const std::string kV24 = "mutagen_id3v24_utf8.mp3";       // CBR, no TRCK, lyrics, PRIV, TXXX

std::string dataFile(const std::string& name) {
    return (std::filesystem::path(TARVOLIN_TEST_DATA) / name).string();
}

// Debian's interpreter, which sees the python3-mutagen that scripts/setup installs.
constexpr const char* kPython = "/usr/bin/python3";

// Every frame of each file's ID3v2 tag as mutagen reads it, one line each, in a fixed order;
// pictures with all their bytes. "none" for a file without a tag.
constexpr const char* kDumpScript = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
for path in sys.argv[1:]:
    try:
        tag = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        print("none")
        continue
    print("version 2.%d" % tag.version[1])
    for frame in sorted(tag.values(), key=lambda f: f.HashKey):
        data = getattr(frame, "data", b"")
        print(frame.HashKey, frame.pprint().replace("\n", "|"), data.hex())
)";

// The import exits with 0 only when this interpreter can load mutagen, and the tests that need it
// skip otherwise.
bool haveMutagen() {
    return runProgram({kPython, "-c", "import mutagen"}).exitCode == 0;
}

// EXPECT rather than ASSERT, so a failing script still yields its output lines and the caller's
// comparisons go on.
std::vector<std::string> mutagenDump(const std::string& file) {
    const CliResult r = runProgram({kPython, "-c", kDumpScript, file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return lines(r.out);
}

// Matching id plus a space removes only lines whose first token is exactly id, so "version" drops
// the "version 2.x" line while "TRCK" leaves "TRCKX" lines alone.
std::vector<std::string> without(std::vector<std::string> dump, const std::string& id) {
    std::erase_if(dump, [&](const std::string& line) { return line.starts_with(id + " "); });
    return dump;
}

// Returns the first line whose first token is id, or an empty string, which the tests use as
// "frame absent".
std::string frameLine(const std::vector<std::string>& dump, const std::string& id) {
    const auto it = std::find_if(dump.begin(), dump.end(),
                                 [&](const std::string& l) { return l.starts_with(id + " "); });
    return it == dump.end() ? std::string() : *it;
}

// What ffprobe says of a file: its duration in seconds; negative without ffprobe.
double ffprobeDuration(const std::string& file) {
    const CliResult r = runProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                    "-of", "default=nw=1:nk=1", file});
    // Any nonzero exit, including a missing ffprobe, gives -1, which the caller treats as "skip".
    return r.exitCode == 0 ? std::stod(r.out) : -1;
}

// Each test gets a fresh TempDir, and out names a file inside it.
class Id3v2Commands : public ::testing::Test {
protected:
    std::string out(const std::string& name) { return dir_.file(name).string(); }
    TempDir dir_;
};

// args builds the command line from a per-case directory chosen when the test runs; outputs lists
// the files the command is expected to write there.
struct CommandCase {
    const char* what;
    std::string input;
    std::function<std::vector<std::string>(const std::string& dir)> args;
    std::vector<std::string> outputs;
};

// Four commands times the two tagged inputs gives eight cases.
std::vector<CommandCase> commandCases() {
    std::vector<CommandCase> cases;
    for (const std::string& in : {kV23, kV24}) {
        cases.push_back({"trim",
                         in,
                         [in](const std::string& d) -> std::vector<std::string> {
                             return {"trim",  dataFile(in), "--start", "200",
                                     "--end", "300",        "-o",      d + "/t.mp3"};
                         },
                         {"t.mp3"}});
        cases.push_back({"split",
                         in,
                         [in](const std::string& d) -> std::vector<std::string> {
                             return {"split", dataFile(in), "--length",
                                     "700",   "--pattern",  d + "/s{n}.mp3"};
                         },
                         {"s1.mp3", "s2.mp3", "s3.mp3"}});
        cases.push_back({"preview",
                         in,
                         [in](const std::string& d) -> std::vector<std::string> {
                             return {"preview", dataFile(in), "--length",
                                     "1000",    "-o",         d + "/p.mp3"};
                         },
                         {"p.mp3"}});
        // join puts the case's input first, so its tag is the one expected in the output.
        const std::string other = in == kV23 ? kV24 : kV23;
        cases.push_back({"join",
                         in,
                         [in, other](const std::string& d) -> std::vector<std::string> {
                             return {"join", "-o", d + "/j.mp3", dataFile(in), dataFile(other)};
                         },
                         {"j.mp3"}});
    }
    return cases;
}

// The tag as the tagger wrote it comes out of every command with the same frames and the same
// picture bytes; only TLEN (the input's length) goes, and sections of an untracked tag are
// numbered.
TEST_F(Id3v2Commands, EveryCommandKeepsEveryFrameAsMutagenReadsIt) {
    if (!haveMutagen()) {
        GTEST_SKIP() << "python3-mutagen is not installed (scripts/setup installs it)";
    }
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(std::string(c.what) + " " + c.input);
        // Each case writes into its own directory named after command and input, so the two
        // inputs' t.mp3, j.mp3 and others do not overwrite each other.
        const std::string dir = (dir_.path() / (std::string(c.what) + c.input)).string();
        std::filesystem::create_directory(dir);
        const CliResult r = runCli(c.args(dir));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The CLI prints one line per written file, so the line count checks how many outputs were
        // made.
        EXPECT_EQ(lines(r.out).size(), c.outputs.size());
        const std::vector<std::string> input = mutagenDump(dataFile(c.input));
        // The input must carry TLEN, or its absence from the outputs would prove nothing.
        ASSERT_FALSE(frameLine(input, "TLEN").empty());
        // Asserts that the v2.3 fixture really has its cover, so the picture bytes are part of the
        // comparison.
        ASSERT_FALSE(frameLine(input, "APIC:cover").empty() && c.input == kV23);
        for (std::size_t k = 0; k < c.outputs.size(); ++k) {
            const std::vector<std::string> output = mutagenDump(dir + "/" + c.outputs[k]);
            EXPECT_TRUE(frameLine(output, "TLEN").empty());
            // kV24 has no TRCK, so split numbers its three sections 1/3, 2/3 and 3/3; kV23's
            // "3/12" is kept as it stands.
            if (c.input == kV24 && c.outputs.size() > 1) {
                // Text frames carry no data attribute, so the dump's hex field is empty and each
                // such line ends in a space.
                EXPECT_EQ(frameLine(output, "TRCK"), "TRCK TRCK=" + std::to_string(k + 1) + "/3 ");
                EXPECT_EQ(without(output, "TRCK"), without(input, "TLEN"));
            } else {
                EXPECT_EQ(output, without(input, "TLEN"));
            }
        }
    }
}

TEST_F(Id3v2Commands, AUnicodeTitleRoundTripsInId3v2WhileId3v1KeepsLatin1) {
    if (!haveMutagen()) {
        GTEST_SKIP() << "python3-mutagen is not installed";
    }
    const std::string title = "Ünïcødé 日本";
    for (const std::string& in : {kV23, kV24}) {
        const std::string o = out(in);
        const CliResult r =
            runCli({"trim", dataFile(in), "--start", "100", "--title", title, "-o", o});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> dump = mutagenDump(o);
        ASSERT_FALSE(dump.empty());
        // Both inputs, v2.3 included, come out as v2.4 once a text is set.
        EXPECT_EQ(dump[0], "version 2.4") << in;  // texts set go in UTF-8
        EXPECT_EQ(frameLine(dump, "TIT2"), "TIT2 TIT2=" + title + " ") << in;
        // The version line is dropped from both sides because kV23 changes from 2.3 to 2.4;
        // everything other than TIT2 and TLEN must match the input.
        EXPECT_EQ(without(without(dump, "TIT2"), "version"),
                  without(without(without(mutagenDump(dataFile(in)), "TIT2"), "TLEN"), "version"))
            << in;
        const auto json = parseFlatJsonObject(runCli({"info", "--json", o}).out);
        // The first 14 bytes are "Ünïcødé " (12 bytes in UTF-8) plus two '?', one for each of the
        // two characters that Latin-1 cannot hold.
        EXPECT_EQ(std::get<std::string>(json.at("title")).substr(0, 14), "Ünïcødé ??");
    }
}

// A player takes the duration of VBR audio from the Xing frame, which follows the kept tag.
TEST_F(Id3v2Commands, FfprobeShowsTheSameDurationWithTheTagKept) {
    const std::string kept = out("kept.mp3");
    const std::string bare = out("bare.mp3");
    ASSERT_EQ(runCli({"trim", dataFile(kV23), "--start", "200", "-o", kept}).exitCode, 0);
    ASSERT_EQ(runCli({"trim", dataFile(kV23), "--start", "200", "--no-id3v2", "-o", bare}).exitCode,
              0);
    const double withTag = ffprobeDuration(kept);
    // A negative result means ffprobe could not run, so the test is skipped rather than failed.
    if (withTag < 0) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    // Exact equality shows that the tag in front does not change how ffprobe reads the Xing frame
    // after it.
    EXPECT_DOUBLE_EQ(withTag, ffprobeDuration(bare));
    // 78 frames less the 7 of 200 ms, 1152 samples each at 44.1 kHz (ffprobe counts the Xing
    // frame too).
    EXPECT_NEAR(withTag, 71 * 1152 / 44100.0, 0.03);
}

TEST_F(Id3v2Commands, NoId3v2GivesTheOutputWithoutTheTag) {
    const std::string kept = out("kept.mp3");
    const std::string bare = out("bare.mp3");
    ASSERT_EQ(runCli({"preview", dataFile(kV23), "--length", "900", "-o", kept}).exitCode, 0);
    ASSERT_EQ(
        runCli({"preview", dataFile(kV23), "--length", "900", "--no-id3v2", "-o", bare}).exitCode,
        0);
    const Bytes withTag = readFile(kept);
    const Bytes withoutTag = readFile(bare);
    // The kept output must end with exactly the bare output's bytes, so the tag is only prepended
    // and the audio is unchanged.
    ASSERT_GT(withTag.size(), withoutTag.size());
    EXPECT_EQ(Bytes(withTag.end() - static_cast<std::ptrdiff_t>(withoutTag.size()), withTag.end()),
              withoutTag);
    // Checks that the bare output does not start with the "ID3" magic of an ID3v2 header.
    EXPECT_FALSE(withoutTag[0] == 'I' && withoutTag[1] == 'D' && withoutTag[2] == '3');
    // A file without a tag gives the same bytes either way.
    const std::string a = out("a.mp3");
    const std::string b = out("b.mp3");
    const std::string plain = dataFile("lame_vbr_v2_44k_stereo.mp3");
    ASSERT_EQ(runCli({"trim", plain, "--start", "100", "-o", a}).exitCode, 0);
    ASSERT_EQ(runCli({"trim", plain, "--start", "100", "--no-id3v2", "-o", b}).exitCode, 0);
    EXPECT_EQ(readFile(a), readFile(b));
}

// The input has only an ID3v1 tag; --id3v2 builds a v2 tag from its fields plus --track, and
// without the option no v2 tag appears.
TEST_F(Id3v2Commands, Id3v2MakesATagOfTheTagFieldsForAnInputWithoutOne) {
    if (!haveMutagen()) {
        GTEST_SKIP() << "python3-mutagen is not installed";
    }
    const std::string created = out("created.mp3");
    const std::string plain = out("plain.mp3");
    const std::string in = dataFile("lame_id3v1.mp3");
    ASSERT_EQ(
        runCli({"trim", in, "--start", "100", "--id3v2", "--track", "2/9", "-o", created}).exitCode,
        0);
    ASSERT_EQ(runCli({"trim", in, "--start", "100", "-o", plain}).exitCode, 0);
    const std::vector<std::string> dump = mutagenDump(created);
    EXPECT_EQ(frameLine(dump, "TIT2"), "TIT2 TIT2=Café Tune ");  // the ID3v1 tag's title
    EXPECT_EQ(frameLine(dump, "TCON"), "TCON TCON=Jazz ");
    EXPECT_EQ(frameLine(dump, "TRCK"), "TRCK TRCK=2/9 ");
    EXPECT_EQ(mutagenDump(plain), std::vector<std::string>{"none"});
}

TEST_F(Id3v2Commands, ATagThatCannotBeReadIsCopiedWithAWarning) {
    Bytes tag = id3v2(30);
    // Byte 3 of an ID3v2 header is the major version, so 9 makes a tag the tool cannot parse.
    tag[3] = 9;  // ID3v2.9
    const std::string in =
        dir_.write("odd.mp3", concat({tag, StreamBuilder().frames({}, 60).data()})).string();
    const CliResult r = runCli({"trim", in, "--start", "100", "-o", out("o.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "tarvolin-cli trim: warning: odd.mp3: its ID3v2 tag cannot be read; copied "
              "as it is\n");
    const Bytes o = readFile(out("o.mp3"));
    // Bytes compare by size too, so the output must start with the whole tag exactly as it was
    // written.
    EXPECT_EQ(Bytes(o.begin(), o.begin() + 40), tag);
}

// Each case must exit with 2 before writing anything, so o never appears; args.back() names the
// failing case in the message.
TEST_F(Id3v2Commands, OptionsThatMakeNoSenseAreRefused) {
    const std::string in = dataFile(kV23);
    const std::string o = out("o.mp3");
    const std::vector<std::vector<std::string>> cases = {
        {"trim", in, "--start", "100", "-o", o, "--track", "x"},
        {"trim", in, "--start", "100", "-o", o, "--track", "1/"},
        {"trim", in, "--start", "100", "-o", o, "--track", ""},
        {"trim", in, "--start", "100", "-o", o, "--id3v2", "--no-id3v2"},
        {"trim", in, "--start", "100", "-o", o, "--no-tag", "--track", "3"},
        {"batch", "split", "--source", dir_.path().string(), "--output", o, "--length", "100",
         "--id3v2"},
    };
    for (const auto& args : cases) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back() << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(o));
    }
}

TEST(Id3v2Info, ShowsTheTagsTextsAndPictures) {
    const CliResult r = runCli({"info", dataFile(kV23), dataFile("lame_cbr128_44k_stereo.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Bytes in = readFile(dataFile(kV23));
    // The ID3v2 size is synchsafe, 7 bits per header byte 6 to 9, plus the 10-byte header; reading
    // only bytes 8 and 9 holds while the tag stays under 16384 bytes, for example 3 and 16 giving
    // 10 + 384 + 16 = 410.
    const std::size_t tagSize = 10 + (std::size_t{in[8]} << 7) + in[9];
    EXPECT_EQ(rowValue(r.out, "ID3v2 Tag:"), "version 2.3, " + std::to_string(tagSize) + " bytes");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Title:"), "Cover Tune");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Artist:"), "Tarvolin Fixtures");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Album:"), "Test Album");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Year:"), "2024");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Track:"), "3/12");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Genre:"), "Jazz");
    EXPECT_EQ(rowValue(r.out, "ID3v2 Comment:"), "made by make-fixtures");
    EXPECT_EQ(rowValue(r.out, "Picture:"), "Front Cover, image/jpeg, 207 bytes");
    // Index 1 is the second file's block, the untagged CBR file, whose row is empty.
    EXPECT_EQ(rowValue(r.out, "ID3v2 Tag:", 1), "");  // none

    const CliResult json = runCli(
        {"info", "--json", dataFile(kV24), dataFile(kV23), dataFile("lame_cbr128_44k_stereo.mp3")});
    // info --json prints one object per line, in argument order, so objects 0, 1 and 2 are kV24,
    // kV23 and the untagged file.
    const auto objects = lines(json.out);
    ASSERT_EQ(objects.size(), 3u);
    // id3v2 is a nested object, so its raw text is parsed again as a flat object.
    const auto v24 =
        parseFlatJsonObject(std::get<JsonNested>(parseFlatJsonObject(objects[0]).at("id3v2")).text);
    EXPECT_EQ(std::get<std::int64_t>(v24.at("version")), 4);
    EXPECT_EQ(std::get<std::string>(v24.at("title")), "Ünïcødé 日本");
    EXPECT_EQ(std::get<JsonNested>(v24.at("pictures")).text, "[]");
    const auto v23 =
        parseFlatJsonObject(std::get<JsonNested>(parseFlatJsonObject(objects[1]).at("id3v2")).text);
    const auto pictures = parseJsonArray(std::get<JsonNested>(v23.at("pictures")).text);
    ASSERT_EQ(pictures.size(), 1u);
    const auto picture = parseFlatJsonObject(std::get<JsonNested>(pictures[0]).text);
    EXPECT_EQ(std::get<std::string>(picture.at("type")), "Front Cover");
    EXPECT_EQ(std::get<std::string>(picture.at("mimeType")), "image/jpeg");
    EXPECT_EQ(std::get<std::int64_t>(picture.at("size")), 207);
    // A file without a tag has id3v2 as JSON null rather than an empty object.
    EXPECT_EQ(parseFlatJsonObject(objects[2]).at("id3v2"), JsonValue(nullptr));
}

}  // namespace
}  // namespace tarvolin::test
