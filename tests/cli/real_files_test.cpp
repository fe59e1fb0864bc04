// The core on real encoder-made files: what the scan and the full analysis find must agree with
// what ffprobe and mpg123 found in the same files.

#include <gtest/gtest.h>

#include "cli/expected_files.h"
#include "core/byte_reader.h"
#include "core/frame_analysis.h"
#include "core/frame_header.h"
#include "core/mp3_file.h"

namespace tarvolin {
namespace {

using test::ExpectedFile;

int versionIndexOf(const std::string& version) {
    return version == "1" ? 3 : version == "2" ? 2 : 0;
}

TEST(RealFiles, TheIndependentReadersAgree) {
    for (const ExpectedFile& f : test::expectedFiles()) {
        EXPECT_EQ(f.framesFfprobe, f.framesMpg123) << f.file;
        EXPECT_EQ(std::filesystem::file_size(f.path()), static_cast<std::uintmax_t>(f.size))
            << f.file;
    }
}

TEST(RealFiles, ScanFindsTheAudioAndItsFirstHeader) {
    for (const ExpectedFile& f : test::expectedFiles()) {
        SCOPED_TRACE(f.file);
        core::Mp3FileRecord r;
        ASSERT_TRUE(core::scanMp3File(f.path(), r));
        EXPECT_EQ(r.path, f.path());
        EXPECT_EQ(r.fileSize, f.size);
        EXPECT_EQ(r.layerIndex, 4 - f.layer);
        EXPECT_EQ(r.versionIndex, versionIndexOf(f.version));
        EXPECT_EQ(core::sampleRateHz(r.versionIndex, r.sampleRateIndex), f.sampleRate);
        EXPECT_EQ(r.channelMode == 3, f.channels == 1);
        EXPECT_EQ(r.hasId3v1, f.id3v1);
        EXPECT_EQ(r.hasId3v2, f.id3v2);
        // An encoder's "Info" frame describes a constant-bit-rate file; only "Xing" means VBR.
        EXPECT_EQ(r.isVbr(), f.vbrTag == "Xing");
        EXPECT_EQ(r.audioStart, f.audioFirst);
        EXPECT_EQ(r.audioEnd, f.audioLast);
        // VBR: the Xing frame's count. CBR: the estimate from the audio's length, which for
        // these files of whole frames rounds to the true count.
        EXPECT_EQ(r.frameCount, f.framesFfprobe);
        // No stray bytes in any of them: the encoders' header frames and tags are not data.
        EXPECT_LT(r.leadingDataEnd, r.leadingDataStart);
        EXPECT_EQ(r.lastAudioByte, r.audioEnd);
        EXPECT_EQ(r.trailingDataEnd, r.lastAudioByte);
    }
}

TEST(RealFiles, AnalysisFindsEveryFrameTheDecodersFound) {
    for (const ExpectedFile& f : test::expectedFiles()) {
        SCOPED_TRACE(f.file);
        core::Mp3FileRecord r;
        ASSERT_TRUE(core::scanMp3File(f.path(), r));
        core::FrameIndex index;
        core::NoProgress progress;
        const std::int64_t count = core::analyseFrames(r, index, progress);
        ASSERT_EQ(count, f.framesFfprobe + 1);
        core::ByteReader reader(f.path());
        const std::vector<std::int64_t> positions = core::listPositions(index, reader);
        ASSERT_EQ(static_cast<std::int64_t>(positions.size()), count - 1);
        const auto at = [&](std::int64_t k) { return positions[static_cast<std::size_t>(k - 1)]; };
        EXPECT_EQ(at(1), f.audioFirst);

        // Each frame starts where the one before it ends, and the last one ends the audio.
        for (std::int64_t k = 1; k < count; ++k) {
            const std::uint8_t* b = reader.bytesAt(at(k), 4);
            ASSERT_TRUE(core::isValidHeader(b)) << "frame " << k;
            const std::int64_t end = at(k) + core::frameLength(core::decodeHeader(b)) - 1;
            if (k + 1 < count) {
                ASSERT_EQ(at(k + 1), end + 1) << "frame " << k;
            } else {
                EXPECT_EQ(end, f.audioLast);
            }
        }
    }
}

}  // namespace
}  // namespace tarvolin
