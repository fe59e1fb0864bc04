// The shared fixture builder is what every other test trusts, so its promises are checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/mp3_fixture.h"

namespace tarvolin::test {
namespace {

TEST(Fixture, StreamRecordsWhereEachFrameStarts) {
    StreamBuilder b;
    b.id3v2(20).junk(3).frame({.paddingBit = 1}).frames({}, 2).id3v1();
    ASSERT_EQ(b.framePositions().size(), 3u);
    // Positions are 1-based. The 20-byte ID3v2 payload with its header fills 30 bytes and the junk
    // 3 more, so the padded 418-byte first frame starts at byte 34.
    EXPECT_EQ(b.framePositions()[0], 30 + 3 + 1);
    EXPECT_EQ(b.framePositions()[1], 34 + 418);
    EXPECT_EQ(b.framePositions()[2], 34 + 418 + 417);
    EXPECT_EQ(b.size(), 33 + 418 + 417 + 417 + 128);
    EXPECT_EQ(std::string(b.data().end() - 128, b.data().end() - 125), "TAG");
}

TEST(Fixture, PayloadAndJunkHoldNoSyncByte) {
    const Stream s = vbrStream(30);
    const Bytes j = junk(1000);
    EXPECT_EQ(std::count(s.bytes.begin(), s.bytes.end(), 0xFF), 31);  // one per header
    EXPECT_EQ(std::count(j.begin(), j.end(), 0xFF), 0);
}

TEST(Fixture, XingTagSitsAfterTheSideInformation) {
    const Bytes stereo = xingFrame({}, {.frameCount = 0x01020304});
    // Byte 36 is the 4-byte header plus 32 bytes of MPEG-1 stereo side information; the frame
    // count is big-endian and ends at byte 47.
    EXPECT_EQ(std::string(stereo.begin() + 36, stereo.begin() + 40), "Xing");
    EXPECT_EQ(stereo[47], 0x04);
    const Bytes mono25 = xingFrame(
        {.versionIndex = kMpeg25, .bitRateKbps = 64, .sampleRateHz = 11025, .channelMode = kMono},
        {.tag = "Info"});
    // MPEG-2.5 mono has 9 bytes of side information, so the tag starts at 4 + 9 = 13.
    EXPECT_EQ(std::string(mono25.begin() + 13, mono25.begin() + 17), "Info");
    const Bytes vbri = vbriFrame({}, 7);
    EXPECT_EQ(std::string(vbri.begin() + 36, vbri.begin() + 40), "VBRI");
    EXPECT_EQ(vbri[53], 7);
}

TEST(Fixture, TempDirGoesAwayWithItsFiles) {
    std::filesystem::path kept;
    {
        TempDir dir;
        kept = dir.write("a.mp3", frame());
        EXPECT_EQ(readFile(kept).size(), 417u);
    }
    // The directory's destructor removed the file written into it.
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace tarvolin::test
