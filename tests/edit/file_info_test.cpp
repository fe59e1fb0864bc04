// The texts of the MPEG information and tag panels, from records made by hand.

#include "edit/file_info.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvolin::edit {
namespace {

// An MPEG-1 Layer III stereo record at 128 kbps and 44.1 kHz with no non-MPEG stretches, which the
// other tests change field by field.
core::Mp3FileRecord cbrRecord() {
    core::Mp3FileRecord r;
    r.path = "/music/song.mp3";
    r.fileSize = 836128;
    // As the expected rows show, version 3 is MPEG 1, layer 1 is Layer III, sample rate 0 is 44.1
    // kHz and channel mode 1 is Joint Stereo.
    r.versionIndex = 3;
    r.layerIndex = 1;
    r.bitRateText = "128";
    r.sampleRateIndex = 0;
    r.channelMode = 1;
    r.modeExtension = 2;
    r.emphasis = 0;
    r.protectionBit = 1;
    r.originalBit = 1;
    r.frameCount = 2000;
    r.audioStart = 1;
    r.audioEnd = 836000;
    // A start of 1 after an end of 0 leaves the leading stretch empty.
    r.leadingDataStart = 1;
    r.leadingDataEnd = 0;
    r.lastAudioByte = 836000;
    // Ending the trailing stretch at the last audio byte leaves it empty too, since that stretch
    // starts one byte later.
    r.trailingDataEnd = 836000;
    return r;
}

// Looks a row up by caption, so a test need not know the row order; a missing caption records a
// failure and gives an empty string, which then fails the comparison that follows as well.
std::string valueOf(const core::Mp3FileRecord& r, std::string_view caption) {
    for (const InfoRow& row : mpegInfoRows(r)) {
        if (row.caption == caption) {
            return row.value;
        }
    }
    ADD_FAILURE() << "no row " << caption;
    return {};
}

TEST(MpegInfoRows, CaptionsAndValuesTopToBottom) {
    const auto rows = mpegInfoRows(cbrRecord());
    const std::array<std::pair<std::string_view, std::string>, kMpegInfoRowCount> expected = {{
        {"Size:", "836128 bytes"},
        {"Type:", "MPEG Version 1 Layer III"},
        {"Bit Rate:", "128 kbps"},
        {"Sampling Rate:", "44.1 kHz"},
        {"No. Frames:", "2000"},
        {"Length of Song:", "51 secs"},  // 2000 / 38.5 = 51.9, cut to whole seconds
        {"Channel Mode:", "Joint Stereo (Stereo)"},
        {"Emphasis:", "None"},
        {"Mode Extension:", "Intensity OFF MS ON"},
        {"Copyrighted:", "No"},
        {"Original:", "Yes"},
        {"Private:", "No"},
        {"Check Sum:", "No"},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].caption, expected[i].first);
        // Names the caption on a value mismatch, since the index alone would not say which row
        // failed.
        EXPECT_EQ(rows[i].value, expected[i].second) << expected[i].first;
    }
}

TEST(MpegInfoRows, VbrAndFlagsAndOtherTypes) {
    core::Mp3FileRecord r = cbrRecord();
    r.bitRateText = "VBR";
    // With no frame count the length shows 0 secs, not a figure taken from the file size.
    r.frameCount = 0;  // a Xing header without a frame count
    // A protection bit of 0 means a checksum follows the header, so Check Sum reads Yes.
    r.protectionBit = 0;
    r.copyrightBit = 1;
    r.privateBit = 1;
    r.originalBit = 0;
    r.emphasis = 3;
    r.channelMode = 3;
    r.modeExtension = 3;  // shown whatever the channel mode
    EXPECT_EQ(valueOf(r, "Bit Rate:"), "VBR");
    EXPECT_EQ(valueOf(r, "No. Frames:"), "0");
    EXPECT_EQ(valueOf(r, "Length of Song:"), "0 secs");
    EXPECT_EQ(valueOf(r, "Check Sum:"), "Yes");
    EXPECT_EQ(valueOf(r, "Copyrighted:"), "Yes");
    EXPECT_EQ(valueOf(r, "Private:"), "Yes");
    EXPECT_EQ(valueOf(r, "Original:"), "No");
    EXPECT_EQ(valueOf(r, "Emphasis:"), "CCIT J.17");
    EXPECT_EQ(valueOf(r, "Channel Mode:"), "Single Channel (Mono)");
    EXPECT_EQ(valueOf(r, "Mode Extension:"), "Intensity ON MS ON");

    // Version 0 is MPEG 2.5, and the sample rate index is read together with the version: index 2
    // gives 8 kHz here. A number as bit rate text gets kbps appended, while VBR stands alone.
    r.versionIndex = 0;
    r.layerIndex = 2;
    r.sampleRateIndex = 2;
    r.bitRateText = "8";
    EXPECT_EQ(valueOf(r, "Type:"), "MPEG Version 2.5 Layer II");
    EXPECT_EQ(valueOf(r, "Sampling Rate:"), "8 kHz");
    EXPECT_EQ(valueOf(r, "Bit Rate:"), "8 kbps");
    // Layer indexes run backwards: 3 is Layer I, just as 1 is Layer III.
    r.versionIndex = 2;
    r.layerIndex = 3;
    r.emphasis = 1;
    EXPECT_EQ(valueOf(r, "Type:"), "MPEG Version 2 Layer I");
    EXPECT_EQ(valueOf(r, "Emphasis:"), "50/15 ms");
}

TEST(MpegInfoRows, SongLengthOfLongFiles) {
    core::Mp3FileRecord r = cbrRecord();
    r.frameCount = 5'000'000'000;  // a file past any 32-bit count
    EXPECT_EQ(valueOf(r, "No. Frames:"), "5000000000");
    // 5,000,000,000 frames / 38.5 = 129,870,129.87, cut to 129870129 secs, a count that needs
    // 64-bit arithmetic.
    EXPECT_EQ(valueOf(r, "Length of Song:"), "129870129 secs");
    r.fileSize = 6'000'000'000;
    EXPECT_EQ(valueOf(r, "Size:"), "6000000000 bytes");
}

// 22050 and 11025 keep every significant digit, while 48000 drops the decimal point altogether.
TEST(SamplingRateText, EveryRateWithoutTrailingZeros) {
    const std::array<std::pair<int, const char*>, 9> rates = {{
        {44100, "44.1 kHz"},
        {48000, "48 kHz"},
        {32000, "32 kHz"},
        {22050, "22.05 kHz"},
        {24000, "24 kHz"},
        {16000, "16 kHz"},
        {11025, "11.025 kHz"},
        {12000, "12 kHz"},
        {8000, "8 kHz"},
    }};
    for (const auto& [hz, text] : rates) {
        EXPECT_EQ(samplingRateText(hz), text);
    }
}

TEST(TagRows, TextsEndAtTheirFirstNulAndGenresByItem) {
    core::Mp3FileRecord r = cbrRecord();
    // The trailing NULs of a fixed-width tag field are cut off.
    r.title = std::string("Song\0\0\0\0", 8);
    r.artist = "Caf\xC3\xA9";
    r.year = "1999";
    // A comment that starts with NUL shows as empty even though bytes follow it.
    r.comment = std::string("\0hidden", 7);
    // Item 1 shows as Blues while genreName(0) below is empty, so item 0 names no genre.
    r.genreItem = 1;
    const auto rows = tagRows(r);
    const std::array<std::pair<std::string_view, std::string>, kTagRowCount> expected = {{
        {"Title:", "Song"},
        {"Artist:", "Caf\xC3\xA9"},
        {"Album:", ""},
        {"Year:", "1999"},
        {"Comment:", ""},
        {"Genre:", "Blues"},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].caption, expected[i].first);
        EXPECT_EQ(rows[i].value, expected[i].second) << expected[i].first;
    }
    // Items outside 1 to 148, negative ones included, give an empty name rather than failing.
    EXPECT_EQ(genreName(0), "");
    EXPECT_EQ(genreName(148), "Synth Pop");
    EXPECT_EQ(genreName(149), "");
    EXPECT_EQ(genreName(-1), "");
}

TEST(NonMpegData, LeadingAndTrailingStretches) {
    core::Mp3FileRecord r = cbrRecord();
    EXPECT_FALSE(hasNonMpegData(r));

    r.leadingDataStart = 111;
    r.leadingDataEnd = 112;
    // Both ends are inclusive: 111 to 112 is 2 bytes.
    ASSERT_TRUE(leadingData(r));
    EXPECT_EQ(leadingData(r)->first, 111);
    EXPECT_EQ(leadingData(r)->size(), 2);
    EXPECT_FALSE(trailingData(r));

    r.leadingDataEnd = 110;  // a stretch that ends before it starts holds nothing
    r.trailingDataEnd = 836001;
    EXPECT_FALSE(leadingData(r));
    ASSERT_TRUE(trailingData(r));
    // The trailing stretch begins right after lastAudioByte 836000, so ending it at 836001 holds
    // exactly that one byte.
    EXPECT_EQ(trailingData(r)->first, 836001);
    EXPECT_EQ(trailingData(r)->last, 836001);
    EXPECT_TRUE(hasNonMpegData(r));

    EXPECT_FALSE(hasNonMpegData(core::Mp3FileRecord{}));  // no file open
}

}  // namespace
}  // namespace tarvolin::edit
