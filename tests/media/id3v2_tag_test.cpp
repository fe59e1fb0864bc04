/*
 * Checks readId3v2 and renderId3v2 on tags cut from tagged fixture files. The tests read the texts
 * and pictures of version 2.3 and 2.4 tags, and refuse bytes that are no readable tag. They render
 * with Id3v2Changes that set, remove or fill texts and drop TLEN, while other frames and the
 * picture bytes are kept. Helpers cut the tag from a file by its header size, search for byte
 * runs, and extract the JPEG span for comparison. readBack feeds a rendered tag back into
 * readId3v2 and records a failure when either step returns nothing.
 */
#include "media/id3v2_tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/mp3_fixture.h"

namespace tarvolin::media {
namespace {

using test::Bytes;

// The tagged fixtures: made by mutagen (tests/data/make-fixtures).
const std::string kV23 = "mutagen_id3v23_cover_vbr.mp3";
const std::string kV24 = "mutagen_id3v24_utf8.mp3";

Bytes fixture(const std::string& name) {
    return test::readFile(std::filesystem::path(TARVOLIN_TEST_DATA) / name);
}

// The ID3v2 tag a file starts with, as its header's syncsafe size gives it.
Bytes tagOf(const std::string& name) {
    // Syncsafe size bytes carry 7 bits each. For example, 0, 0, 2, 1 gives 2 << 7 + 1 = 257 bytes
    // of frames, plus the 10-byte header, for 267. The file must start with a tag header of at
    // least 10 bytes.
    const Bytes file = fixture(name);
    const std::size_t size = 10 + (std::size_t{file[6]} << 21) + (std::size_t{file[7]} << 14) +
                             (std::size_t{file[8]} << 7) + file[9];
    return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)};
}

bool contains(const Bytes& bytes, const Bytes& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Lets frame ids and UTF-8 texts be searched for as they would lie on disk.
bool contains(const Bytes& bytes, std::string_view text) {
    return contains(bytes, Bytes(text.begin(), text.end()));
}

// The cover's bytes: from the JPEG start marker to its end marker.
Bytes jpegIn(const Bytes& bytes) {
    const Bytes soi = {0xFF, 0xD8, 0xFF};
    const Bytes eoi = {0xFF, 0xD9};
    // If no start marker is found, from and to are both end and the result is empty.
    const auto from = std::search(bytes.begin(), bytes.end(), soi.begin(), soi.end());
    const auto to = std::search(from, bytes.end(), eoi.begin(), eoi.end());
    // The span runs from the first start marker up to and including the first end marker after it;
    // with no end marker the result is empty.
    return to == bytes.end() ? Bytes{} : Bytes(from, to + 2);
}

Id3v2Info readBack(const std::optional<std::vector<std::uint8_t>>& rendered) {
    EXPECT_TRUE(rendered.has_value());
    // Readback is skipped when rendering returned nothing, so the expectations above report the
    // failure and a default Id3v2Info comes back.
    const auto info = rendered ? readId3v2(*rendered) : std::nullopt;
    EXPECT_TRUE(info.has_value());
    return info.value_or(Id3v2Info{});
}

TEST(Id3v2Tag, ReadsWhatATaggerWroteInVersion23) {
    const auto info = readId3v2(tagOf(kV23));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 3);
    // The reported size covers the whole tag, header included.
    EXPECT_EQ(info->size, static_cast<std::int64_t>(tagOf(kV23).size()));
    EXPECT_EQ(info->title, "Cover Tune");
    EXPECT_EQ(info->artist, "Tarvolin Fixtures");
    EXPECT_EQ(info->album, "Test Album");
    EXPECT_EQ(info->year, "2024");
    EXPECT_EQ(info->track, "3/12");
    EXPECT_EQ(info->genre, "Jazz");
    EXPECT_EQ(info->comment, "made by make-fixtures");
    ASSERT_EQ(info->pictures.size(), 1u);
    EXPECT_EQ(info->pictures[0].type, "Front Cover");
    EXPECT_EQ(info->pictures[0].mimeType, "image/jpeg");
    EXPECT_EQ(info->pictures[0].size, static_cast<std::int64_t>(jpegIn(tagOf(kV23)).size()));
}

TEST(Id3v2Tag, ReadsUtf8TextsOfVersion24) {
    const auto info = readId3v2(tagOf(kV24));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 4);
    EXPECT_EQ(info->title, "Ünïcødé 日本");
    EXPECT_EQ(info->artist, "Ærtist ✓");
    EXPECT_EQ(info->comment, "κόσμε");
    EXPECT_TRUE(info->pictures.empty());
}

// Each case must be refused by both readId3v2 and renderId3v2.
TEST(Id3v2Tag, RefusesWhatIsNoTagItCanRead) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a header cut short", Bytes{'I', 'D', '3', 3, 0}},
        {"another marker", test::id3v2Raw(0, 0, 1, 0, "TAG")},
        {"version 2.5",
         [] {
             Bytes b = test::id3v2(20);
             // Byte 3 of an ID3v2 header is the major version.
             b[3] = 5;
             return b;
         }()},
        {"size bytes that are not syncsafe", test::id3v2Raw(0, 0, 0x81, 0x80)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(readId3v2(c.bytes)) << c.what;
        EXPECT_FALSE(renderId3v2(c.bytes, {})) << c.what;
    }
}

TEST(Id3v2Tag, KeepsVersionFramesAndPictureBytesAndDropsTheLength) {
    for (const std::string& name : {kV23, kV24}) {
        const Bytes tag = tagOf(name);
        // dropLength removes TLEN and nothing else: version, texts and the picture bytes must
        // survive unchanged.
        const auto rendered = renderId3v2(tag, {.dropLength = true});
        const Id3v2Info before = *readId3v2(tag);
        const Id3v2Info after = readBack(rendered);
        EXPECT_EQ(after.version, before.version) << name;
        EXPECT_EQ(after.title, before.title) << name;
        EXPECT_EQ(after.track, before.track) << name;
        EXPECT_EQ(after.comment, before.comment) << name;
        EXPECT_EQ(jpegIn(*rendered), jpegIn(tag)) << name;
        EXPECT_TRUE(contains(tag, "TLEN")) << name;
        EXPECT_FALSE(contains(*rendered, "TLEN")) << name;
    }
    // The frames no field shows: lyrics, replay gain, private data.
    const auto rendered = renderId3v2(tagOf(kV24), {});
    for (const char* id : {"USLT", "TXXX", "PRIV", "REPLAYGAIN_TRACK_GAIN", "tarvolin.test"}) {
        EXPECT_TRUE(contains(*rendered, id)) << id;
    }
}

TEST(Id3v2Tag, TextsSetAreWrittenInUtf8AsVersion24) {
    // Setting texts on a version 2.3 tag rewrites it as version 2.4 in UTF-8; the raw-byte search
    // shows the encoding on disk.
    const auto rendered = renderId3v2(
        tagOf(kV23), {.title = "Ünïcødé 日本", .artist = "", .year = "1999", .genre = "Blues"});
    const Id3v2Info info = readBack(rendered);
    EXPECT_EQ(info.version, 4);
    EXPECT_EQ(info.title, "Ünïcødé 日本");
    EXPECT_TRUE(contains(*rendered, "Ünïcødé 日本"));  // UTF-8 on disk
    EXPECT_EQ(info.artist, "");                        // an empty text removes the frame
    EXPECT_FALSE(contains(*rendered, "TPE1"));
    EXPECT_EQ(info.year, "1999");
    EXPECT_EQ(info.genre, "Blues");
    EXPECT_EQ(info.album, "Test Album");  // not set: kept
    EXPECT_EQ(jpegIn(*rendered), jpegIn(tagOf(kV23)));
}

TEST(Id3v2Tag, CommentReplacesTheFirstOne) {
    const Id3v2Info info = readBack(renderId3v2(tagOf(kV24), {.comment = "neu ✓"}));
    EXPECT_EQ(info.comment, "neu ✓");
    // With no tag to start from, the comment creates a new one.
    const Id3v2Info added = readBack(renderId3v2({}, {.comment = "first"}));
    EXPECT_EQ(added.comment, "first");
}

TEST(Id3v2Tag, TrackIfNoneOnlyFillsAMissingTrack) {
    const struct {
        std::string file;
        Id3v2Changes changes;
        std::string track;
    } cases[] = {
        {kV23, {.trackIfNone = "2/5"}, "3/12"},
        {kV24, {.trackIfNone = "2/5"}, "2/5"},
        {kV23, {.track = "7", .trackIfNone = "2/5"}, "7"},
        {kV24, {.track = "7/9", .trackIfNone = "2/5"}, "7/9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readBack(renderId3v2(tagOf(c.file), c.changes)).track, c.track) << c.file;
    }
}

TEST(Id3v2Tag, ANewTagHoldsTheTextsSet) {
    const Id3v2Info info = readBack(renderId3v2({}, {.title = "Neu", .track = "1/2"}));
    EXPECT_EQ(info.version, 4);
    EXPECT_EQ(info.title, "Neu");
    EXPECT_EQ(info.track, "1/2");
}

// An empty input is not a tag to read. Rendering it, or a header with no frames, gives empty bytes
// rather than a bare header.
TEST(Id3v2Tag, ATagOfNoFramesRendersAsNothing) {
    EXPECT_FALSE(readId3v2({}));
    for (const Bytes& tag : {Bytes{}, test::id3v2(100)}) {
        const auto rendered = renderId3v2(tag, {.dropLength = true});
        ASSERT_TRUE(rendered);
        EXPECT_TRUE(rendered->empty());
    }
}

// Cut anywhere or with any byte changed, a tag is read, rendered or refused, never more.
TEST(Id3v2Tag, DamagedTagsAreReadOrRefused) {
    const Bytes tag = tagOf(kV23);
    // Cuts at every seventh length, the whole tag included. No result is checked: the calls only
    // have to return.
    for (std::size_t n = 0; n <= tag.size(); n += 7) {
        const Bytes cut(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(n));
        readId3v2(cut);
        renderId3v2(cut, {.title = "x", .dropLength = true});
    }
    for (std::size_t i = 0; i < 200 && i < tag.size(); ++i) {
        Bytes changed = tag;
        // Flips bits in each of the first 200 bytes in turn, one byte per run.
        changed[i] ^= 0xA5;
        readId3v2(changed);
        renderId3v2(changed, {.trackIfNone = "1/2"});
    }
}

}  // namespace
}  // namespace tarvolin::media
