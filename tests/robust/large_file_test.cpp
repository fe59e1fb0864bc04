// A file over 4 GiB made of real encoder frames, scanned, analysed, trimmed, split and joined,
// with cuts at the frames that hold the 2 GiB and the 4 GiB bytes: every position the program
// keeps must be 64-bit all the way. Slow and about 10 GB of disk: runs only with
// TARVOLIN_LARGE_TESTS=1 (scripts/test --large).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/frame_analysis.h"
#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "edit/job.h"
#include "robust/robust_support.h"
#include "support/mp3_fixture.h"

namespace tarvolin::robust {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The cut bytes: 2^31 is the first value a signed 32-bit integer cannot hold, and 2^32 is the
// first value an unsigned one cannot hold.
constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

// Only the exact text "1" turns the test on; unset, empty or any other value leaves it skipped.
bool largeTestsWanted() {
    const char* wanted = std::getenv("TARVOLIN_LARGE_TESTS");
    return wanted != nullptr && std::string(wanted) == "1";
}

// A failed scan is recorded as a test failure, but the record is still returned, so the caller
// goes on with whatever the scan filled in.
core::Mp3FileRecord scanned(const fs::path& path) {
    core::Mp3FileRecord r;
    EXPECT_TRUE(core::scanMp3File(path, r)) << path;
    return r;
}

// The whole audio frames of a real encoder file, as one block, and where each frame starts in
// it (0-based).
struct FrameBlock {
    Bytes bytes;
    std::vector<std::int64_t> starts;
};

// audioStart and audioEnd are 1-based and inclusive, so the copy runs from 0-based audioStart - 1
// to audioEnd. Subtracting audioStart from each listed position makes it a 0-based offset in the
// block, so the first frame sits at 0.
FrameBlock realFrames(const fs::path& file) {
    const core::Mp3FileRecord r = scanned(file);
    core::FrameIndex index;
    core::NoProgress progress;
    core::analyseFrames(r, index, progress);
    const Bytes all = test::readFile(file);
    FrameBlock block;
    block.bytes.assign(all.begin() + (r.audioStart - 1), all.begin() + r.audioEnd);
    core::ByteReader reader(file);
    for (const std::int64_t pos : core::listPositions(index, reader)) {
        block.starts.push_back(pos - r.audioStart);
    }
    return block;
}

// The block written again and again until the file passes 4 GiB, then an ID3v1 tag.
class BigFile {
public:
    BigFile(const fs::path& path, FrameBlock block) : path_(path), block_(std::move(block)) {
        const auto blockLength = static_cast<std::int64_t>(block_.bytes.size());
        // Whole blocks enough to pass 4 GiB plus a 64 MiB margin, rounded up by the + 1. For
        // example, a 2,000,000-byte block gives 4,362,076,160 / 2,000,000 = 2181, plus 1, so 2182
        // copies, about 4.36 GB.
        copies_ = (k4GiB + (64 << 20)) / blockLength + 1;
        std::ofstream out(path, std::ios::binary);
        for (std::int64_t c = 0; c < copies_; ++c) {
            out.write(reinterpret_cast<const char*>(block_.bytes.data()),
                      static_cast<std::streamsize>(blockLength));
        }
        // The tag after the audio gives the scan a title to find and makes the file size
        // audioBytes() + 128, which the test checks.
        const auto tag = core::buildId3v1Tag({.title = "Large", .genreItem = 1});
        out.write(reinterpret_cast<const char*>(tag.data()),
                  static_cast<std::streamsize>(tag.size()));
        // A failed write, such as a full disk, throws here so that no test runs on a short file.
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

    const fs::path& path() const { return path_; }
    std::int64_t frames() const {
        return copies_ * static_cast<std::int64_t>(block_.starts.size());
    }
    std::int64_t audioBytes() const {
        return copies_ * static_cast<std::int64_t>(block_.bytes.size());
    }
    // 1-based position of frame k (1..N); k = N + 1 gives the byte after the audio.
    std::int64_t position(std::int64_t k) const {
        const auto perBlock = static_cast<std::int64_t>(block_.starts.size());
        // With P frames per block, k = 1 gives copy 0 and index 0. k = P + 1 gives copy 1 and
        // index 0, one block length further on. k = N + 1 therefore lands on 1 + copies * block
        // length, the byte after the audio.
        const std::int64_t copy = (k - 1) / perBlock;
        const auto i = static_cast<std::size_t>((k - 1) % perBlock);
        return 1 + copy * static_cast<std::int64_t>(block_.bytes.size()) + block_.starts[i];
    }
    // The frame that holds the byte at pos.
    std::int64_t frameHolding(std::int64_t pos) const {
        // Binary search for the last frame whose start is at or before pos. mid rounds up so that
        // low = mid always moves forward. Frame 1 starts at 1, so any pos of at least 1 finds a
        // frame.
        std::int64_t low = 1;
        std::int64_t high = frames();
        while (low < high) {
            const std::int64_t mid = (low + high + 1) / 2;
            if (position(mid) <= pos) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        return low;
    }

private:
    fs::path path_;
    FrameBlock block_;
    std::int64_t copies_ = 0;
};

// Whether length bytes of a from 1-based position aPos equal those of b from bPos.
::testing::AssertionResult sameBytes(const fs::path& a, std::int64_t aPos, const fs::path& b,
                                     std::int64_t bPos, std::int64_t length) {
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    // The seeks are 0-based, hence the - 1.
    inA.seekg(aPos - 1);
    inB.seekg(bPos - 1);
    std::vector<char> bufA(4 << 20);
    std::vector<char> bufB(bufA.size());
    // The comparison goes in 4 MiB chunks. A short read on either file, for example past its end,
    // fails the check instead of comparing partial data.
    for (std::int64_t done = 0; done < length;) {
        const auto n = static_cast<std::streamsize>(
            std::min<std::int64_t>(length - done, static_cast<std::int64_t>(bufA.size())));
        if (!inA.read(bufA.data(), n) || !inB.read(bufB.data(), n)) {
            return ::testing::AssertionFailure() << "short read at " << done;
        }
        if (!std::equal(bufA.begin(), bufA.begin() + n, bufB.begin())) {
            return ::testing::AssertionFailure()
                   << a << " at " << aPos + done << " differs from " << b << " at " << bPos + done;
        }
        done += n;
    }
    return ::testing::AssertionSuccess();
}

// Reads four bytes at 1-based pos, most significant first; bytes past the end of the file stay
// zero.
std::uint32_t bigEndian32At(const fs::path& path, std::int64_t pos) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(pos - 1);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

class LargeFile : public ::testing::Test {
protected:
    // Every test in the fixture is skipped unless largeTestsWanted().
    void SetUp() override {
        if (!largeTestsWanted()) {
            GTEST_SKIP() << "set TARVOLIN_LARGE_TESTS=1 (scripts/test --large) to run";
        }
    }

    // A job that does not end as done is recorded as a failure with its error text; its result is
    // returned either way.
    edit::RunResult run(const edit::Job& job) {
        core::NoProgress progress;
        edit::RunResult r = edit::runJob(job, progress);
        EXPECT_EQ(r.outcome, edit::Outcome::done) << r.error;
        return r;
    }

    test::TempDir dir_;
    fs::path data_ = TARVOLIN_TEST_DATA;
};

// One test for all the steps, so the file is written once.
TEST_F(LargeFile, OverFourGibibytesScanAnalyseTrimSplitJoin) {
    // The constructor writes the whole file before anything else runs; a write failure throws out
    // of the test.
    const BigFile big(dir_.file("big.mp3"), realFrames(data_ / "lame_cbr128_44k_stereo.mp3"));
    const std::int64_t n = big.frames();
    const std::int64_t at2GiB = big.frameHolding(k2GiB);
    const std::int64_t at4GiB = big.frameHolding(k4GiB);
    ASSERT_GT(big.audioBytes(), k4GiB);
    RecordProperty("frames", std::to_string(n));
    RecordProperty("frameHolding2GiB", std::to_string(at2GiB));
    RecordProperty("frameHolding4GiB", std::to_string(at4GiB));
    // Frames must follow the one holding byte 4 GiB so that the trim below has something to drop
    // at the end.
    ASSERT_GT(n, at4GiB);

    const core::Mp3FileRecord record = scanned(big.path());
    // The size is the audio plus the 128-byte tag, and the audio starts at byte 1 because nothing
    // was written before it.
    EXPECT_EQ(record.fileSize, big.audioBytes() + 128);
    EXPECT_EQ(record.audioStart, 1);
    EXPECT_EQ(record.audioEnd, big.audioBytes());
    EXPECT_TRUE(record.hasId3v1);
    EXPECT_EQ(record.title, "Large");
    EXPECT_EQ(record.bitRateText, "128");
    // The scan's count is an estimate, allowed to be off by 0.1% of the real count.
    EXPECT_LE(std::abs(record.frameCount - n), n / 1000) << "estimate " << record.frameCount;

    {
        SCOPED_TRACE("analysis: every frame where it was written");
        core::FrameIndex index;
        core::NoProgress progress;
        // The return is one more than the frames written; the same n + 1 is expected from the
        // joined file below.
        ASSERT_EQ(core::analyseFrames(record, index, progress), n + 1);
        // The index holds only every stride-th position, so at(k) reaches the others by reading
        // the file; checking all n frames covers those read positions too.
        EXPECT_GT(index.stride(), 1) << "the index keeps a bounded number of positions";
        core::ByteReader reader(record.path);
        std::int64_t wrong = 0;
        for (std::int64_t k = 1; k <= n; ++k) {
            // Each mismatch adds 1, the value of a true comparison.
            wrong += index.at(k, reader) != big.position(k);
        }
        EXPECT_EQ(wrong, 0);
    }

    {
        SCOPED_TRACE("the command line shows the 64-bit values");
        const ChildResult info =
            runProgram({cliPath().string(), "info", "--json", big.path().string()});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("\"fileSize\":" + std::to_string(record.fileSize)),
                  std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find("\"audioEnd\":" + std::to_string(record.audioEnd)),
                  std::string::npos)
            << info.out;
    }

    {
        SCOPED_TRACE("trim: from the frame holding byte 2 GiB to the one holding byte 4 GiB");
        const fs::path out = dir_.file("trim.mp3");
        // Drops at2GiB - 1 frames at the start and n - at4GiB at the end, keeping frames at2GiB
        // through at4GiB inclusive.
        const edit::RunResult r =
            run(edit::TrimJob{record, at2GiB - 1, n - at4GiB, out, std::nullopt});
        EXPECT_EQ(r.frameCount, n + 1);
        // The kept length runs from the start of frame at2GiB to the start of the frame after
        // at4GiB.
        const std::int64_t length = big.position(at4GiB + 1) - big.position(at2GiB);
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(out)), length);
        EXPECT_TRUE(sameBytes(out, 1, big.path(), big.position(at2GiB), length));
        fs::remove(out);
    }

    {
        SCOPED_TRACE("split: sections that end just before the 2 GiB and the 4 GiB frames");
        // Section 1 ends at frame at2GiB - 1, so section 2 starts with the frame holding byte 2
        // GiB. The count rounds up: with n = 10 and 4 per section, there are 3 sections and the
        // last holds 2 frames.
        const std::int64_t perSection = at2GiB - 1;
        const std::int64_t sections = (n + perSection - 1) / perSection;
        std::vector<fs::path> outs;
        for (std::int64_t s = 1; s <= sections; ++s) {
            outs.push_back(dir_.file("part" + std::to_string(s) + ".mp3"));
        }
        run(edit::SplitJob{record, perSection, outs, std::nullopt});
        for (std::int64_t s = 1; s <= sections; ++s) {
            const std::int64_t first = (s - 1) * perSection + 1;
            // The min keeps the last section from running past frame n.
            const std::int64_t last = std::min(n, s * perSection);
            const std::int64_t length = big.position(last + 1) - big.position(first);
            const auto& out = outs[static_cast<std::size_t>(s - 1)];
            EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(out)), length) << out;
            EXPECT_TRUE(sameBytes(out, 1, big.path(), big.position(first), length));
            fs::remove(out);
        }
    }

    {
        SCOPED_TRACE("join: a small VBR file and the big one, a Xing frame in front");
        const core::Mp3FileRecord small = scanned(data_ / "lame_vbr_v2_44k_stereo.mp3");
        const fs::path out = dir_.file("join.mp3");
        run(edit::JoinJob{{small, record}, out, true, std::nullopt});
        const core::Mp3FileRecord joined = scanned(out);
        // Everything before the joined file's audio is the Xing frame put in front.
        const std::int64_t xingLength = joined.audioStart - 1;
        const std::int64_t smallLength = small.audioEnd - small.audioStart + 1;
        const auto size = static_cast<std::int64_t>(fs::file_size(out));
        // The expected size leaves no room for the big file's ID3v1 tag: only the two audio ranges
        // follow the Xing frame.
        EXPECT_EQ(size, xingLength + smallLength + big.audioBytes());
        EXPECT_TRUE(sameBytes(out, joined.audioStart, small.path, small.audioStart, smallLength));
        EXPECT_TRUE(
            sameBytes(out, joined.audioStart + smallLength, big.path(), 1, big.audioBytes()));

        core::FrameIndex smallIndex;
        core::NoProgress progress;
        // The - 1 removes the extra count that analyseFrames returns, as checked with n + 1 above.
        const std::int64_t smallFrames = core::analyseFrames(small, smallIndex, progress) - 1;
        EXPECT_EQ(joined.frameCount, 1 + smallFrames + n) << "the Xing frame count";
        // The 32-bit big-endian field at 1-based byte 49 must read as all ones: a total over 4 GiB
        // is held at the largest 32-bit value and does not wrap.
        EXPECT_EQ(bigEndian32At(out, 45 + 4), 0xFFFFFFFFu) << "byte count, held to 32 bits";
        core::FrameIndex index;
        EXPECT_EQ(core::analyseFrames(joined, index, progress), smallFrames + n + 1);
        fs::remove(out);
    }
}

}  // namespace
}  // namespace tarvolin::robust
