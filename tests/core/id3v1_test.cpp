/*
 * Tests the 128-byte ID3v1 tag: "TAG", then a 30-byte title, artist and album, a 4-byte year, a
 * 30-byte comment and one genre byte. Text is UTF-8 in Id3v1Fields and Latin-1 in the tag, so the
 * tests also pin down the conversion both ways, including what becomes '?'. genreItem counts from
 * 1 with 0 for none, and buildId3v1Tag maps it to a byte. parseId3v1Tag reverses that, and
 * writeId3v1Tag appends a built tag to a file.
 */
#include "core/id3v1.h"

#include <gtest/gtest.h>

#include <string>

#include "core/progress.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::Bytes;
using test::TempDir;

// Copies len bytes from offset at, so fixed-width fields compare with their blanks kept.
std::string field(const std::array<std::uint8_t, kId3v1Size>& tag, std::size_t at,
                  std::size_t len) {
    return std::string(tag.begin() + static_cast<std::ptrdiff_t>(at),
                       tag.begin() + static_cast<std::ptrdiff_t>(at + len));
}

TEST(GenreNames, KeepTheirOrderAndSpelling) {
    // Indexes 0 to 147 are exactly the genre bytes a tag can name, with the spellings checked
    // letter for letter.
    EXPECT_EQ(genreNames.size(), 148u);
    EXPECT_EQ(genreNames[0], "Blues");
    EXPECT_EQ(genreNames[17], "Rock");
    EXPECT_EQ(genreNames[67], "Phychedelic");
    EXPECT_EQ(genreNames[131], "indie");
    EXPECT_EQ(genreNames[140], "Comteporary Christian");
    EXPECT_EQ(genreNames[147], "Synth Pop");
    for (const auto name : genreNames) {
        EXPECT_FALSE(name.empty());
    }
}

TEST(PadRight, PadsWithBlanksOrCuts) {
    // The year field uses width 4, so "99" is stored as "99" followed by two blanks.
    EXPECT_EQ(padRight("", 4), "    ");
    EXPECT_EQ(padRight("99", 4), "99  ");
    EXPECT_EQ(padRight("1999", 4), "1999");
    EXPECT_EQ(padRight("19999", 4), "1999");
}

TEST(Latin1, ConvertsBothWays) {
    // Latin-1 bytes 80 to FF take two bytes in UTF-8, such as é as C3 A9 against E9. Characters
    // above U+00FF, cut-short sequences and stray continuation bytes each become one '?'.
    const std::pair<std::string, std::string> roundTrips[] = {
        {"plain", "plain"},
        {"Caf\xC3\xA9", "Caf\xE9"},
        {"\xC3\xBF\xC2\xA0", "\xFF\xA0"},
    };
    for (const auto& [utf8, latin1] : roundTrips) {
        EXPECT_EQ(utf8ToLatin1(utf8), latin1);
        EXPECT_EQ(latin1ToUtf8(latin1), utf8);
    }
    EXPECT_EQ(utf8ToLatin1("5 \xE2\x82\xAC"), "5 ?");    // euro sign
    EXPECT_EQ(utf8ToLatin1("\xF0\x9F\x8E\xB5!"), "?!");  // one code point, one '?'
    EXPECT_EQ(utf8ToLatin1("a\xC3"), "a?");              // cut short
    EXPECT_EQ(utf8ToLatin1("\x80x\xC3(y"), "?x?(y");     // stray and broken bytes
}

struct BuildCase {
    const char* name;
    Id3v1Fields fields;
    std::string title, artist, album, year, comment;
    std::uint8_t genre;
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildTag : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildTag, LaysOutTheFields) {
    const auto& c = GetParam();
    // Offsets follow the 128-byte layout: TAG at 0, title at 3, artist at 33, album at 63, year at
    // 93, comment at 97 and genre at 127.
    const auto tag = buildId3v1Tag(c.fields);
    EXPECT_EQ(field(tag, 0, 3), "TAG");
    EXPECT_EQ(field(tag, 3, 30), c.title);
    EXPECT_EQ(field(tag, 33, 30), c.artist);
    EXPECT_EQ(field(tag, 63, 30), c.album);
    EXPECT_EQ(field(tag, 93, 4), c.year);
    EXPECT_EQ(field(tag, 97, 30), c.comment);
    EXPECT_EQ(tag[127], c.genre);
}

// A field with nothing set is all blanks, not NULs.
const std::string k30(30, ' ');

// Item 1 writes byte 0, item 148 writes byte 147, and no genre writes 255. In the Latin-1 case é
// becomes E9 and the euro sign '?', six bytes before the blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildTag,
    testing::Values(
        BuildCase{"GenreAlone", {.genreItem = 1}, k30, k30, k30, "    ", k30, 0},
        BuildCase{"NoGenreIs255", {.title = "T"}, "T" + k30.substr(1), k30, k30, "    ", k30, 255},
        BuildCase{"LastGenre", {.genreItem = 148}, k30, k30, k30, "    ", k30, 147},
        BuildCase{"TwoDigitYear", {.year = "99"}, k30, k30, k30, "99  ", k30, 255},
        BuildCase{"FourDigitYear", {.year = "2024"}, k30, k30, k30, "2024", k30, 255},
        BuildCase{"LongTextsAreCut",
                  {.title = std::string(40, 'x'), .comment = std::string(31, 'c')},
                  std::string(30, 'x'),
                  k30,
                  k30,
                  "    ",
                  std::string(30, 'c'),
                  255},
        BuildCase{"SongIsPaddedWithBlanks",
                  {.title = "Song"},
                  "Song" + k30.substr(4),
                  k30,
                  k30,
                  "    ",
                  k30,
                  255},
        BuildCase{"Latin1Letters",
                  {.artist = "Caf\xC3\xA9 \xE2\x82\xAC"},
                  k30,
                  "Caf\xE9 ?" + k30.substr(6),
                  k30,
                  "    ",
                  k30,
                  255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseTag, TrimsBlanksButKeepsNuls) {
    // Genre byte 148 is past the name list, so it reads back as item 0, and Latin-1 E9 comes back
    // as UTF-8.
    const Bytes tag = test::id3v1({.title = std::string("Song") + std::string(26, '\0'),
                                   .artist = "  Two  ",
                                   .year = "99",
                                   .comment = "Caf\xE9",
                                   .genre = 148});
    Id3v1Fields f;
    ASSERT_TRUE(parseId3v1Tag(tag.data(), f));
    // Only trailing blanks are trimmed: NULs stay, and so do leading blanks.
    EXPECT_EQ(f.title, std::string("Song") + std::string(26, '\0'));
    EXPECT_EQ(f.artist, "  Two");
    EXPECT_EQ(f.album, "");
    EXPECT_EQ(f.year, "99");
    EXPECT_EQ(f.comment, "Caf\xC3\xA9");
    EXPECT_EQ(f.genreItem, 0);
    Bytes notATag = tag;
    // Without the TAG marker the parse fails.
    notATag[0] = 'X';
    EXPECT_FALSE(parseId3v1Tag(notATag.data(), f));
}

TEST(ParseTag, ReadsBackWhatWasBuilt) {
    // î fits in one Latin-1 byte, so the title survives the round trip.
    const Id3v1Fields in{.title = "T\xC3\xAEtle",
                         .artist = "Artist",
                         .album = "Album",
                         .year = "2001",
                         .comment = "Comment",
                         .genreItem = 18};
    const auto tag = buildId3v1Tag(in);
    Id3v1Fields out;
    ASSERT_TRUE(parseId3v1Tag(tag.data(), out));
    EXPECT_EQ(out.title, in.title);
    EXPECT_EQ(out.artist, in.artist);
    EXPECT_EQ(out.album, in.album);
    EXPECT_EQ(out.year, in.year);
    EXPECT_EQ(out.comment, in.comment);
    EXPECT_EQ(out.genreItem, 18);
}

TEST(WriteTag, AppendsRightAfterTheLastByte) {
    TempDir dir;
    const Bytes audio = test::cbrStream(3).bytes;
    const auto path = dir.write("out.mp3", audio);
    // The tag follows the existing 3 × 417 bytes directly, with the audio unchanged.
    EXPECT_TRUE(writeId3v1Tag(path, {.genreItem = 1}));
    const Bytes written = test::readFile(path);
    ASSERT_EQ(written.size(), audio.size() + 128);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), written.begin()));
    const auto tag = buildId3v1Tag({.genreItem = 1});
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(),
                           written.begin() + static_cast<std::ptrdiff_t>(audio.size())));
}

TEST(WriteTag, EmptyPanelLeavesTheFileAlone) {
    TempDir dir;
    const auto path = dir.write("out.mp3", test::cbrStream(3).bytes);
    // Fields with nothing set write nothing, and the call returns false.
    EXPECT_FALSE(writeId3v1Tag(path, {}));
    EXPECT_EQ(std::filesystem::file_size(path), 3u * 417);
}

TEST(WriteTag, MissingFileIsAnErrorNamingIt) {
    TempDir dir;
    try {
        // A missing file makes the call throw an IoError whose message holds the file name, and no
        // file is created.
        writeId3v1Tag(dir.file("gone.mp3"), {.title = "x"});
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("gone.mp3"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone.mp3")));
}

}  // namespace
}  // namespace tarvolin::core
