/*
 * Tests scanMp3File, which finds the audio region of an MPEG audio file and fills an
 * Mp3FileRecord, against byte streams built with StreamBuilder and written to a temporary
 * directory. Each parameterised suite pairs a builder lambda with the record fields it must
 * produce. Those fields are the region bounds (1-based, inclusive), the leading and trailing data,
 * the bit-rate text and the frame count. The count comes from a Xing or VBRI header when the audio
 * could hold it, and otherwise is the region's length divided by one unpadded frame. Other tests
 * cover refusals, which must reset a record that was already filled, the header fields of the
 * first frame, ID3v1 text, files past 4 GiB and how little of a long empty tail is read.
 */
#include "core/mp3_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::Bytes;
using test::FrameSpec;
using test::StreamBuilder;
using test::TempDir;

// Bytes of a 128 kbit/s 44.1 kHz MPEG-1 Layer III frame without padding, not rounded.
constexpr double kL0 = 128000.0 * 144 / 44100;
// kFrame is kL0 truncated: 128000 × 144 / 44100 ≈ 417.96, so an unpadded frame takes 417 bytes.
// lastFrameEnd and the planted header in GenreByteNeverPullsTheTagIntoTheAudio rely on this
// length.
constexpr std::int64_t kFrame = 417;

// The expected count when no header count is believed is the region's byte length over l0, rounded
// to nearest. For example, ten 417-byte frames give 4170 / 417.96 ≈ 9.98, which rounds to 10,
// where truncating would give 9.
std::int64_t estimate(std::int64_t audioStart, std::int64_t audioEnd, double l0 = kL0) {
    return static_cast<std::int64_t>(
        std::nearbyint(static_cast<double>(audioEnd - audioStart) / l0));
}

// Positions are 1-based and ends are inclusive, so a region that starts at byte 1 of a 4170-byte
// file ends at 4170.
struct Expected {
    std::int64_t audioStart;
    std::int64_t audioEnd;
    std::int64_t leadingDataStart;
    std::int64_t trailingDataEnd;
    std::string bitRateText;
    std::int64_t frameCount;
};

struct ScanCase {
    const char* name;
    // build fills the builder and returns the expectations before the file is written, so it can
    // read framePositions and size from the finished stream.
    std::function<Expected(StreamBuilder&)> build;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// Constant-bit-rate audio from the first recorded frame to audioEnd.
Expected cbr(const StreamBuilder& b, std::int64_t audioEnd, std::int64_t trailingDataEnd,
             double l0 = kL0) {
    // The first recorded frame is both audioStart and leadingDataStart, so leadingDataEnd, which
    // is audioStart - 1, falls before it and the leading data is empty.
    const std::int64_t start = b.framePositions().front();
    return {start, audioEnd, start, trailingDataEnd, "128", estimate(start, audioEnd, l0)};
}

std::int64_t lastFrameEnd(const StreamBuilder& b, int length = kFrame) {
    // This is the inclusive last byte of the final recorded frame: a 417-byte frame at position p
    // ends at p + 416.
    return b.framePositions().back() + length - 1;
}

const ScanCase kScanCases[] = {
    {"FramesFromTheFirstByte",
     [](StreamBuilder& b) {
         // The frames start at byte 1, so the region runs from 1 to the file's last byte.
         b.frames({}, 10);
         return cbr(b, b.size(), b.size());
     }},
    {"Id3v2SizeMovesTheStart",
     [](StreamBuilder& b) {
         // The 10-byte ID3v2 header and its 100-byte body fill bytes 1 to 110, so the first frame
         // sits at 111.
         b.id3v2(100).frames({}, 5);
         EXPECT_EQ(b.framePositions().front(), 111);
         return cbr(b, b.size(), b.size());
     }},
    {"Id3v2SizeBytesAreTakenWhole",
     [](StreamBuilder& b) {
         // The size bytes are combined in 7-bit steps without clearing bit 7, so 1 × 128 + 0x80
         // gives a 256-byte body, filled by the 256 zero bytes. The first frame therefore lands at
         // 10 + 256 + 1 = 267. A 128-byte reading would instead stop inside the zeros.
         b.bytes(test::id3v2Raw(0, 0, 1, 0x80)).junk(256, 0).frames({}, 5);
         EXPECT_EQ(b.framePositions().front(), 11 + 128 + 128);
         return cbr(b, b.size(), b.size());
     }},
    {"TagMarkerCountsAsId3v2",
     [](StreamBuilder& b) {
         // The tag opens with "TAG" in place of the ID3v2 marker and is still skipped by its size,
         // so its 20 body bytes are neither audio nor leading data.
         b.bytes(test::id3v2Raw(0, 0, 0, 20, "TAG")).junk(20).frames({}, 5);
         return cbr(b, b.size(), b.size());
     }},
    {"Mp3MarkerCountsAsId3v2",
     [](StreamBuilder& b) {
         // The body is all 0xFF bytes, which resemble sync bits. Skipping the tag by its size
         // keeps them out of both the audio and the leading data.
         b.bytes(test::id3v2Raw(0, 0, 0, 20, "MP3")).junk(20, 0xFF).frames({}, 5);
         return cbr(b, b.size(), b.size());
     }},
    {"TwoJunkBytesAfterId3v2AreLeadingData",
     [](StreamBuilder& b) {
         // The tag ends at byte 60, the two junk bytes sit at 61 and 62, and the frames begin at
         // 63.
         b.id3v2(50).junk(2).frames({}, 5);
         Expected e = cbr(b, b.size(), b.size());
         e.leadingDataStart = 61;
         return e;
     }},
    {"XingFrameIsSkippedAndGivesTheCount",
     [](StreamBuilder& b) {
         // More than the six frames there, but no more than the audio could hold.
         b.junk(7).xing({}, {.frameCount = 40}).framesCycling({}, {128, 320}, 6);
         const std::int64_t start = b.framePositions().front();
         // The count is the header's 40 rather than an estimate from the region's length, and the
         // bit-rate text reads VBR.
         return Expected{start, b.size(), start, b.size(), "VBR", 40};
     }},
    {"XingWithoutFrameCountFlagCountsZero",
     [](StreamBuilder& b) {
         // The header carries a count of 1234, but its flags lack the frame-count flag, so the
         // count is 0 while the file still reads as VBR.
         b.xing({}, {.flags = 14, .frameCount = 1234}).frames({}, 5);
         const std::int64_t start = b.framePositions().front();
         return Expected{start, b.size(), start, b.size(), "VBR", 0};
     }},
    {"LowerCaseXingIsAudio",
     [](StreamBuilder& b) {
         // The tag is matched case-sensitively: "xing" leaves the frame at byte 1 as ordinary
         // audio, so the region starts at 1 and the count is estimated.
         b.xing({}, {.tag = "xing"}).frames({}, 5);
         return Expected{1, b.size(), 1, b.size(), "128", estimate(1, b.size())};
     }},
    {"OtherEncoderTagIsAudio",
     [](StreamBuilder& b) {
         // A frame tagged "LAME" at this spot is not skipped; it counts as audio from byte 1.
         b.xing({}, {.tag = "LAME"}).frames({}, 5);
         return Expected{1, b.size(), 1, b.size(), "128", estimate(1, b.size())};
     }},
    {"InfoFrameIsSkippedButTheFileStaysCbr",
     [](StreamBuilder& b) {
         // An "Info" frame is kept out of the region like a Xing frame. The file still reads as
         // "128", and its count is estimated rather than taken from the header's 999.
         b.xing({}, {.tag = "Info", .frameCount = 999}).frames({}, 5);
         return cbr(b, b.size(), b.size());
     }},
    {"VbriFrameIsSkippedAndGivesTheCount",
     [](StreamBuilder& b) {
         b.vbri({}, 20).frames({}, 5);
         const std::int64_t start = b.framePositions().front();
         // The header's 20 is within the bound for five 417-byte frames, 2085 / 104 + 1 = 21, so
         // it is taken.
         return Expected{start, b.size(), start, b.size(), "VBR", 20};
     }},
    {"MonoMpeg25XingSitsAfterNineBytes",
     [](StreamBuilder& b) {
         const FrameSpec mono25{.versionIndex = test::kMpeg25,
                                .bitRateKbps = 32,
                                .sampleRateHz = 8000,
                                .channelMode = test::kMono};
         b.xing(mono25, {.frameCount = 3}).frames(mono25, 3);
         const std::int64_t start = b.framePositions().front();
         // Three 288-byte frames allow 864 / 72 + 1 = 13 frames, so the header's 3 is taken.
         return Expected{start, b.size(), start, b.size(), "VBR", 3};
     }},
    {"TruncatedLastFrameIsTrailingData",
     [](StreamBuilder& b) {
         const Bytes whole = test::frame();
         // The first 200 bytes of a frame cannot hold a whole frame. The region ends at the fifth
         // frame's last byte, and the partial frame becomes trailing data up to the file end.
         b.frames({}, 5).bytes(Bytes(whole.begin(), whole.begin() + 200));
         return cbr(b, lastFrameEnd(b), b.size());
     }},
    {"LastFrameRightBeforeId3v1",
     [](StreamBuilder& b) {
         b.frames({}, 5).id3v1({.title = "x"});
         // The 128-byte ID3v1 tag fills the last bytes, so both the audio and the trailing data
         // end just before it.
         return cbr(b, b.size() - 128, b.size() - 128);
     }},
    {"LoneHeaderInJunkIsNotTheFirstFrame",
     [](StreamBuilder& b) {
         // The lone header at byte 11 is followed by junk where its next frame would start, so it
         // is rejected. Everything from byte 1 up to the real frames counts as leading data.
         b.junk(10).bytes(test::headerBytes({})).junk(30).frames({}, 5);
         Expected e = cbr(b, b.size(), b.size());
         e.leadingDataStart = 1;
         return e;
     }},
    {"TrailingJunkDoesNotCostTheLastFrame",
     [](StreamBuilder& b) {
         b.frames({}, 5).junk(3);
         // The region ends at the last whole frame instead of dropping it, and the three junk
         // bytes become trailing data.
         return cbr(b, lastFrameEnd(b), b.size());
     }},
    {"ApeTagDoesNotCostTheLastFrame",
     [](StreamBuilder& b) {
         Bytes ape(32, 0);
         std::memcpy(ape.data(), "APETAGEX", 8);
         b.frames({}, 5).bytes(ape).id3v1({.title = "x"});
         // The 32-byte block opens with the APE tag marker. The audio still ends at the fifth
         // frame, and the trailing data stops before the ID3v1 tag.
         return cbr(b, lastFrameEnd(b), b.size() - 128);
     }},
    {"ZeroPaddingDoesNotCostTheLastFrame",
     [](StreamBuilder& b) {
         b.frames({}, 5).junk(1000, 0);
         // 1000 zero bytes follow the last frame, and the region ends at that frame, not earlier.
         return cbr(b, lastFrameEnd(b), b.size());
     }},
    {"TwoTrailingBytesStayInsideTheAudio",
     [](StreamBuilder& b) {
         b.frames({}, 5).junk(2);  // the next frame would start at the file size - 1
         // The region ends at the file's last byte, so the two bytes count as audio and no
         // trailing data remains.
         return cbr(b, b.size(), b.size());
     }},
    {"GenreByteNeverPullsTheTagIntoTheAudio",
     [](StreamBuilder& b) {
         b.frames({}, 5).id3v1({.title = "x", .genre = 255});
         // A header-like pattern in the last frame whose next frame would start at the genre
         // byte 0xFF.
         Bytes bytes = b.data();
         // fake is the 1-based position of the planted header, with the 0-based copy at fake - 1.
         // A 417-byte frame there ends one byte before the file end, so its successor would begin
         // on the genre byte. For example, 5 × 417 + 128 = 2213 bytes gives fake = 1796, inside
         // the fifth frame, which starts at 1669.
         const auto fake = static_cast<std::size_t>(b.size() - kFrame);
         const Bytes header = test::headerBytes({});
         std::copy(header.begin(), header.end(),
                   bytes.begin() + static_cast<std::ptrdiff_t>(fake - 1));
         // The builder is replaced by one that holds only the patched bytes, so its framePositions
         // no longer lists the frames and the expectation names byte 1 directly.
         b = StreamBuilder{};
         b.bytes(bytes);
         const std::int64_t audioEnd = b.size() - 128;
         return Expected{1, audioEnd, 1, audioEnd, "128", estimate(1, audioEnd)};
     }},
    {"Mpeg2LayerII",
     [](StreamBuilder& b) {
         // MPEG-2 Layer II at 64 kbit/s and 24 kHz gives 144 × 64000 / 24000 = 384 bytes per
         // frame. That length is passed as l0, so five frames estimate to exactly 5.
         const FrameSpec shape{.versionIndex = test::kMpeg2,
                               .layerIndex = test::kLayerII,
                               .bitRateKbps = 64,
                               .sampleRateHz = 24000};
         b.frames(shape, 5);
         Expected e = cbr(b, b.size(), b.size(), 384.0);
         e.bitRateText = "64";
         EXPECT_EQ(e.frameCount, 5);
         return e;
     }},
    {"PaddedLayerI",
     [](StreamBuilder& b) {
         const FrameSpec shape{.layerIndex = test::kLayerI,
                               .bitRateKbps = 32,
                               .sampleRateHz = 32000,
                               .paddingBit = 1};
         b.frames(shape, 5);
         Expected e = cbr(b, b.size(), b.size(), 48.0);
         e.bitRateText = "32";
         return e;
     }},
};

class Scan : public testing::TestWithParam<ScanCase> {};

// Each case's stream goes to a fresh file, and all region fields are compared. lastAudioByte must
// equal audioEnd, and leadingDataEnd must sit one byte before audioStart.
TEST_P(Scan, FindsTheAudioRegion) {
    StreamBuilder b;
    const Expected e = GetParam().build(b);
    TempDir dir;
    const auto path = dir.write("case.mp3", b.data());
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(path, r));
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.fileSize, b.size());
    EXPECT_EQ(r.audioStart, e.audioStart);
    EXPECT_EQ(r.audioEnd, e.audioEnd);
    EXPECT_EQ(r.lastAudioByte, e.audioEnd);
    EXPECT_EQ(r.leadingDataStart, e.leadingDataStart);
    EXPECT_EQ(r.leadingDataEnd, e.audioStart - 1);
    EXPECT_EQ(r.trailingDataEnd, e.trailingDataEnd);
    EXPECT_EQ(r.bitRateText, e.bitRateText);
    EXPECT_EQ(r.frameCount, e.frameCount);
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, Scan, testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A header-like pattern inside a second ID3v2 tag, with `next` where the pattern's next frame
// would start. Only a header of the same version, layer and sampling rate makes the pattern a
// frame; anything else leaves the tag to the leading data.
struct PatternCase {
    const char* name;
    Bytes next;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name;
}

// Layer II at 48 kHz: neither the layer nor the rate of the real frames behind the tag.
const FrameSpec kPattern{.layerIndex = test::kLayerII, .bitRateKbps = 32, .sampleRateHz = 48000};

// Each next is placed where a kPattern frame starting at offset 20 would end. None of them matches
// kPattern's version, layer and rate, so the pattern never proves itself a frame.
const PatternCase kPatternCases[] = {
    {"SyncByteThatStartsNoHeader", {0xFF, 0x00}},
    {"AllOnes", {0xFF, 0xFF, 0xFF, 0xFF}},
    {"HeaderOfAnotherRate",
     test::headerBytes({.layerIndex = test::kLayerII, .bitRateKbps = 32, .sampleRateHz = 44100})},
    {"HeaderOfAnotherLayer", test::headerBytes({.bitRateKbps = 32, .sampleRateHz = 48000})},
    {"HeaderOfAnotherVersion", test::headerBytes({.versionIndex = test::kMpeg2,
                                                  .layerIndex = test::kLayerII,
                                                  .bitRateKbps = 32,
                                                  .sampleRateHz = 24000})},
};

class TagPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(TagPattern, IsNotTheFirstFrame) {
    // This is the 1000-byte body of the second tag: the kPattern header sits at offset 20, and
    // next follows at the end of that would-be frame.
    Bytes body(1000, 0);
    const Bytes header = test::headerBytes(kPattern);
    std::copy(header.begin(), header.end(), body.begin() + 20);
    const Bytes& next = GetParam().next;
    std::copy(next.begin(), next.end(), body.begin() + 20 + test::frameBytes(kPattern));
    StreamBuilder b;
    // The first tag fills bytes 1 to 110, then come the second tag's header and body, 5 junk bytes
    // and the real frames. leadingDataStart of 111 shows that the second tag is left as leading
    // data rather than skipped.
    b.id3v2(100).bytes(test::id3v2(1000, false)).bytes(body).junk(5).frames({}, 5);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    EXPECT_EQ(r.audioStart, b.framePositions().front());
    EXPECT_EQ(r.leadingDataStart, 111);
    // These fields come from the real frames, which shows the pattern did not become the first
    // frame.
    EXPECT_EQ(r.versionIndex, test::kMpeg1);
    EXPECT_EQ(r.layerIndex, test::kLayerIII);
    EXPECT_EQ(r.sampleRateIndex, 0);
    EXPECT_EQ(r.bitRateText, "128");
}

INSTANTIATE_TEST_SUITE_P(Cases, TagPattern, testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scan, FirstFrameMayDifferFromItsSuccessorInAllButVersionLayerAndRate) {
    // No Xing frame: the second frame alone vouches for the first.
    StreamBuilder b;
    // The first frame sits at byte 4, after 3 junk bytes. The second differs in bit rate, padding,
    // mode, CRC, emphasis and flag bits, and shares only version, layer and rate, which is enough.
    b.junk(3)
        .frame({.bitRateKbps = 128, .channelMode = test::kJointStereo})
        .frame({.bitRateKbps = 320,
                .paddingBit = 1,
                .channelMode = test::kMono,
                .protectionBit = 0,
                .emphasis = 1,
                .copyrightBit = 1,
                .originalBit = 1,
                .privateBit = 1})
        .frames({}, 3);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    EXPECT_EQ(r.audioStart, 4);
    // The channel mode is the first frame's, not the second frame's mono.
    EXPECT_EQ(r.channelMode, test::kJointStereo);
}

TEST(Scan, WorkedExampleOf100000Bytes) {
    // 238 frames at 128 kbit/s (232 of them padded) and one at 160 kbit/s: 100000 bytes.
    StreamBuilder b;
    // Padded 128 kbit/s frames are 418 bytes, unpadded ones 417, and the 160 kbit/s frame 522
    // (160000 × 144 / 44100 ≈ 522.4). The total is 232 × 418 + 6 × 417 + 522 = 96976 + 2502 + 522
    // = 100000.
    for (int i = 0; i < 238; ++i) {
        b.frame({.paddingBit = i < 232 ? 1 : 0});
    }
    b.frame({.bitRateKbps = 160});
    ASSERT_EQ(b.size(), 100000);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("example.mp3", b.data()), r));
    EXPECT_EQ(r.audioStart, 1);
    EXPECT_EQ(r.audioEnd, 100000);
    // With no Xing header the count is the estimate: 100000 / 417.96 ≈ 239.26 rounds to 239, which
    // here equals the real number of frames.
    EXPECT_EQ(r.frameCount, 239);
    EXPECT_EQ(songSeconds(r.frameCount), 6);
}

TEST(Scan, KeepsTheHeaderFieldsOfTheFirstFrame) {
    StreamBuilder b;
    b.frames({.versionIndex = test::kMpeg2,
              .bitRateKbps = 64,
              .sampleRateHz = 16000,
              .channelMode = test::kDualChannel,
              .modeExtension = 2,
              .protectionBit = 0,
              .emphasis = 3,
              .copyrightBit = 1,
              .originalBit = 1,
              .privateBit = 1},
             4);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    // The indices are raw header values: version 2 is MPEG-2, layer 1 is Layer III, and
    // sample-rate index 2 is 16 kHz for MPEG-2.
    EXPECT_EQ(r.versionIndex, 2);
    EXPECT_EQ(r.layerIndex, 1);
    EXPECT_EQ(r.bitRateText, "64");
    EXPECT_EQ(r.sampleRateIndex, 2);
    EXPECT_EQ(r.channelMode, 2);
    EXPECT_EQ(r.modeExtension, 2);
    EXPECT_EQ(r.protectionBit, 0);
    EXPECT_EQ(r.emphasis, 3);
    EXPECT_EQ(r.copyrightBit, 1);
    EXPECT_EQ(r.originalBit, 1);
    EXPECT_EQ(r.privateBit, 1);
    EXPECT_FALSE(r.hasId3v1);
    EXPECT_FALSE(r.hasId3v2);
}

TEST(Scan, ReadsTheId3v1TagAsUtf8) {
    StreamBuilder b;
    // The ID3v2 tag comes before the frames and the ID3v1 tag after them, so both flags are set.
    b.id3v2(20).frames({}, 3).id3v1({.title = std::string("Song") + std::string(26, '\0'),
                                     .artist = "Caf\xE9 Noir",
                                     .album = "  Spaced  ",
                                     .year = "1999",
                                     .comment = "",
                                     .genre = 17});
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    EXPECT_TRUE(r.hasId3v1);
    EXPECT_TRUE(r.hasId3v2);
    EXPECT_EQ(r.title, std::string("Song") + std::string(26, '\0'));  // NULs are not blanks
    // The Latin-1 byte 0xE9 comes back as the two-byte UTF-8 sequence C3 A9.
    EXPECT_EQ(r.artist, "Caf\xC3\xA9 Noir");
    // Trailing blanks are removed and leading ones kept.
    EXPECT_EQ(r.album, "  Spaced");
    EXPECT_EQ(r.year, "1999");
    EXPECT_EQ(r.comment, "");
    // genreItem is the genre byte plus one, so 17 gives 18.
    EXPECT_EQ(r.genreItem, 18);
}

TEST(Scan, GenreBytesAboveTheListAreNoGenre) {
    // Bytes 0 to 147 map to byte + 1, while 148 and above give 0.
    const std::pair<std::uint8_t, int> cases[] = {{0, 1}, {147, 148}, {148, 0}, {255, 0}};
    TempDir dir;
    for (const auto& [genre, item] : cases) {
        StreamBuilder b;
        b.frames({}, 3).id3v1({.genre = genre});
        Mp3FileRecord r;
        ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
        EXPECT_EQ(r.genreItem, item) << int{genre};
    }
}

// A lone Xing frame with count 0 is accepted with an empty region: audioStart is one past the file
// end, and audioEnd is the file's last byte.
TEST(Scan, XingFrameAloneIsTakenWithAnEmptyRegion) {
    StreamBuilder b;
    b.xing({}, {.frameCount = 0});
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    EXPECT_EQ(r.audioStart, b.size() + 1);
    EXPECT_EQ(r.audioEnd, b.size());
    EXPECT_EQ(r.frameCount, 0);
}

// A Xing or VBRI count is believed only up to what the audio could hold in frames of the lowest
// bit rate: 10 frames of 417 bytes give 4170 bytes, at most 4170 / 104 + 1 = 41 frames of
// 32 kbit/s at 44.1 kHz; 3 mono MPEG 2.5 frames of 288 bytes, 864 / 72 + 1 = 13 of 8 kbit/s at
// 8 kHz. A count beyond that is taken as none, so that the file is walked instead of a lying
// header sizing a split.
struct CountCase {
    const char* name;
    std::function<void(StreamBuilder&)> build;
    std::int64_t frameCount;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

// MPEG 2.5 mono frames at 32 kbit/s and 8 kHz, 288 bytes each as the bound above uses.
const FrameSpec kMono25{.versionIndex = test::kMpeg25,
                        .bitRateKbps = 32,
                        .sampleRateHz = 8000,
                        .channelMode = test::kMono};

// With no audio after a lone Xing frame, the bound is 0 / 104 + 1 = 1, so a count of 1 is taken
// and 2 is not.
const CountCase kCountCases[] = {
    {"XingAtTheBound", [](StreamBuilder& b) { b.xing({}, {.frameCount = 41}).frames({}, 10); }, 41},
    {"XingOneAbove", [](StreamBuilder& b) { b.xing({}, {.frameCount = 42}).frames({}, 10); }, 0},
    {"XingAllOnes", [](StreamBuilder& b) { b.xing({}, {.frameCount = 0xFFFFFFFF}).frames({}, 10); },
     0},
    {"XingLargestSigned",
     [](StreamBuilder& b) { b.xing({}, {.frameCount = 0x7FFFFFFF}).frames({}, 10); }, 0},
    {"VbriAtTheBound", [](StreamBuilder& b) { b.vbri({}, 41).frames({}, 10); }, 41},
    {"VbriOneAbove", [](StreamBuilder& b) { b.vbri({}, 42).frames({}, 10); }, 0},
    {"VbriAllOnes", [](StreamBuilder& b) { b.vbri({}, 0xFFFFFFFF).frames({}, 10); }, 0},
    {"Mpeg25AtTheBound",
     [](StreamBuilder& b) { b.xing(kMono25, {.frameCount = 13}).frames(kMono25, 3); }, 13},
    {"Mpeg25OneAbove",
     [](StreamBuilder& b) { b.xing(kMono25, {.frameCount = 14}).frames(kMono25, 3); }, 0},
    {"XingAloneCountsOne", [](StreamBuilder& b) { b.xing({}, {.frameCount = 1}); }, 1},
    {"XingAloneCountsTwo", [](StreamBuilder& b) { b.xing({}, {.frameCount = 2}); }, 0},
};

class HeaderCount : public testing::TestWithParam<CountCase> {};

TEST_P(HeaderCount, IsBelievedOnlyWhenTheAudioCouldHoldIt) {
    StreamBuilder b;
    GetParam().build(b);
    TempDir dir;
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(dir.write("a.mp3", b.data()), r));
    EXPECT_EQ(r.bitRateText, "VBR") << "an unbelieved count still leaves the file VBR";
    EXPECT_EQ(r.frameCount, GetParam().frameCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderCount, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    const char* fileName;
    std::function<void(StreamBuilder&)> build;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

// Each entry is a name and a stream that must be refused. They cover extensions that are not ".mp"
// plus one character, a single audio frame with or without a tag, no frames at all, an ID3v2 size
// that reaches past the end, and free-format frames with bit-rate index 0.
const Refusal kRefusals[] = {
    {"MpegExtension", "a.mpeg", [](StreamBuilder& b) { b.frames({}, 5); }},
    {"ShortExtension", "a.mp", [](StreamBuilder& b) { b.frames({}, 5); }},
    {"OtherExtension", "a.wav", [](StreamBuilder& b) { b.frames({}, 5); }},
    {"OneFrameOnly", "a.mp3", [](StreamBuilder& b) { b.frame(); }},
    {"OneFrameAndATag", "a.mp3", [](StreamBuilder& b) { b.frame().id3v1({.title = "x"}); }},
    {"JunkOnly", "a.mp3", [](StreamBuilder& b) { b.junk(5000); }},
    {"EmptyFile", "a.mp3", [](StreamBuilder&) {}},
    {"Id3v2SizePastTheEnd", "a.mp3",
     [](StreamBuilder& b) { b.bytes(test::id3v2(100000, false)).frames({}, 5); }},
    {"FreeFormatFrames", "a.mp3",
     [](StreamBuilder& b) { b.frames({.bitRateIndex = 0, .length = 300}, 5); }},
};

class Refuse : public testing::TestWithParam<Refusal> {};

TEST_P(Refuse, LeavesTheRecordEmpty) {
    StreamBuilder b;
    GetParam().build(b);
    TempDir dir;
    Mp3FileRecord r;
    // The record is filled beforehand, so the test shows that a refusal resets it rather than
    // leaving it as it was.
    r.path = "stale";
    r.frameCount = 7;
    EXPECT_FALSE(scanMp3File(dir.write(GetParam().fileName, b.data()), r));
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.frameCount, 0);
    EXPECT_EQ(r.fileSize, 0);
    EXPECT_EQ(r.bitRateText, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Refuse, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scan, NameTestLooksAtTheThreeCharactersBeforeTheLast) {
    TempDir dir;
    StreamBuilder b;
    b.frames({}, 5);
    // The check ignores case and accepts any final character after ".mp", so ".MP2", ".mpx" and
    // ".Mp3" pass, while ".mpeg", ".mp" and ".wav" do not.
    for (const char* name : {"a.MP2", "a.mpx", "a.Mp3"}) {
        Mp3FileRecord r;
        EXPECT_TRUE(scanMp3File(dir.write(name, b.data()), r)) << name;
    }
    Mp3FileRecord r;
    // A missing path and a directory named like an MP3 file both return false rather than
    // throwing.
    EXPECT_FALSE(scanMp3File(dir.file("missing.mp3"), r));
    std::filesystem::create_directory(dir.file("folder.mp3"));
    EXPECT_FALSE(scanMp3File(dir.file("folder.mp3"), r));
}

TEST(Scan, FilesOverFourGibibytes) {
    TempDir dir;
    const auto path = dir.file("big.mp3");
    const test::Stream head = test::cbrStream(10);
    // The second copy starts at 1-based byte 2^32 + 1000, so both the file size and the offsets
    // exceed 32 bits.
    const std::int64_t tailStart = (std::int64_t{1} << 32) + 1000;  // 1-based
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.bytes.data()),
                  static_cast<std::streamsize>(head.bytes.size()));
        // Seeking past the end and writing leaves a zero-filled gap. The file size is then
        // tailStart - 1 plus the stream length.
        out.seekp(tailStart - 1);
        out.write(reinterpret_cast<const char*>(head.bytes.data()),
                  static_cast<std::streamsize>(head.bytes.size()));
    }
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(path, r));
    const std::int64_t size = tailStart - 1 + static_cast<std::int64_t>(head.bytes.size());
    EXPECT_EQ(r.fileSize, size);
    EXPECT_EQ(r.audioStart, 1);
    EXPECT_EQ(r.audioEnd, size);
    // The region spans the whole file, so the count is its estimate, about 4.29e9 / 417.96 ≈ 10.3
    // million, above the 10 million checked next.
    EXPECT_EQ(r.frameCount, estimate(1, size));
    EXPECT_GT(r.frameCount, std::int64_t{10000000});
}

// Bytes this process has read through read(2) and pread(2) so far.
std::int64_t bytesRead() {
    // Reads key and value pairs until it finds "rchar:". It returns -1 when the file cannot be
    // read or has no such key.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// The end of the audio is found exactly without reading the gigabyte of zeros that follows it.
TEST(Scan, ReadsLittleOfALongTailWithoutFrames) {
    TempDir dir;
    const auto path = dir.file("tail.mp3");
    const test::Stream head = test::cbrStream(10);
    test::writeFile(path, head.bytes);
    const std::int64_t size = (std::int64_t{1} << 30);
    // The file is extended with zeros to 1 GiB after the stream.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));  // a hole of zeros
    if (bytesRead() < 0) {
        GTEST_SKIP() << "no /proc/self/io here";
    }
    const std::int64_t before = bytesRead();
    Mp3FileRecord r;
    ASSERT_TRUE(scanMp3File(path, r));
    // Less than 4 MiB of the 1 GiB file is read, yet the region ends exactly at the stream's last
    // byte and the zeros are trailing data up to the size.
    EXPECT_LT(bytesRead() - before, std::int64_t{4} << 20);
    EXPECT_EQ(r.audioStart, 1);
    EXPECT_EQ(r.audioEnd, static_cast<std::int64_t>(head.bytes.size()));
    EXPECT_EQ(r.trailingDataEnd, size);
}

TEST(SongSeconds, Counts38AndAHalfFramesPerSecond) {
    // songSeconds truncates frameCount / 38.5: 38 gives 0.99, so 0; 39 gives 1.01, so 1; 77 gives
    // exactly 2; and 239 gives 6.2, so 6.
    EXPECT_EQ(songSeconds(0), 0);
    EXPECT_EQ(songSeconds(38), 0);
    EXPECT_EQ(songSeconds(39), 1);
    EXPECT_EQ(songSeconds(77), 2);
    EXPECT_EQ(songSeconds(239), 6);
}

}  // namespace
}  // namespace tarvolin::core
