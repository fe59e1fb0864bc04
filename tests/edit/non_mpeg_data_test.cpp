/*
 * These tests check the dump of non-MPEG data. Each builds a stream with junk or a cut-off frame
 * around the audio and scans it. It then checks which side holds extra data, the byte count the
 * dump returns and the exact bytes it writes, with ID3 tags left out. A final test checks that the
 * dump refuses an existing output file.
 */
#include "edit/non_mpeg_data.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tarvolin::edit {
namespace {

using namespace tarvolin::test;

TEST(NonMpegData, DumpsTheLeadingThenTheTrailingBytes) {
    TempDir dir;
    StreamBuilder b;
    // 3 junk bytes of 0x41 before the audio and 5 of 0x42 after it, with tags outside both, so the
    // expected count is 3 + 5 = 8.
    b.id3v2(20).junk(3, 0x41).frames({}, 10).junk(5, 0x42).id3v1({.title = "T"});
    const auto record = test::scanned(dir.write("song.mp3", b.data()));
    ASSERT_TRUE(hasLeadingData(record));
    ASSERT_TRUE(hasTrailingData(record));
    EXPECT_EQ(dumpNonMpegData(record, dir.file("mpegdata.txt")), 8);
    EXPECT_EQ(readFile(dir.file("mpegdata.txt")),
              (Bytes{0x41, 0x41, 0x41, 0x42, 0x42, 0x42, 0x42, 0x42}));
}

TEST(NonMpegData, ATruncatedLastFrameIsTrailingData) {
    TempDir dir;
    StreamBuilder b;
    // The first 100 bytes of one more frame, too short to be a frame, so they count as trailing
    // data.
    b.frames({}, 10).bytes(test::slice(frame({}), 1, 101));
    const auto record = test::scanned(dir.write("song.mp3", b.data()));
    EXPECT_FALSE(hasLeadingData(record));
    ASSERT_TRUE(hasTrailingData(record));
    EXPECT_EQ(dumpNonMpegData(record, dir.file("d.txt")), 100);
    EXPECT_EQ(readFile(dir.file("d.txt")), test::slice(frame({}), 1, 101));
}

TEST(NonMpegData, NeverReplacesAFile) {
    TempDir dir;
    StreamBuilder b;
    b.junk(1).frames({}, 10);
    const auto record = test::scanned(dir.write("song.mp3", b.data()));
    // The dump must throw rather than overwrite this one-byte file, and leave no other file
    // behind.
    const auto out = dir.write("mpegdata.txt", {9});
    EXPECT_THROW(dumpNonMpegData(record, out), std::exception);
    EXPECT_EQ(readFile(out), Bytes{9});
    EXPECT_EQ(test::listing(dir.path()), (std::vector<std::string>{"mpegdata.txt", "song.mp3"}));
}

}  // namespace
}  // namespace tarvolin::edit
