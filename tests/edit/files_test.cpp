#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "edit/writer/copy_range.h"
#include "edit/writer/files.h"
#include "edit/writer/temp_names.h"
#include "fakes.h"

namespace tarvolin::edit {
namespace {

using tarvolin::test::readFile;
using tarvolin::test::TempDir;
using test::Bytes;
using test::FakePrompter;

Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return b;
}

// While it is written the file has no name at all, so that nothing, not even SIGKILL, can leave
// it behind; once finished it waits for commit under a hidden name beside its target.
TEST(OutputFile, HasNoNameWhileWrittenAndAHiddenOneOnceFinished) {
    TempDir dir;
    const auto target = dir.file("out.mp3");
    {
        OutputFile out(target);
        const Bytes bytes{1, 2, 3};
        out.write(bytes.data(), bytes.size());
        EXPECT_EQ(test::listing(dir.path()), std::vector<std::string>{});
        EXPECT_EQ(out.tempPath(), std::filesystem::path());
        out.finish();
        EXPECT_EQ(out.fd(), -1);
        EXPECT_EQ(out.tempPath().parent_path(), dir.path());
        EXPECT_EQ(out.tempPath().filename().string().rfind(".out.mp3.tarvolin-", 0), 0u);
        EXPECT_EQ(test::listing(dir.path()),
                  std::vector<std::string>{out.tempPath().filename().string()});
        out.commit();
    }
    EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(test::listing(dir.path()), std::vector<std::string>{"out.mp3"});
}

// Committed straight from the descriptor, or after finish from its hidden name.
TEST(OutputFile, AppearsUnderItsNameOnlyWhenCommitted) {
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "still open");
        TempDir dir;
        const auto target = dir.file("out.mp3");
        {
            OutputFile out(target);
            const Bytes bytes{1, 2, 3};
            out.write(bytes.data(), bytes.size());
            if (finished) {
                out.finish();
            }
            EXPECT_FALSE(std::filesystem::exists(target));
            out.commit();
            EXPECT_EQ(out.fd(), -1);
        }
        EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
        EXPECT_EQ(test::listing(dir.path()), std::vector<std::string>{"out.mp3"});
    }
}

TEST(OutputFile, LeavesNothingWhenNotCommitted) {
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "still open");
        TempDir dir;
        {
            OutputFile out(dir.file("out.mp3"));
            const Bytes bytes(100, 9);
            out.write(bytes.data(), bytes.size());
            if (finished) {
                out.finish();
            }
        }
        EXPECT_TRUE(test::listing(dir.path()).empty());
    }
}

TEST(OutputFile, TakesANameOfTheLongestLength) {
    TempDir dir;
    const auto target = dir.file(std::string(251, 'n') + ".mp3");
    OutputFile out(target);
    out.commit();
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST(OutputFile, NeverReplacesAFile) {
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "still open");
        TempDir dir;
        const auto target = dir.write("out.mp3", {7, 7});
        {
            OutputFile out(target);
            const Bytes bytes{1};
            out.write(bytes.data(), bytes.size());
            if (finished) {
                out.finish();
            }
            EXPECT_THROW(out.commit(), OutputExists);
        }
        EXPECT_EQ(readFile(target), (Bytes{7, 7}));
        EXPECT_EQ(test::listing(dir.path()), std::vector<std::string>{"out.mp3"});
    }
}

TEST(OutputFile, NamesTheFileAndTheReasonWhenItCannotBeCreated) {
    TempDir dir;
    const auto target = dir.file("missing") / "out.mp3";
    try {
        OutputFile out(target);
        FAIL() << "created a file in a missing directory";
    } catch (const core::IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write " + target.string() + ": No such file or directory");
    }
}

// Writes wait for a page boundary, so every way bytes reach the file must see them in order:
// writes of every size across boundaries, cuts inside and before what waits, the kernel copy
// and a write through the descriptor at an earlier position (as the Xing frame is filled).
TEST(OutputFile, KeepsEveryByteInOrderWhateverTheWritesSizes) {
    TempDir dir;
    const Bytes source = pattern(40000);
    const auto in = dir.write("in.bin", source);
    struct Step {
        char what;  // w: write n bytes, t: cut back to n bytes, c: copy n bytes in the kernel,
                    // p: overwrite byte n through the descriptor
        std::int64_t n;
    };
    const std::vector<std::vector<Step>> cases = {
        {{'w', 3}, {'w', 4093}, {'w', 1}, {'w', 8192}, {'w', 5000}},
        {{'w', 100}, {'t', 50}, {'w', 9000}, {'t', 8000}, {'w', 17}, {'t', 8010}},
        {{'w', 4095}, {'c', 300}, {'w', 4000}, {'p', 10}, {'w', 12000}, {'c', 5000}},
        {{'w', 4096}, {'t', 4096}, {'w', 1}, {'p', 4097}, {'t', 0}, {'w', 7}},
    };
    int n = 0;
    for (const auto& steps : cases) {
        SCOPED_TRACE(n);
        const auto target = dir.file("out" + std::to_string(n++));
        const InputFile input(in);
        OutputFile out(target);
        Bytes expected;
        std::int64_t from = 1;  // the source bytes go out in turn
        for (const Step& step : steps) {
            const auto next = [&] {
                const Bytes part = test::slice(source, from, from + step.n);
                from += step.n;
                expected.insert(expected.end(), part.begin(), part.end());
                return part;
            };
            if (step.what == 'w') {
                const Bytes part = next();
                out.write(part.data(), part.size());
            } else if (step.what == 'c') {
                core::NoProgress none;
                CopyMeter meter;
                CopyRange(input, from, step.n, out, none, meter);
                next();
            } else if (step.what == 't') {
                out.truncate(step.n);
                expected.resize(static_cast<std::size_t>(step.n));
            } else {
                const std::uint8_t x = 0x5A;
                ASSERT_EQ(::pwrite(out.fd(), &x, 1, step.n - 1), 1);
                expected[static_cast<std::size_t>(step.n - 1)] = x;
            }
            ASSERT_EQ(out.size(), static_cast<std::int64_t>(expected.size()));
        }
        out.commit();
        EXPECT_EQ(readFile(target), expected);
    }
}

TEST(CopyRange, CopiesExactlyTheRangeAcrossChunkBoundaries) {
    TempDir dir;
    const Bytes source = pattern(3 * kCopyChunk + 12345);
    const auto in = dir.write("in.bin", source);
    struct Case {
        std::int64_t start;
        std::int64_t length;
    };
    const Case cases[] = {{1, 0},
                          {1, 1},
                          {5, kCopyChunk},
                          {kCopyChunk - 2, kCopyChunk + 7},
                          {1, static_cast<std::int64_t>(source.size())},
                          {static_cast<std::int64_t>(source.size()), 1}};
    int n = 0;
    for (const Case& c : cases) {
        const auto target = dir.file("out" + std::to_string(n++));
        const InputFile input(in);
        OutputFile out(target);
        const Bytes head{0xAA, 0xBB};
        out.write(head.data(), head.size());
        test::RecordingProgress progress;
        CopyMeter meter{0, c.length};
        CopyRange(input, c.start, c.length, out, progress, meter);
        out.commit();
        EXPECT_EQ(meter.done, c.length);
        EXPECT_FALSE(progress.badFractions);
        EXPECT_EQ(readFile(target),
                  test::concat({head, test::slice(source, c.start, c.start + c.length)}))
            << c.start << " " << c.length;
    }
}

TEST(CopyRange, CopiesBetweenFileSystems) {
    // The kernel copy refuses some pairs of file systems; the buffered copy takes over.
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm)) {
        GTEST_SKIP() << "no second file system at hand";
    }
    TempDir dir;
    const Bytes source = pattern(2 * kCopyChunk + 3);
    const auto in = dir.write("in.bin", source);
    const auto target = shm / ("tarvolin-copy-test-" + std::to_string(::getpid()));
    {
        const InputFile input(in);
        OutputFile out(target);
        core::NoProgress none;
        CopyMeter meter;
        CopyRange(input, 2, static_cast<std::int64_t>(source.size()) - 1, out, none, meter);
        out.commit();
    }
    EXPECT_EQ(readFile(target),
              test::slice(source, 2, static_cast<std::int64_t>(source.size()) + 1));
    std::filesystem::remove(target);
}

TEST(CopyRange, RefusesARangeOutsideTheFile) {
    TempDir dir;
    const auto in = dir.write("in.bin", pattern(100));
    const InputFile input(in);
    OutputFile out(dir.file("out"));
    core::NoProgress none;
    CopyMeter meter;
    EXPECT_THROW(CopyRange(input, 0, 10, out, none, meter), core::IoError);
    EXPECT_THROW(CopyRange(input, 95, 7, out, none, meter), core::IoError);
    EXPECT_NO_THROW(CopyRange(input, 95, 6, out, none, meter));
}

TEST(CopyRange, StopsWhenCancelled) {
    TempDir dir;
    const auto in = dir.write("in.bin", pattern(3 * kCopyChunk));
    {
        const InputFile input(in);
        OutputFile out(dir.file("out"));
        test::RecordingProgress progress(1);
        CopyMeter meter{0, 3 * kCopyChunk};
        EXPECT_THROW(CopyRange(input, 1, 3 * kCopyChunk, out, progress, meter), core::Cancelled);
        EXPECT_EQ(meter.done, kCopyChunk);
    }
    EXPECT_EQ(test::listing(dir.path()), std::vector<std::string>{"in.bin"});
}

TEST(InputFile, RefusesAFileThatChangedSinceItsScan) {
    TempDir dir;
    core::Mp3FileRecord record;
    record.path = dir.write("in.mp3", pattern(10));
    record.fileSize = 11;
    EXPECT_THROW(InputFile{record}, core::IoError);
    record.fileSize = 10;
    EXPECT_NO_THROW(InputFile{record});
}

// The engine words the refusals of its inputs its own way; the refusal itself is the core's.
TEST(InputFile, SaysWhyItCannotUseAnInput) {
    TempDir dir;
    const auto missing = dir.file("missing.mp3");
    const auto folder = dir.file("folder.mp3");
    std::filesystem::create_directory(folder);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {missing, "Cannot open " + missing.string() + ": No such file or directory"},
        {folder, "Cannot read " + folder.string() + ": not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        try {
            InputFile input(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const core::IoError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace tarvolin::edit

namespace tarvolin::edit {
namespace {

// The id of a process that has ended, for names a killed run would have left.
long deadPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A run killed outright leaves its finished sections under hidden names; the next run into the
// directory removes those whose writer is gone, and nothing else.
TEST(StaleTemporaries, OnlyThoseOfEndedWritersAreRemoved) {
    TempDir dir;
    const std::string dead = ".a.mp3.tarvolin-" + std::to_string(deadPid()) + ".123-Ab3dEf";
    // Our own id with another start time: the id of an ended run, reused since.
    const std::string reused = ".b.mp3.tarvolin-" + std::to_string(::getpid()) + ".1-xYz123";
    const std::string ours = temporaryStem(dir.file("c.mp3")) + "q1w2e3";
    const std::vector<std::string> kept = {
        ours,
        ".d.mp3.tarvolin-Qw3rTy",  // no owner in it: not ours to judge
        ".e.mp3.tarvolin-12x.5-abcdef",
        "song.mp3",
        ".hidden",
    };
    for (const auto& name : kept) {
        tarvolin::test::writeFile(dir.file(name), {1});
    }
    tarvolin::test::writeFile(dir.file(dead), {1});
    tarvolin::test::writeFile(dir.file(reused), {1});
    const std::string deadDir = ".f.mp3.tarvolin-" + std::to_string(deadPid()) + ".9-abcdef";
    std::filesystem::create_directory(dir.file(deadDir));
    const std::string deadLink = ".g.mp3.tarvolin-" + std::to_string(deadPid()) + ".9-abcdef";
    std::filesystem::create_symlink("song.mp3", dir.file(deadLink));

    removeStaleTemporaries(dir.path());

    std::vector<std::string> expected = kept;
    expected.push_back(deadDir);
    expected.push_back(deadLink);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::listing(dir.path()), expected);
}

}  // namespace
}  // namespace tarvolin::edit
