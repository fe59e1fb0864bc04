/*
 * Builds MPEG audio fixture bytes from specs and moves them to and from disk. headerBytes turns a
 * FrameSpec's rates into indices by searching the core bit-rate and sample-rate tables. frame()
 * then pads that header to the length frameBytes derives from the same tables. Tag and
 * encoder-header builders write their fields at fixed offsets into pre-filled buffers.
 * StreamBuilder concatenates pieces and records the 1-based start of audio frames only, and
 * TempDir makes a fresh directory that is removed with the object.
 */
#include "support/mp3_fixture.h"

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/frame_header.h"

namespace tarvolin::test {

namespace {

// Start of this version and layer's 14-entry group in core::bitRateTable; outside MPEG-1, Layer II
// and Layer III share the group at 56.
int bitRateRow(int versionIndex, int layerIndex) {
    if (versionIndex == kMpeg1) {
        return layerIndex == kLayerI ? 0 : layerIndex == kLayerII ? 14 : 28;
    }
    return layerIndex == kLayerI ? 42 : 56;
}

int sampleRateRow(int versionIndex) {
    return versionIndex == kMpeg1 ? 0 : versionIndex == kMpeg2 ? 3 : 6;
}

// A raw index is returned unchecked, so 0 or 15 reach the header as given; otherwise the entry
// row+i that matches the kbps gives header index i+1.
int bitRateIndexOf(const FrameSpec& s) {
    if (s.bitRateIndex) {
        return *s.bitRateIndex;
    }
    const int row = bitRateRow(s.versionIndex, s.layerIndex);
    for (int i = 0; i < 14; ++i) {
        if (core::bitRateTable[static_cast<std::size_t>(row + i)] == s.bitRateKbps) {
            return i + 1;
        }
    }
    // An unlisted rate throws rather than produce some header.
    throw std::invalid_argument("no bit-rate index for " + std::to_string(s.bitRateKbps));
}

int sampleRateIndexOf(const FrameSpec& s) {
    if (s.sampleRateIndex) {
        return *s.sampleRateIndex;
    }
    // Unlike bit rates, entry row+i gives index i.
    const int row = sampleRateRow(s.versionIndex);
    for (int i = 0; i < 3; ++i) {
        if (core::sampleRateTable[static_cast<std::size_t>(row + i)] == s.sampleRateHz) {
            return i;
        }
    }
    throw std::invalid_argument("no sampling-rate index for " + std::to_string(s.sampleRateHz));
}

// A byte pattern that steps by 7 modulo 255: never 0xFF, and never three or four letters of a
// marker in a row.
std::uint8_t patternByte(std::size_t i, std::size_t seed) {
    return static_cast<std::uint8_t>((i * 7 + seed) % 255);
}

void putBigEndian(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

void putText(Bytes& b, std::size_t at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
}

std::size_t sideInfoOffset(const FrameSpec& s) {
    const bool mono = s.channelMode == kMono;
    if (s.versionIndex == kMpeg1) {
        return mono ? 21 : 36;
    }
    return mono ? 13 : 21;
}

// A frame of shape's length holding only the header and zeros.
Bytes blankFrame(const FrameSpec& shape) {
    FrameSpec zeroed = shape;
    zeroed.fill = 0;
    return frame(zeroed);
}

}  // namespace

Bytes headerBytes(const FrameSpec& s) {
    // With the defaults (MPEG-1, Layer III, no CRC) byte 1 is 0xE0|0x18|0x02|0x01 = 0xFB; fields
    // are not masked to their widths.
    const int b1 = 0xE0 | (s.versionIndex << 3) | (s.layerIndex << 1) | s.protectionBit;
    const int b2 =
        (bitRateIndexOf(s) << 4) | (sampleRateIndexOf(s) << 2) | (s.paddingBit << 1) | s.privateBit;
    const int b3 = (s.channelMode << 6) | (s.modeExtension << 4) | (s.copyrightBit << 3) |
                   (s.originalBit << 2) | s.emphasis;
    return {0xFF, static_cast<std::uint8_t>(b1), static_cast<std::uint8_t>(b2),
            static_cast<std::uint8_t>(b3)};
}

int frameBytes(const FrameSpec& s) {
    const int index = bitRateIndexOf(s);
    // Indices outside 1..14, raw 0 and 15 included, give length 0, which frame() turns into 100
    // bytes.
    if (index < 1 || index > 14) {
        return 0;
    }
    const long long kbps = core::bitRateTable[static_cast<std::size_t>(
        bitRateRow(s.versionIndex, s.layerIndex) + index - 1)];
    const long long hz = core::sampleRateTable[static_cast<std::size_t>(
        sampleRateRow(s.versionIndex) + sampleRateIndexOf(s))];
    if (s.layerIndex == kLayerI) {
        // Division truncates before padding is added and before the factor 4: with kbps 128 and hz
        // 44100 it gives 34, so 136 bytes, or 140 padded.
        return static_cast<int>((12 * kbps * 1000 / hz + s.paddingBit) * 4);
    }
    // Default MPEG-1 Layer III at 128 kbps and 44100 Hz: 144*128000/44100 = 417 bytes, or 418
    // padded.
    const long long c = (s.layerIndex == kLayerIII && s.versionIndex != kMpeg1) ? 72 : 144;
    return static_cast<int>(c * kbps * 1000 / hz + s.paddingBit);
}

Bytes frame(const FrameSpec& shape) {
    // An explicit length wins, so a test can write a frame that disagrees with its header.
    int length = shape.length > 0 ? shape.length : frameBytes(shape);
    if (length <= 0) {
        length = 100;  // free format or a bad index: some bytes all the same
    }
    Bytes b = headerBytes(shape);
    b.resize(static_cast<std::size_t>(length));
    for (std::size_t i = 4; i < b.size(); ++i) {
        b[i] = shape.fill ? *shape.fill : patternByte(i, 3);
    }
    return b;
}

Bytes junk(std::size_t n, std::optional<std::uint8_t> fill) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = fill ? *fill : patternByte(i, 5);
    }
    return b;
}

Bytes id3v2(std::uint32_t size, bool withBody) {
    // Four 7-bit groups, most significant first: 300 = 2*128 + 44 becomes 0, 0, 2, 44; bits above
    // the low 28 are dropped.
    Bytes b = id3v2Raw(static_cast<std::uint8_t>((size >> 21) & 0x7F),
                       static_cast<std::uint8_t>((size >> 14) & 0x7F),
                       static_cast<std::uint8_t>((size >> 7) & 0x7F),
                       static_cast<std::uint8_t>(size & 0x7F));
    if (withBody) {
        b.resize(b.size() + size, 0);
    }
    return b;
}

Bytes id3v2Raw(std::uint8_t s0, std::uint8_t s1, std::uint8_t s2, std::uint8_t s3,
               const char* marker) {
    Bytes b(10, 0);
    // marker must hold at least three characters; byte 3 is the major version and bytes 4 and 5
    // stay zero.
    std::memcpy(b.data(), marker, 3);
    b[3] = 3;
    b[6] = s0;
    b[7] = s1;
    b[8] = s2;
    b[9] = s3;
    return b;
}

Bytes id3v1(const Id3v1Spec& s) {
    // Pre-filling with pad leaves pad after a short text, while substr cuts a long one to the
    // field width.
    Bytes b(128, static_cast<std::uint8_t>(s.pad));
    putText(b, 0, "TAG");
    const auto field = [&](std::size_t at, std::size_t len, const std::string& text) {
        putText(b, at, text.substr(0, len));
    };
    field(3, 30, s.title);
    field(33, 30, s.artist);
    field(63, 30, s.album);
    field(93, 4, s.year);
    field(97, 30, s.comment);
    b[127] = s.genre;
    return b;
}

Bytes xingFrame(const FrameSpec& frameSpec, const XingSpec& xing) {
    Bytes b = blankFrame(frameSpec);
    // Mono takes the smaller offset per version; the tag and three big-endian 32-bit fields need
    // at+16 bytes, e.g. 52 for MPEG-1 stereo.
    const std::size_t at = sideInfoOffset(frameSpec);
    if (b.size() < at + 16) {
        throw std::invalid_argument("frame too short for a Xing header");
    }
    putText(b, at, xing.tag.substr(0, 4));
    putBigEndian(b, at + 4, xing.flags);
    putBigEndian(b, at + 8, xing.frameCount);
    putBigEndian(b, at + 12, xing.byteCount);
    return b;
}

Bytes vbriFrame(const FrameSpec& frameSpec, std::uint32_t frameCount) {
    Bytes b = blankFrame(frameSpec);
    if (b.size() < 36 + 18) {
        throw std::invalid_argument("frame too short for a VBRI header");
    }
    putText(b, 36, "VBRI");
    b[41] = 1;  // version
    putBigEndian(b, 36 + 14, frameCount);
    return b;
}

StreamBuilder& StreamBuilder::bytes(const Bytes& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}

StreamBuilder& StreamBuilder::junk(std::size_t n, std::optional<std::uint8_t> fill) {
    return bytes(test::junk(n, fill));
}

StreamBuilder& StreamBuilder::id3v2(std::uint32_t size) {
    return bytes(test::id3v2(size));
}

StreamBuilder& StreamBuilder::id3v1(const Id3v1Spec& shape) {
    return bytes(test::id3v1(shape));
}

StreamBuilder& StreamBuilder::frame(const FrameSpec& shape) {
    // The position is taken before appending, so it is this frame's first byte: after id3v2(100)
    // (110 bytes) and junk(2), the first frame sits at 113.
    positions_.push_back(nextPosition());
    return bytes(test::frame(shape));
}

StreamBuilder& StreamBuilder::frames(const FrameSpec& shape, int count) {
    for (int i = 0; i < count; ++i) {
        frame(shape);
    }
    return *this;
}

StreamBuilder& StreamBuilder::framesCycling(FrameSpec shape, const std::vector<int>& kbps,
                                            int count) {
    for (int i = 0; i < count; ++i) {
        // shape is a copy, so kbps {128, 320, 64} with count 5 gives 128, 320, 64, 128, 320.
        shape.bitRateKbps = kbps[static_cast<std::size_t>(i) % kbps.size()];
        frame(shape);
    }
    return *this;
}

StreamBuilder& StreamBuilder::xing(const FrameSpec& shape, const XingSpec& xing) {
    // This goes through bytes() rather than frame(), so encoder-header frames stay out of
    // framePositions.
    return bytes(xingFrame(shape, xing));
}

StreamBuilder& StreamBuilder::vbri(const FrameSpec& shape, std::uint32_t frameCount) {
    return bytes(vbriFrame(shape, frameCount));
}

Stream cbrStream(int count, const FrameSpec& shape) {
    StreamBuilder b;
    b.frames(shape, count);
    return {b.data(), b.framePositions()};
}

Stream vbrStream(int count, const std::vector<int>& kbps, const FrameSpec& shape, bool withXing) {
    StreamBuilder b;
    if (withXing) {
        // The Xing frame keeps shape's own bit rate and is not recorded, so the first recorded
        // position is its length plus one.
        b.xing(shape, {.frameCount = static_cast<std::uint32_t>(count)});
    }
    b.framesCycling(shape, kbps, count);
    return {b.data(), b.framePositions()};
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so that case ends in this throw too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    // The counter keeps names apart within a process even if random_device repeats;
    // create_directory returns false for an existing name, prompting another of up to 100
    // attempts.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            base / ("tarvolin-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const Bytes& bytes) const {
    const auto p = file(name);
    writeFile(p, bytes);
    return p;
}

}  // namespace tarvolin::test
