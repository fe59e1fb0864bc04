#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvolin::core {

// Everything the scan learns about one MP3 file. Positions are 1-based and inclusive.
struct Mp3FileRecord {
    std::filesystem::path path{};  // empty: no file
    std::int64_t fileSize = 0;
    // The file's last modification at the scan (nanoseconds since the epoch; 0 unknown): a
    // file rewritten in place at the same size, as taggers do, is still noticed.
    std::int64_t modifiedNs = 0;
    int versionIndex = 0;
    int layerIndex = 0;
    std::string bitRateText{};  // "128", or "VBR" for a file with a Xing/VBRI header
    int sampleRateIndex = 0;
    int channelMode = 0;
    int emphasis = 0;
    int copyrightBit = 0;
    int originalBit = 0;
    int privateBit = 0;
    int protectionBit = 0;
    int modeExtension = 0;
    std::int64_t audioStart = 0;
    std::int64_t audioEnd = 0;
    // 1-based position of the Xing, Info or VBRI frame in front of the audio; 0 for none.
    std::int64_t encoderFrameStart = 0;
    bool hasId3v1 = false;
    bool hasId3v2 = false;
    std::string title{};  // tag texts in UTF-8
    std::string artist{};
    std::string album{};
    std::string year{};
    std::string comment{};
    int genreItem = 0;  // genre byte + 1; 0 = no genre
    std::int64_t frameCount = 0;
    std::int64_t leadingDataStart = 0;
    std::int64_t leadingDataEnd = 0;
    std::int64_t lastAudioByte = 0;
    std::int64_t trailingDataEnd = 0;

    bool isVbr() const { return bitRateText == "VBR"; }
    bool isOpen() const { return !path.empty(); }
};

// Decides whether path is MPEG audio and fills record. On false the record is left empty.
// Throws IoError only for a file that exists but cannot be read.
bool scanMp3File(const std::filesystem::path& path, Mp3FileRecord& record);

// The bytes an ID3v2 tag at the start of a file takes, header included, as the scan skips them
// (anything starting like one counts); 0 when the ten bytes of header start none.
std::int64_t id3v2Length(const std::uint8_t* header);

// Song length in whole seconds at the program's fixed 38.5 frames per second.
std::int64_t songSeconds(std::int64_t frameCount);

// The length of one of record's frames in seconds: 1152 or 576 (384 for Layer I) samples over its
// sampling rate; 0 for a record without a sampling rate.
double frameSeconds(const Mp3FileRecord& record);

}  // namespace tarvolin::core
