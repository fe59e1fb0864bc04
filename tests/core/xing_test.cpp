/*
 * Checks the Xing frame that heads a VBR output. buildXingFrame makes a Layer III frame that is
 * zero except for its header and Xing fields, and its header copies the input's version, rate and
 * mode. writeXingFrame puts that frame alone at the start of a file and returns the 1-based
 * position of its frame count. completeXingFrame later fills the count, the byte total and the
 * 100-entry table from the frames that follow. makeAndComplete calls them in that order, appending
 * audio in between and recording where each audio frame lands. The table is checked against
 * expectedToc, and completion must give identical bytes whether it scans all positions, keeps only
 * a few, or is handed them.
 */
#include "core/xing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/frame_header.h"
#include "recording_progress.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::Bytes;
using test::StreamBuilder;
using test::TempDir;

// Reads four bytes as a big-endian value from a 1-based position, counted the same way as
// frameCountPosition; pos 45 reads indices 44 to 47.
std::uint32_t bigEndianAt(const Bytes& b, std::int64_t pos) {  // 1-based
    const auto i = static_cast<std::size_t>(pos - 1);
    return (std::uint32_t{b[i]} << 24) | (std::uint32_t{b[i + 1]} << 16) |
           (std::uint32_t{b[i + 2]} << 8) | b[i + 3];
}

// layerIndex 1 is the header's Layer III code; every other field of the record keeps its default
// unless a test sets it.
Mp3FileRecord inputRecord(int versionIndex, int sampleRateIndex, int channelMode) {
    Mp3FileRecord r;
    r.versionIndex = versionIndex;
    r.layerIndex = 1;
    r.sampleRateIndex = sampleRateIndex;
    r.channelMode = channelMode;
    r.bitRateText = "VBR";
    return r;
}

// b1 and b2 are the expected second and third header bytes, and length is the frame size they
// describe. xingOffset is where the tag sits after the 4-byte header and the zeroed side
// information. frameCountPosition is xingOffset + 9 in every case below.
struct HeaderCase {
    const char* name;
    int versionIndex;
    int sampleRateIndex;
    int channelMode;
    std::uint8_t b1;
    std::uint8_t b2;
    std::size_t length;
    std::size_t xingOffset;
    std::int64_t frameCountPosition;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class XingHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(XingHeader, TellsTheTruthAboutItsStream) {
    const auto& c = GetParam();
    const XingFrame x =
        buildXingFrame(inputRecord(c.versionIndex, c.sampleRateIndex, c.channelMode));
    const Bytes& b = x.bytes;
    // ASSERT rather than EXPECT, because the loops below index up to the expected length.
    ASSERT_EQ(b.size(), c.length);
    EXPECT_EQ(x.frameCountPosition, c.frameCountPosition);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], c.b1);
    EXPECT_EQ(b[2], c.b2);
    // The channel mode fills the top two bits of the fourth byte, so mono (3) gives 192; the other
    // bits of that byte are zero for these inputs.
    EXPECT_EQ(b[3], c.channelMode * 64);
    // Side information size, for example 36 - 4 = 32 bytes for MPEG-1 stereo.
    const std::size_t s = c.xingOffset - 4;  // side information
    for (std::size_t i = 4; i < 4 + s; ++i) {
        ASSERT_EQ(b[i], 0) << i;
    }
    EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(c.xingOffset),
                          b.begin() + static_cast<std::ptrdiff_t>(c.xingOffset + 4)),
              "Xing");
    // The flags word follows the tag; 15 sets four flag bits, announcing a count, a length, a
    // table and a quality field after it.
    EXPECT_EQ(bigEndianAt(b, static_cast<std::int64_t>(c.xingOffset + 5)), 15u);
    // Starting at xingOffset + 8 come the 4-byte count, the 4-byte length and the 100-byte table,
    // 108 bytes left zero until completeXingFrame fills them.
    for (std::size_t i = 12 + s; i < 120 + s; ++i) {
        ASSERT_EQ(b[i], 0) << i;  // counts and table until completed
    }
    // The quality field sits right after the table, at 1-based 121 + s, which is 0-based
    // xingOffset + 116.
    EXPECT_EQ(bigEndianAt(b, static_cast<std::int64_t>(121 + s)), 50u);
    // The remainder of the frame up to its declared length is zero padding.
    for (std::size_t i = 124 + s; i < b.size(); ++i) {
        ASSERT_EQ(b[i], 0) << i;
    }
    // The header describes the frame as it is, at the input's sampling rate.
    ASSERT_TRUE(isValidHeader(b.data()));
    const FrameHeader h = decodeHeader(b.data());
    // The decoded header must give back the frame's own byte count, so the first audio frame
    // begins exactly where the header says.
    EXPECT_EQ(static_cast<std::size_t>(frameLength(h)), c.length);
    EXPECT_EQ(h.sampleRateIndex, c.sampleRateIndex);
    EXPECT_EQ(h.versionIndex, c.versionIndex);
}

// Each length follows the Layer III size formula. For Mpeg1At44k, 0x30 picks bitrate index 3 (48
// kbps), and 144 × 48000 / 44100 = 156.7, truncated to 156. Mono and MPEG-2/2.5 frames have
// shorter side information, hence offsets 21 and 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, XingHeader,
    testing::Values(HeaderCase{"Mpeg1At44k", 3, 0, 1, 0xFB, 0x30, 156, 36, 45},
                    HeaderCase{"Mpeg1At48k", 3, 1, 0, 0xFB, 0x44, 168, 36, 45},
                    HeaderCase{"Mpeg1At32k", 3, 2, 2, 0xFB, 0x28, 180, 36, 45},
                    HeaderCase{"Mpeg1Mono", 3, 0, 3, 0xFB, 0x30, 156, 21, 30},
                    HeaderCase{"Mpeg2At22k", 2, 0, 1, 0xF3, 0x60, 156, 21, 30},
                    HeaderCase{"Mpeg2At24k", 2, 1, 0, 0xF3, 0x74, 168, 21, 30},
                    HeaderCase{"Mpeg2At16k", 2, 2, 1, 0xF3, 0x58, 180, 21, 30},
                    HeaderCase{"Mpeg2Mono", 2, 0, 3, 0xF3, 0x60, 156, 13, 22},
                    HeaderCase{"Mpeg25At11k", 0, 0, 0, 0xE3, 0x30, 156, 21, 30},
                    HeaderCase{"Mpeg25At12k", 0, 1, 1, 0xE3, 0x44, 192, 21, 30},
                    HeaderCase{"Mpeg25At8kMono", 0, 2, 3, 0xE3, 0x38, 216, 13, 22}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XingHeader, ModeByteCopiesTheInput) {
    Mp3FileRecord r = inputRecord(3, 0, 2);
    r.modeExtension = 3;
    r.copyrightBit = 1;
    r.originalBit = 1;
    r.emphasis = 1;
    EXPECT_EQ(buildXingFrame(r).bytes[3], 2 * 64 + 3 * 16 + 8 + 4 + 1);
}

// Starting from 1000 bytes proves the write truncates the file to exactly the frame; 45 is the
// MPEG-1 stereo count position.
TEST(WriteXingFrame, WritesTheFrameAloneAtTheStart) {
    TempDir dir;
    const auto path = dir.write("out.mp3", Bytes(1000, 0xAA));  // an older, longer file
    const Mp3FileRecord input = inputRecord(3, 1, 1);
    EXPECT_EQ(writeXingFrame(path, input), 45);
    EXPECT_EQ(test::readFile(path), buildXingFrame(input).bytes);
}

// Layer codes 2 and 3 are Layer II and Layer I. For these no frame is built, 0 is returned as the
// count position, and no file is created.
TEST(WriteXingFrame, LayerIAndIIInputGetNone) {
    TempDir dir;
    for (const int layer : {2, 3}) {
        Mp3FileRecord input = inputRecord(3, 0, 0);
        input.layerIndex = layer;
        EXPECT_TRUE(buildXingFrame(input).bytes.empty());
        EXPECT_EQ(writeXingFrame(dir.file("out.mp3"), input), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp3")));
    }
}

// An output as the save pipeline makes it: the Xing frame, then the copied audio.
struct Output {
    std::filesystem::path path;
    // Returned by writeXingFrame; it locates the count, length and table for the checks.
    std::int64_t frameCountPosition;
    std::vector<std::int64_t> audioPositions;  // 1-based, in the output
    Bytes bytes;                               // after completion
};

// Follows the save order: write the frame, append the audio, then complete. The file name carries
// maxKept so runs with different limits do not overwrite each other.
Output makeAndComplete(const TempDir& dir, const Mp3FileRecord& input, const StreamBuilder& audio,
                       Progress& progress, std::size_t maxKept = kMaxKeptFramePositions) {
    Output out;
    out.path = dir.file("out" + std::to_string(maxKept) + ".mp3");
    out.frameCountPosition = writeXingFrame(out.path, input);
    // The Xing frame's length is the amount every audio frame position shifts by in the output.
    const auto xingLength = static_cast<std::int64_t>(std::filesystem::file_size(out.path));
    Bytes whole = test::readFile(out.path);
    whole.insert(whole.end(), audio.data().begin(), audio.data().end());
    test::writeFile(out.path, whole);
    for (const auto p : audio.framePositions()) {
        out.audioPositions.push_back(xingLength + p);
    }
    completeXingFrame(out.path, out.frameCountPosition, progress, maxKept);
    out.bytes = test::readFile(out.path);
    return out;
}

// The table by its definition: entry i points at the frame i % of the way through the n + 1
// frames, where positions beyond the last frame are the end of the file.
std::vector<int> expectedToc(const std::vector<std::int64_t>& audioPositions, std::int64_t length) {
    // Index 0 stands for the Xing frame, so frames counts it along with the n audio frames.
    std::vector<double> pos{0};
    for (const auto p : audioPositions) {
        pos.push_back(static_cast<double>(p));
    }
    const double frames = static_cast<double>(pos.size());
    // The file length after the last frame lets interpolation past the last frame run to the end
    // of the file.
    pos.push_back(static_cast<double>(length));
    pos.push_back(static_cast<double>(length));
    std::vector<int> toc;
    for (int i = 0; i < 100; ++i) {
        // Example: 10 audio frames give frames = 11, so entry 50 has x = 5.5 and lies halfway
        // between pos[5] and pos[6].
        const double x = (i / 100.0) * frames;
        const auto k = static_cast<std::size_t>(std::floor(x));
        // The interpolated position is rounded to a byte, then scaled to 256ths of the file length
        // and rounded again; the result is capped at 255 so it fits the one-byte entry.
        const double q = std::nearbyint(pos[k] + (pos[k + 1] - pos[k]) * (x - std::floor(x)));
        toc.push_back(
            std::min(255, static_cast<int>(std::nearbyint(q / static_cast<double>(length) * 256))));
    }
    return toc;
}

// input describes the Xing frame to write, and audio builds the stream appended behind it.
struct CompleteCase {
    const char* name;
    Mp3FileRecord input;
    std::function<void(StreamBuilder&)> audio;
};

void PrintTo(const CompleteCase& c, std::ostream* os) {
    *os << c.name;
}

const test::FrameSpec k48k{.sampleRateHz = 48000};
const test::FrameSpec k8kMono25{.versionIndex = test::kMpeg25,
                                .bitRateKbps = 16,
                                .sampleRateHz = 8000,
                                .channelMode = test::kMono};

const CompleteCase kCompleteCases[] = {
    {"ThousandFrames", inputRecord(3, 0, 1),
     [](StreamBuilder& b) {
         // Cycling four bitrates gives frames of varying size, so the table is not a straight
         // line.
         b.framesCycling({}, {128, 320, 32, 256}, 1000);
     }},
    {"At48kAfterA168ByteFrame", inputRecord(3, 1, 0),
     [](StreamBuilder& b) {
         b.framesCycling(k48k, {128, 320, 32}, 150);
     }},
    {"Mpeg25MonoAfterA216ByteFrame", inputRecord(0, 2, 3),
     [](StreamBuilder& b) {
         b.framesCycling(k8kMono25, {16, 64, 8}, 120);
     }},
    {"FewerThanAHundredFrames", inputRecord(3, 0, 1),
     [](StreamBuilder& b) {
         b.framesCycling({}, {128, 320}, 10);
     }},
    {"NoFramesAtAll", inputRecord(3, 0, 1), [](StreamBuilder&) {}},
    {"JunkAndAFreeFormatHeaderAreNotFrames", inputRecord(3, 0, 1),
     [](StreamBuilder& b) {
         // A run of junk and a free-format header (bitrate index 0) sit between two runs of
         // frames; neither may be counted as a frame.
         b.frames({}, 60)
             .junk(5)
             .bytes(test::frame({.bitRateIndex = 0, .length = 60}))
             .frames({.bitRateKbps = 64}, 60);
     }},
    {"EntryThatWouldRoundTo256", inputRecord(3, 0, 1),
     [](StreamBuilder& b) { b.frames({.bitRateKbps = 320}, 197).frames({.bitRateKbps = 32}, 2); }},
};

class CompleteXing : public testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteXing, FillsCountBytesAndTable) {
    StreamBuilder audio;
    GetParam().audio(audio);
    TempDir dir;
    RecordingProgress progress;
    const Output out = makeAndComplete(dir, GetParam().input, audio, progress);
    const auto length = static_cast<std::int64_t>(out.bytes.size());
    const auto n = static_cast<std::uint32_t>(out.audioPositions.size());
    // The count includes the Xing frame itself, hence n + 1; the next field holds the whole file's
    // length.
    EXPECT_EQ(bigEndianAt(out.bytes, out.frameCountPosition), n + 1);
    EXPECT_EQ(bigEndianAt(out.bytes, out.frameCountPosition + 4),
              static_cast<std::uint32_t>(length));
    std::vector<int> toc;
    for (int i = 0; i < 100; ++i) {
        // The table starts 8 bytes past the 1-based count position, after the count and the
        // length, which is 0-based frameCountPosition + 7.
        toc.push_back(out.bytes[static_cast<std::size_t>(out.frameCountPosition + 7 + i)]);
    }
    EXPECT_EQ(toc, expectedToc(out.audioPositions, length));
    EXPECT_EQ(toc[0], 0);
    EXPECT_TRUE(std::is_sorted(toc.begin(), toc.end()));
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{
                                     "VBR Header Creation - May take some time...", "Complete"}));
}

// With room for only a few positions the completion keeps every second, fourth, ... frame and
// finds the table's frames again by walking on from them, over junk too: not a byte may differ.
TEST_P(CompleteXing, SameBytesWhenFewPositionsAreKept) {
    // Each case's audio is built once and reused for every limit, so any difference comes from
    // completion alone.
    StreamBuilder audio;
    GetParam().audio(audio);
    TempDir dir;
    NoProgress quiet;
    const Output all = makeAndComplete(dir, GetParam().input, audio, quiet);
    // Limits far below the frame count force positions to be dropped. Every run must still match
    // the unlimited one byte for byte.
    for (const std::size_t kept : {2, 3, 7, 64}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(makeAndComplete(dir, GetParam().input, audio, quiet, kept).bytes, all.bytes);
    }
}

// A save that knows the frames it copied fills the fields from them: the same bytes as the scan.
TEST_P(CompleteXing, KnownFramesGiveTheSameBytes) {
    StreamBuilder audio;
    GetParam().audio(audio);
    TempDir dir;
    RecordingProgress scanned;
    const Output byScan = makeAndComplete(dir, GetParam().input, audio, scanned);

    const std::filesystem::path path = dir.file("known.mp3");
    const std::int64_t countPosition = writeXingFrame(path, GetParam().input);
    Bytes whole = test::readFile(path);
    whole.insert(whole.end(), audio.data().begin(), audio.data().end());
    test::writeFile(path, whole);
    const auto& at = byScan.audioPositions;
    RecordingProgress known;
    // This overload takes the audio frame count and a 1-based lookup; at[k - 1] gives frame k's
    // output position as the scan measured it.
    completeXingFrame(
        path, countPosition, static_cast<std::int64_t>(at.size()),
        [&](std::int64_t k) { return at[static_cast<std::size_t>(k - 1)]; }, known);
    EXPECT_EQ(test::readFile(path), byScan.bytes);
    // The known-frames path must also report the same statuses as the scan.
    EXPECT_EQ(known.statuses, scanned.statuses);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompleteXing, testing::ValuesIn(kCompleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Same stream as EntryThatWouldRoundTo256, checking directly that entry 99 is 255.
TEST(CompleteXing, LastEntryIsCappedAt255) {
    StreamBuilder audio;
    audio.frames({.bitRateKbps = 320}, 197).frames({.bitRateKbps = 32}, 2);
    TempDir dir;
    NoProgress progress;
    const Output out = makeAndComplete(dir, inputRecord(3, 0, 1), audio, progress);
    EXPECT_EQ(out.bytes[static_cast<std::size_t>(out.frameCountPosition + 7 + 99)], 255);
}

// A count position of 0, which writeXingFrame returns when it writes no frame, leaves the file
// untouched and reports no status.
TEST(CompleteXing, WithoutAXingFrameNothingHappens) {
    TempDir dir;
    const Bytes audio = test::cbrStream(5).bytes;
    const auto path = dir.write("out.mp3", audio);
    RecordingProgress progress;
    completeXingFrame(path, 0, progress);
    EXPECT_EQ(test::readFile(path), audio);
    EXPECT_TRUE(progress.statuses.empty());
}

// 500 zero bytes have no frame header, so completing at position 45 throws IoError.
TEST(CompleteXing, FileNotStartingWithAFrameIsAnError) {
    TempDir dir;
    const auto path = dir.write("out.mp3", Bytes(500, 0));
    NoProgress progress;
    EXPECT_THROW(completeXingFrame(path, 45, progress), IoError);
}

TEST(CompleteXing, StopsWhenCancelled) {
    StreamBuilder audio;
    audio.frames(k8kMono25, 10000);
    TempDir dir;
    RecordingProgress progress;
    // Cancels after one poll of a 10000-frame scan. 22 is the MPEG-2.5 mono count position, and
    // the file must stay exactly as it was before completion.
    progress.cancelAfterPolls = 1;
    const Bytes before = [&] {
        const auto path = dir.file("out.mp3");
        writeXingFrame(path, inputRecord(0, 2, 3));
        Bytes b = test::readFile(path);
        b.insert(b.end(), audio.data().begin(), audio.data().end());
        test::writeFile(path, b);
        return b;
    }();
    EXPECT_THROW(completeXingFrame(dir.file("out.mp3"), 22, progress), Cancelled);
    EXPECT_EQ(test::readFile(dir.file("out.mp3")), before);
}

}  // namespace
}  // namespace tarvolin::core
