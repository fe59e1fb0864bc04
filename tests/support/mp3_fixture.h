#pragma once

// Builders for MPEG audio fixtures, so that a test can state its case in a few lines:
//
//   tarvolin::test::StreamBuilder b;
//   b.id3v2(100).junk(2).frames({.bitRateKbps = 128}, 10).id3v1({.title = "Song"});
//   TempDir dir;
//   auto path = dir.write("song.mp3", b.bytes());
//   // b.framePositions() holds the 1-based positions of the ten audio frames.
//
// Frame lengths here are computed independently of the code under test, from the MPEG rules:
// Layer I  = floor(12 * kbps * 1000 / Hz + padding) * 4,
// Layer II = floor(144 * kbps * 1000 / Hz) + padding,
// Layer III = floor(144 (MPEG-1) or 72 (MPEG-2/2.5) * kbps * 1000 / Hz) + padding.
//
// Payload and junk bytes never contain 0xFF, so no header appears where a test did not put one,
// and they never spell "Xing", "Info", "VBRI", "TAG" or "ID3".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvolin::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kMpeg1 = 3;
inline constexpr int kMpeg2 = 2;
inline constexpr int kMpeg25 = 0;
inline constexpr int kLayerIII = 1;
inline constexpr int kLayerII = 2;
inline constexpr int kLayerI = 3;
inline constexpr int kStereo = 0;
inline constexpr int kJointStereo = 1;
inline constexpr int kDualChannel = 2;
inline constexpr int kMono = 3;

// One frame. Rates are given in kbit/s and Hz and turned into the header's indices; set
// bitRateIndex / sampleRateIndex to write a raw index instead (0 = free format, 15 = bad...).
struct FrameSpec {
    int versionIndex = kMpeg1;
    int layerIndex = kLayerIII;
    int bitRateKbps = 128;
    int sampleRateHz = 44100;
    int paddingBit = 0;
    int channelMode = kJointStereo;
    int modeExtension = 0;
    int protectionBit = 1;  // 1 = no CRC
    int emphasis = 0;
    int copyrightBit = 0;
    int originalBit = 0;
    int privateBit = 0;
    std::optional<int> bitRateIndex = std::nullopt;     // raw index overriding bitRateKbps
    std::optional<int> sampleRateIndex = std::nullopt;  // raw index overriding sampleRateHz
    std::optional<std::uint8_t> fill =
        std::nullopt;  // payload byte instead of the 0xFF-free pattern
    int length = 0;    // bytes to write instead of the computed length
};

// The four header bytes of shape.
Bytes headerBytes(const FrameSpec& shape);
// The frame's length by the MPEG rules (0 for a header that has no length, e.g. free format).
int frameBytes(const FrameSpec& shape);
// A whole frame: header, then payload up to its length.
Bytes frame(const FrameSpec& shape = {});

// n bytes of junk: a 0xFF-free pattern, or n copies of fill.
Bytes junk(std::size_t n, std::optional<std::uint8_t> fill = std::nullopt);

// "ID3" version 2.3 header declaring size (written as the usual 7-bit syncsafe bytes) followed
// by size zero bytes of tag body when withBody.
Bytes id3v2(std::uint32_t size, bool withBody = true);
// The ten header bytes with the four size bytes given raw (bit 7 not masked).
Bytes id3v2Raw(std::uint8_t s0, std::uint8_t s1, std::uint8_t s2, std::uint8_t s3,
               const char* marker = "ID3");

// An ID3 version 1 tag. Texts are written as raw bytes (Latin-1), padded with pad to their field.
struct Id3v1Spec {
    std::string title{};
    std::string artist{};
    std::string album{};
    std::string year{};
    std::string comment{};
    std::uint8_t genre = 255;
    char pad = ' ';
};
Bytes id3v1(const Id3v1Spec& shape = {});

// A frame that carries an encoder header at the Layer III side-information offset (36, 21 or
// 13 bytes after its first byte): "Xing", "Info" or any other four-byte tag name.
struct XingSpec {
    std::string tag = "Xing";
    std::uint32_t flags = 15;  // bit 0: frame count present
    std::uint32_t frameCount = 0;
    std::uint32_t byteCount = 0;
};
Bytes xingFrame(const FrameSpec& frameSpec, const XingSpec& xing = {});
// A frame carrying "VBRI" 36 bytes after its first byte and frameCount 14 bytes after that text.
Bytes vbriFrame(const FrameSpec& frameSpec, std::uint32_t frameCount);

// Appends pieces into one file image and remembers where its audio frames start.
class StreamBuilder {
public:
    StreamBuilder& bytes(const Bytes& b);
    StreamBuilder& junk(std::size_t n, std::optional<std::uint8_t> fill = std::nullopt);
    StreamBuilder& id3v2(std::uint32_t size);
    StreamBuilder& id3v1(const Id3v1Spec& shape = {});
    // Audio frames: their positions are recorded.
    StreamBuilder& frame(const FrameSpec& shape = {});
    StreamBuilder& frames(const FrameSpec& shape, int count);
    // Frames whose bit rates cycle through kbps (a VBR stream).
    StreamBuilder& framesCycling(FrameSpec shape, const std::vector<int>& kbps, int count);
    // Encoder header frames: not recorded as audio.
    StreamBuilder& xing(const FrameSpec& shape, const XingSpec& xing = {});
    StreamBuilder& vbri(const FrameSpec& shape, std::uint32_t frameCount);

    const Bytes& data() const { return data_; }
    std::int64_t size() const { return static_cast<std::int64_t>(data_.size()); }
    // 1-based positions of the audio frames, in order.
    const std::vector<std::int64_t>& framePositions() const { return positions_; }
    // 1-based position of the next byte to be appended.
    std::int64_t nextPosition() const { return size() + 1; }

private:
    Bytes data_;
    std::vector<std::int64_t> positions_;
};

// A whole stream and where its audio frames start (1-based).
struct Stream {
    Bytes bytes;
    std::vector<std::int64_t> framePositions;
};
// count frames of shape, nothing else.
Stream cbrStream(int count, const FrameSpec& shape = {});
// count frames whose bit rates cycle through kbps, behind a Xing frame claiming count frames
// when withXing.
Stream vbrStream(int count, const std::vector<int>& kbps = {128, 320, 64},
                 const FrameSpec& shape = {}, bool withXing = true);

// Writes bytes to path (created or replaced); throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);

// A fresh directory under the system's temporary directory, removed with its contents when the
// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    // Writes bytes to a file of that name in the directory and returns its path.
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace tarvolin::test
