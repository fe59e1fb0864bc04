/*
 * Tests ByteReader over temporary files: 1-based positions, where anything outside the file reads
 * as zero; reads through a small window in any order; forward and backward byte searches; a sink
 * handed the bytes a forward walk has passed; an error naming a missing file; and positions past 4
 * GiB. Each test writes its data with TempDir and checks every read against expectedAt, which
 * applies the same 1-based, zero-outside rule to the source buffer.
 */
#include "core/byte_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/progress.h"
#include "support/mp3_fixture.h"

namespace tarvolin::core {
namespace {

using test::Bytes;
using test::TempDir;

// Byte i is (i × 31 + 7) mod 256, e.g. 7, 38, 69; since 31 is odd, any 256 bytes in a row are all
// different, so a read at the wrong offset shows.
Bytes numbered(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    return b;
}

// Position 1 is b[0]; position 0, negative positions and those past the end give 0.
std::uint8_t expectedAt(const Bytes& b, std::int64_t pos) {
    return pos >= 1 && pos <= static_cast<std::int64_t>(b.size())
               ? b[static_cast<std::size_t>(pos - 1)]
               : 0;
}

TEST(ByteReader, PositionsAreOneBasedAndOutsideReadsZero) {
    TempDir dir;
    const Bytes data = numbered(100);
    ByteReader reader(dir.write("a.bin", data));
    EXPECT_EQ(reader.size(), 100);
    EXPECT_EQ(reader.byteAt(1), data[0]);
    EXPECT_EQ(reader.byteAt(100), data[99]);
    EXPECT_EQ(reader.byteAt(101), 0);
    EXPECT_EQ(reader.byteAt(0), 0);
    EXPECT_EQ(reader.byteAt(-5), 0);
    // Straddles the end: two file bytes, then two zeros.
    const std::uint8_t* tail = reader.bytesAt(99, 4);
    EXPECT_EQ(tail[0], data[98]);
    EXPECT_EQ(tail[1], data[99]);
    EXPECT_EQ(tail[2], 0);
    EXPECT_EQ(tail[3], 0);
}

// A tiny window makes every access pattern cross window edges: forwards, backwards and at random.
TEST(ByteReader, SmallWindowSeesTheSameBytesInEveryDirection) {
    TempDir dir;
    const Bytes data = numbered(1000);
    ByteReader reader(dir.write("a.bin", data), 16);
    // Each step asks for four bytes and checks the last, so the window must reach three bytes
    // ahead as it moves forward.
    for (std::int64_t pos = -3; pos <= 1004; ++pos) {
        ASSERT_EQ(reader.bytesAt(pos, 4)[3], expectedAt(data, pos + 3)) << pos;
    }
    for (std::int64_t pos = 1004; pos >= -3; --pos) {
        const std::uint8_t* b = reader.bytesAt(pos, 4);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(b[k], expectedAt(data, pos + k)) << pos;
        }
    }
    std::mt19937 random(42);
    std::uniform_int_distribution<std::int64_t> anywhere(-20, 1020);
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t pos = anywhere(random);
        ASSERT_EQ(reader.byteAt(pos), expectedAt(data, pos)) << pos;
    }
    Bytes big(300);
    // Positions -10 to 0 come back as 11 zeros, followed by the file's first 289 bytes.
    reader.read(-10, big.data(), big.size());  // larger than the window
    for (std::int64_t k = 0; k < 300; ++k) {
        ASSERT_EQ(big[static_cast<std::size_t>(k)], expectedAt(data, k - 10));
    }
}

TEST(ByteReader, FindsValuesAcrossWindows) {
    TempDir dir;
    Bytes data(500, 0);
    data[9] = 0xFF;    // position 10
    data[250] = 0xFF;  // position 251
    ByteReader reader(dir.write("a.bin", data), 16);
    // find returns a 1-based position, or one past the range's end when the range holds none, e.g.
    // 501 for 252 to 500, and 251 for 11 to 250.
    EXPECT_EQ(reader.find(0xFF, 1, 500), 10);
    EXPECT_EQ(reader.find(0xFF, 11, 500), 251);
    EXPECT_EQ(reader.find(0xFF, 252, 500), 501);
    EXPECT_EQ(reader.find(0xFF, 11, 250), 251);  // none inside: one past the end
    // findLast searches down from its first argument to its second; when none is found it returns
    // one below the lower end, e.g. 1 for 9 down to 2.
    EXPECT_EQ(reader.findLast(0xFF, 500, 1), 251);
    EXPECT_EQ(reader.findLast(0xFF, 250, 1), 10);
    EXPECT_EQ(reader.findLast(0xFF, 9, 2), 1);
}

// What a sink was handed, and where the reader had been asked to look each time.
struct RecordingSink : ByteSink {
    struct Taken {
        std::int64_t pos;
        Bytes bytes;
        // Set by the test from asked, not by the reader.
        std::int64_t askedBefore;  // the furthest position asked for before it was handed
    };
    std::vector<Taken> taken;
    // The test updates this before each read, so every handed chunk records how far the walk had
    // got.
    std::int64_t asked = 0;
    void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) override {
        taken.push_back({pos, Bytes(bytes, bytes + n), asked});
    }
};

// A walk forward, in steps of a few bytes to a few KiB and searches through junk, hands its sink
// every byte of the file once, in order, each only after the walk has asked for a later one.
TEST(ByteReader, WalkForwardHandsEveryByteOnceAfterPassingIt) {
    TempDir dir;
    const Bytes data = numbered(1'000'003);
    // Windows of 64 and 256 KiB over about 1 MB, so each slides many times during the walk.
    for (const std::size_t window : {std::size_t{64} << 10, std::size_t{256} << 10}) {
        SCOPED_TRACE(window);
        ByteReader reader(dir.write("a.bin", data), window);
        RecordingSink sink;
        reader.setSink(&sink);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::int64_t> step(1, 3000);
        for (std::int64_t pos = 1; pos <= reader.size(); pos += step(random)) {
            sink.asked = pos;
            // Every seventh position also searches for the value 100 bytes ahead, which the linear
            // scan finds at most 100 bytes on, so searches also pull the window forward.
            if (pos % 7 == 0) {
                const std::uint8_t value = expectedAt(data, pos + 100);
                std::int64_t first = pos;
                while (expectedAt(data, first) != value) {
                    ++first;
                }
                ASSERT_EQ(reader.find(value, pos, reader.size()), first);
            }
            const std::uint8_t* b = reader.bytesAt(pos, 4);
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(b[k], expectedAt(data, pos + k)) << pos;
            }
        }
        // Set past the end so the bytes handed by the final flush count as passed.
        sink.asked = reader.size() + 1;
        reader.flushToSink();
        std::int64_t next = 1;
        for (const auto& t : sink.taken) {
            // Each chunk must start where the previous one ended, so no byte is skipped or handed
            // twice.
            ASSERT_EQ(t.pos, next);
            next += static_cast<std::int64_t>(t.bytes.size());
            // A chunk may end only before the furthest position asked for when it was handed.
            ASSERT_LE(next, t.askedBefore);
            for (std::size_t k = 0; k < t.bytes.size(); ++k) {
                ASSERT_EQ(t.bytes[k], expectedAt(data, t.pos + static_cast<std::int64_t>(k)));
            }
        }
        // The handed chunks together cover the whole file, from position 1 to size.
        EXPECT_EQ(next, reader.size() + 1);
    }
}

TEST(ByteReader, MissingFileThrowsNamingIt) {
    TempDir dir;
    try {
        ByteReader reader(dir.file("missing.mp3"));
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.mp3"), std::string::npos) << e.what();
    }
}

TEST(ByteReader, ReadsBeyondFourGibibytes) {
    TempDir dir;
    const auto path = dir.file("big.bin");
    // 2^32 + 12345, beyond anything a 32-bit offset can hold.
    const std::int64_t far = (std::int64_t{1} << 32) + 12345;  // 1-based position
    {
        std::ofstream out(path, std::ios::binary);
        // Seeking to the 0-based offset far − 1 and writing two bytes makes a file of far + 1
        // bytes, zeros before them.
        out.seekp(far - 1);
        out.write("\xAB\xCD", 2);
    }
    ByteReader reader(path);
    EXPECT_EQ(reader.size(), far + 1);
    EXPECT_EQ(reader.byteAt(far), 0xAB);
    EXPECT_EQ(reader.byteAt(far + 1), 0xCD);
    EXPECT_EQ(reader.byteAt(far + 2), 0);
    // A backward search over 101 bytes ends at far, so searches also work at 64-bit positions.
    EXPECT_EQ(reader.findLast(0xAB, far + 1, far - 100), far);
}

}  // namespace
}  // namespace tarvolin::core
