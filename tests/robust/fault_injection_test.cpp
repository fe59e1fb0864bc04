// Faults met half way through a save: the disk fills up, the output directory cannot be
// written, an input cannot be read or changes after it was listed, the user cancels. After each
// the run must say which file failed and why, leave no output or temporary file behind, and
// leave every input byte for byte as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

#include "robust/engine_cases.h"

namespace tarvolin::robust {
namespace {

using edit::Outcome;

// Cancels at its n-th poll (1-based); counts the polls either way.
class CancelAt final : public core::Progress {
public:
    explicit CancelAt(int n) : n_(n) {}
    void status(const std::string&) override {}
    void fraction(std::int64_t, std::int64_t) override {}
    bool cancelled() override { return ++polls == n_; }
    int polls = 0;

private:
    int n_;
};

// Does something to the files at the first progress report after a status text, that is once
// the step is under way, the way another program could meddle while the run goes on.
class Meddler final : public core::Progress {
public:
    Meddler(std::string afterStatus, std::function<void()> act)
        : afterStatus_(std::move(afterStatus)), act_(std::move(act)) {}
    void status(const std::string& text) override { armed_ = armed_ || text == afterStatus_; }
    void fraction(std::int64_t, std::int64_t) override {
        if (armed_ && act_) {
            std::exchange(act_, nullptr)();
        }
    }
    bool cancelled() override { return false; }
    bool acted() const { return !act_; }

private:
    std::string afterStatus_;
    std::function<void()> act_;
    bool armed_ = false;
};

class FaultInjection : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override {
        before_ = inputs_.fingerprints();
        std::filesystem::create_directory(outDir_);
    }

    void expectInputsUnchanged() const {
        EXPECT_EQ(inputs_.fingerprints(), before_) << "an input changed";
    }

    // A failed run: its message names a file of the run and gives the system's reason, and the
    // output directory holds nothing at all.
    void expectCleanFailure(const Observed& o, const std::string& file,
                            const std::string& reason) const {
        RecordProperty("error", o.error);
        EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
        EXPECT_NE(o.error.find(file), std::string::npos) << o.error;
        EXPECT_NE(o.error.find(reason), std::string::npos) << o.error;
        EXPECT_EQ(o.outDir, std::vector<std::string>{}) << "left behind";
        expectInputsUnchanged();
    }

    edit::Job job() const { return makeJob(GetParam(), inputs_, outDir_); }

    Inputs inputs_;
    test::TempDir work_;
    std::filesystem::path outDir_ = work_.path() / "out";
    std::map<std::filesystem::path, Fingerprint> before_;
};

// The full run first, to learn its outputs and how often it polls; then a cancel at every poll.
// Batch keeps the files it finished before the cancel, whole; nothing else may remain.
TEST_P(FaultInjection, CancelAtEveryPollLeavesNothingHalfWritten) {
    CancelAt never(0);
    const Observed full = runAndObserve(job(), outDir_, never);
    ASSERT_EQ(outcomeName(full.outcome), "done") << full.error;
    ASSERT_GT(never.polls, 3);
    RecordProperty("polls", never.polls);
    std::map<std::string, Fingerprint> finished;
    for (const auto& name : full.outDir) {
        finished[name] = fingerprint(outDir_ / name);
    }
    std::filesystem::remove_all(outDir_);

    for (int n = 1; n <= never.polls; ++n) {
        SCOPED_TRACE("cancelled at poll " + std::to_string(n) + " of " +
                     std::to_string(never.polls));
        std::filesystem::create_directory(outDir_);
        CancelAt cancel(n);
        const Observed o = runAndObserve(job(), outDir_, cancel);
        EXPECT_EQ(outcomeName(o.outcome), "cancelled");
        const bool batch = GetParam() == Tool::batchSplit;
        for (const auto& name : o.outDir) {
            ASSERT_TRUE(batch && finished.count(name)) << name << " left behind";
            EXPECT_EQ(fingerprint(outDir_ / name), finished[name]) << name << " is not whole";
        }
        expectInputsUnchanged();
        std::filesystem::remove_all(outDir_);
    }
}

// ENOSPC: a tmpfs smaller than the output, where the test may mount one.
TEST_P(FaultInjection, DiskFullOnASmallTmpfs) {
    if (!mountTmpfs(outDir_, 512 * 1024)) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount namespaces); "
                        "FileSizeLimit covers the same path with EFBIG";
    }
    core::NoProgress progress;
    const Observed o = runAndObserve(job(), outDir_, progress);
    unmount(outDir_);
    expectCleanFailure(o, outDir_.string(), std::strerror(ENOSPC));
}

// EFBIG: the same failure through a file-size limit, which works anywhere.
TEST_P(FaultInjection, FileSizeLimitReached) {
    const Observed o = runAndObserveInChild(job(), outDir_, {.fileSizeLimit = 512 * 1024});
    expectCleanFailure(o, outDir_.string(), std::strerror(EFBIG));
}

// EROFS: the output directory on a read-only mount.
TEST_P(FaultInjection, ReadOnlyOutputDirectory) {
    if (!mountTmpfs(outDir_, 1 << 20, true)) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount namespaces)";
    }
    core::NoProgress progress;
    const Observed o = runAndObserve(job(), outDir_, progress);
    unmount(outDir_);
    expectCleanFailure(o, outDir_.string(), std::strerror(EROFS));
}

// EACCES: a directory without write permission, run as an ordinary user (root ignores the
// permission bits, so a root test run drops to nobody in a child).
TEST_P(FaultInjection, OutputDirectoryWithoutWritePermission) {
    std::filesystem::permissions(outDir_, std::filesystem::perms(0555));
    const Observed o = runAndObserveInChild(job(), outDir_, {.asNobody = true});
    expectCleanFailure(o, outDir_.string(), std::strerror(EACCES));
}

// Both inputs change between the listing (the scan) and the run; the run must notice, name the
// file and write nothing. Batch lists a source it cannot use among the skipped and goes on.
class InputFault : public FaultInjection {
protected:
    // Open to all, for the runs as nobody.
    void SetUp() override {
        FaultInjection::SetUp();
        std::filesystem::permissions(outDir_, std::filesystem::perms::all);
    }

    bool batch() const { return GetParam() == Tool::batchSplit || GetParam() == Tool::batchJoin; }

    void forEachInput(const std::function<void(const std::filesystem::path&)>& act) const {
        act(inputs_.cbr().path);
        act(inputs_.vbr().path);
    }

    void expectReported(const Observed& o, const std::string& reason) const {
        RecordProperty("error", o.error + (o.skipped.empty() ? "" : " | " + o.skipped.front()));
        EXPECT_EQ(o.outDir, std::vector<std::string>{}) << "left behind";
        const auto namesAnInput = [&](const std::string& text) {
            return text.find(inputs_.cbr().path.string()) != std::string::npos ||
                   text.find(inputs_.vbr().path.string()) != std::string::npos;
        };
        if (batch()) {
            EXPECT_NE(outcomeName(o.outcome), "cancelled");
            ASSERT_EQ(o.skipped.size(), 2u) << o.error;
            for (const auto& line : o.skipped) {
                EXPECT_TRUE(namesAnInput(line)) << line;
            }
            return;
        }
        EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
        EXPECT_TRUE(namesAnInput(o.error)) << o.error;
        EXPECT_NE(o.error.find(reason), std::string::npos) << o.error;
    }
};

TEST_P(InputFault, InputsDeletedAfterTheyWereListed) {
    forEachInput([](const auto& path) { std::filesystem::remove(path); });
    core::NoProgress progress;
    expectReported(runAndObserve(job(), outDir_, progress), std::strerror(ENOENT));
}

TEST_P(InputFault, InputsTruncatedAfterTheyWereListed) {
    if (batch()) {
        GTEST_SKIP() << "a batch scans its sources when it runs: no earlier listing to go stale";
    }
    forEachInput([](const auto& path) { std::filesystem::resize_file(path, 5000); });
    core::NoProgress progress;
    expectReported(runAndObserve(job(), outDir_, progress), "");
}

TEST_P(InputFault, InputsGrownAfterTheyWereListed) {
    if (batch()) {
        GTEST_SKIP() << "a batch scans its sources when it runs: no earlier listing to go stale";
    }
    forEachInput([](const auto& path) {
        const test::Bytes more = test::frame();
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(more.data()),
                  static_cast<std::streamsize>(more.size()));
    });
    core::NoProgress progress;
    expectReported(runAndObserve(job(), outDir_, progress), "");
}

// Opening a FIFO for reading waits for a writer, for ever. The run goes to a child with a time
// limit, so a hang fails this test instead of stalling the suite.
TEST_P(InputFault, InputsReplacedByFifosAfterTheyWereListed) {
    forEachInput([](const auto& path) {
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    });
    const Observed o = runAndObserveInChild(job(), outDir_, {.timeout = std::chrono::seconds(20)});
    expectReported(o, "");
}

TEST_P(InputFault, InputsWithoutReadPermission) {
    forEachInput(
        [](const auto& path) { std::filesystem::permissions(path, std::filesystem::perms::none); });
    const Observed o = runAndObserveInChild(job(), outDir_, {.asNobody = true});
    forEachInput(
        [](const auto& path) { std::filesystem::permissions(path, std::filesystem::perms(0644)); });
    expectReported(o, std::strerror(EACCES));
    expectInputsUnchanged();
}

INSTANTIATE_TEST_SUITE_P(EveryTool, FaultInjection, ::testing::ValuesIn(kAllTools),
                         [](const auto& info) { return toolName(info.param); });
INSTANTIATE_TEST_SUITE_P(EveryTool, InputFault, ::testing::ValuesIn(kAllTools),
                         [](const auto& info) { return toolName(info.param); });

// A join whose inputs change while it runs.
class JoinInputFault : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(outDir_); }
    edit::Job joinJob() const { return makeJob(Tool::join, inputs_, outDir_); }

    Inputs inputs_;
    test::TempDir work_;
    std::filesystem::path outDir_ = work_.path() / "out";
};

// The first input shrinks while the run copies it.
TEST_F(JoinInputFault, FirstInputTruncatedWhileBeingCopied) {
    const auto& cbr = inputs_.cbr().path;
    const Fingerprint vbrBefore = fingerprint(inputs_.vbr().path);
    Meddler meddler("Saving...", [&] { std::filesystem::resize_file(cbr, 1000); });
    const Observed o = runAndObserve(joinJob(), outDir_, meddler);
    RecordProperty("error", o.error);
    ASSERT_TRUE(meddler.acted());
    EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
    EXPECT_NE(o.error.find(cbr.string()), std::string::npos) << o.error;
    EXPECT_EQ(o.outDir, std::vector<std::string>{});
    EXPECT_EQ(fingerprint(inputs_.vbr().path), vbrBefore);
}

// The same output faults through tarvolin-cli: exit status 1 and one line on stderr naming the
// output and the reason.
class CliFault : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(outDir_);
        std::filesystem::permissions(work_.path(), std::filesystem::perms::all);
    }

    ChildResult trim(const ChildOptions& options = {}) const {
        return runProgram({cliPath().string(), "trim", inputs_.vbr().path.string(), "--start",
                           "1000", "-q", "-o", output_.string()},
                          options);
    }

    void expectCleanFailure(const ChildResult& r, const std::string& reason) const {
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(output_.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(listTree(outDir_), std::vector<std::string>{});
        EXPECT_EQ(inputs_.fingerprints(), before_);
    }

    Inputs inputs_;
    std::map<std::filesystem::path, Fingerprint> before_ = inputs_.fingerprints();
    test::TempDir work_;
    std::filesystem::path outDir_ = work_.path() / "out";
    std::filesystem::path output_ = outDir_ / "trimmed.mp3";
};

TEST_F(CliFault, DiskFull) {
    if (!mountTmpfs(outDir_, 512 * 1024)) {
        GTEST_SKIP() << "cannot mount a tmpfs here; FileSizeLimit covers the same path";
    }
    const ChildResult r = trim();
    unmount(outDir_);
    expectCleanFailure(r, std::strerror(ENOSPC));
}

TEST_F(CliFault, FileSizeLimit) {
    expectCleanFailure(trim({.fileSizeLimit = 512 * 1024}), std::strerror(EFBIG));
}

TEST_F(CliFault, ReadOnlyOutputDirectory) {
    if (!mountTmpfs(outDir_, 1 << 20, true)) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const ChildResult r = trim();
    unmount(outDir_);
    expectCleanFailure(r, std::strerror(EROFS));
}

TEST_F(CliFault, OutputDirectoryWithoutWritePermission) {
    std::filesystem::permissions(outDir_, std::filesystem::perms(0555));
    expectCleanFailure(trim({.asNobody = true}), std::strerror(EACCES));
}

// An MP3 of constant-rate frames, about `bytes` long: long enough to copy that a signal sent
// once the output is open finds the run still at it.
std::filesystem::path longMp3(const std::filesystem::path& dir, std::size_t bytes) {
    const test::Bytes frame = test::StreamBuilder().frames({}, 1).data();
    const std::string block(reinterpret_cast<const char*>(frame.data()), frame.size());
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20)) {
        chunk += block;
    }
    const std::filesystem::path path = dir / "long.mp3";
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += chunk.size()) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    return path;
}

// The frames of a fixture and then 256 MiB of a hole, for dump-data to copy.
std::filesystem::path longTail(const std::filesystem::path& dir, const std::filesystem::path& mp3) {
    const std::filesystem::path in = dir / "long-tail.mp3";
    std::filesystem::copy_file(mp3, in);
    std::filesystem::resize_file(in, std::filesystem::file_size(in) + (std::uintmax_t{256} << 20));
    return in;
}

// Ctrl-C, a closed terminal, Ctrl-\, the SIGTERM of a shutdown, or the SIGUSR1 or SIGALRM a
// script may send while a command copies: each stops it with 128 + the signal and the
// "interrupted" line, and nothing of the output is left.
TEST_F(CliFault, StopSignalsLeaveNothing) {
    const auto trimIn = longMp3(work_.path(), std::size_t{128} << 20);
    const auto dumpIn = longTail(work_.path(), inputs_.cbr().path);
    const std::vector<std::vector<std::string>> commands = {
        {"trim", "-q", trimIn.string(), "--start", "1000", "-o", output_.string()},
        {"dump-data", "-q", dumpIn.string(), "-o", output_.string()},
    };
    const auto writing = [&](pid_t pid) { return writesInto(pid, outDir_); };
    for (const auto& command : commands) {
        std::vector<std::string> argv = {cliPath().string()};
        argv.insert(argv.end(), command.begin(), command.end());
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
            SCOPED_TRACE(command.front() + " " + strsignal(signal));
            const ChildResult r =
                runProgram(argv, {.interruptWhen = writing, .interruptSignal = signal});
            ASSERT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 128 + signal) << r.err << " signal " << r.signal;
            EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(listTree(outDir_), std::vector<std::string>{});
        }
    }
}

// Bytes process pid has read so far (rchar of /proc/PID/io).
std::int64_t bytesReadBy(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// The walk some commands make before they plan (info --exact, split --floppy) answers a stop
// signal as the run does, instead of dying by it.
TEST_F(CliFault, StopSignalsEndTheWalkBeforeThePlan) {
    const auto in = longMp3(work_.path(), std::size_t{128} << 20);
    const std::vector<std::vector<std::string>> commands = {
        {"info", "--exact", in.string()},
        {"split", "-q", in.string(), "--floppy", "--pattern", (outDir_ / "p{n}.mp3").string()},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> argv = {cliPath().string()};
        argv.insert(argv.end(), command.begin(), command.end());
        const ChildResult r = runProgram(
            // The scan reads a few kilobytes; past 16 MiB the command is walking the frames.
            argv, {.interruptWhen = [](pid_t pid) { return bytesReadBy(pid) > (16 << 20); },
                   .interruptSignal = SIGTERM});
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err << " signal " << r.signal;
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
        EXPECT_EQ(listTree(outDir_), std::vector<std::string>{});
    }
}

// Not even SIGKILL, which no program can answer, leaves the output being written behind.
TEST_F(CliFault, KilledWhileCopyingLeavesNothing) {
    const auto in = longMp3(work_.path(), std::size_t{128} << 20);
    const ChildResult r = runProgram(
        {cliPath().string(), "trim", "-q", in.string(), "--start", "1000", "-o", output_.string()},
        {.interruptWhen = [&](pid_t pid) { return writesInto(pid, outDir_); },
         .interruptSignal = SIGKILL});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, SIGKILL) << r.exitCode << r.err;
    EXPECT_EQ(listTree(outDir_), std::vector<std::string>{});
}

bool holdsHiddenFile(const std::filesystem::path& dir) {
    const auto names = listTree(dir);
    return std::any_of(names.begin(), names.end(), [](const auto& n) { return n[0] == '.'; });
}

// A split killed after some sections were finished leaves them under hidden names, since they
// wait for the last one; the next run writing into the directory removes them.
TEST_F(CliFault, SectionsOfAKilledSplitAreRemovedByTheNextRun) {
    const auto in = longMp3(work_.path(), std::size_t{128} << 20);
    const ChildResult r =
        runProgram({cliPath().string(), "split", "-q", in.string(), "--length", "600000",
                    "--pattern", (outDir_ / "p{n}.mp3").string()},
                   {.interruptWhen = [&](pid_t) { return holdsHiddenFile(outDir_); },
                    .interruptSignal = SIGKILL});
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.signal, SIGKILL) << r.exitCode << r.err;
    ASSERT_TRUE(holdsHiddenFile(outDir_));

    const ChildResult next = runProgram(
        {cliPath().string(), "trim", "-q", inputs_.cbr().path.string(), "--start", "100", "-o",
         output_.string()});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(listTree(outDir_), std::vector<std::string>{output_.filename().string()});
}

// Ctrl-C at many moments of a long join: tarvolin-cli stops with 130 and keeps nothing, or it
// had finished and the output is whole. Which one happens depends on timing; both are checked.
TEST_F(CliFault, InterruptedAtManyMoments) {
    std::vector<std::string> join = {cliPath().string(), "join", "-q", "-o", output_.string()};
    for (int i = 0; i < 8; ++i) {
        join.push_back(inputs_.vbr().path.string());
        join.push_back(inputs_.cbr().path.string());
    }
    const ChildResult whole = runProgram(join);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const Fingerprint expected = fingerprint(output_);
    std::filesystem::remove(output_);

    int interrupted = 0;
    for (const int ms : {1, 2, 5, 10, 20, 40, 80, 160, 320, 640}) {
        SCOPED_TRACE("Ctrl-C after " + std::to_string(ms) + " ms");
        const ChildResult r = runProgram(join, {.interruptAfter = std::chrono::milliseconds(ms)});
        ASSERT_FALSE(r.timedOut);
        if (r.exitCode == 0) {
            EXPECT_EQ(fingerprint(output_), expected);
            std::filesystem::remove(output_);
        } else {
            ++interrupted;
            // 130 from the run, or the default SIGINT before the program set its handler.
            EXPECT_TRUE(r.exitCode == 130 || r.signal == SIGINT) << r.exitCode << r.err;
            EXPECT_EQ(listTree(outDir_), std::vector<std::string>{});
        }
        EXPECT_EQ(inputs_.fingerprints(), before_);
    }
    RecordProperty("interrupted", interrupted);
}

}  // namespace
}  // namespace tarvolin::robust
