// Faults met half way through a save: the disk fills up, the output directory cannot be
// written, an input cannot be read or changes after it was listed, the user cancels. After each
// the run must say which file failed and why, leave no output or temporary file behind, and
// leave every input byte for byte as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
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

INSTANTIATE_TEST_SUITE_P(EveryTool, FaultInjection, ::testing::ValuesIn(kAllTools),
                         [](const auto& info) { return toolName(info.param); });

// Faults of the inputs, on a join of the two files (a batch join reads its list the same way).
class InputFault : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(outDir_); }

    edit::Job joinJob() const { return makeJob(Tool::join, inputs_, outDir_); }

    // The run fails naming the input and the reason, leaves nothing, and the other input is
    // unchanged.
    void expectFailureNaming(const Observed& o, const std::filesystem::path& input,
                             const std::string& reason) const {
        EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
        EXPECT_NE(o.error.find(input.string()), std::string::npos) << o.error;
        EXPECT_NE(o.error.find(reason), std::string::npos) << o.error;
        EXPECT_EQ(o.outDir, std::vector<std::string>{});
        EXPECT_EQ(fingerprint(inputs_.cbr().path), cbrBefore_);
    }

    Inputs inputs_;
    Fingerprint cbrBefore_ = fingerprint(inputs_.cbr().path);
    test::TempDir work_;
    std::filesystem::path outDir_ = work_.path() / "out";
};

TEST_F(InputFault, UnreadableInput) {
    const auto& vbr = inputs_.vbr().path;
    std::filesystem::permissions(vbr, std::filesystem::perms::none);
    const Observed o = runAndObserveInChild(joinJob(), outDir_, {.asNobody = true});
    std::filesystem::permissions(vbr, std::filesystem::perms(0644));
    expectFailureNaming(o, vbr, std::strerror(EACCES));
}

TEST_F(InputFault, JoinInputDeletedAfterItWasListed) {
    std::filesystem::remove(inputs_.vbr().path);
    core::NoProgress progress;
    expectFailureNaming(runAndObserve(joinJob(), outDir_, progress), inputs_.vbr().path,
                        std::strerror(ENOENT));
}

TEST_F(InputFault, JoinInputTruncatedAfterItWasListed) {
    std::filesystem::resize_file(inputs_.vbr().path, inputs_.vbr().fileSize / 2);
    core::NoProgress progress;
    expectFailureNaming(runAndObserve(joinJob(), outDir_, progress), inputs_.vbr().path, "changed");
}

TEST_F(InputFault, JoinInputGrownAfterItWasListed) {
    const test::Bytes more = test::frame();
    {
        std::ofstream out(inputs_.vbr().path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(more.data()),
                  static_cast<std::streamsize>(more.size()));
    }
    core::NoProgress progress;
    expectFailureNaming(runAndObserve(joinJob(), outDir_, progress), inputs_.vbr().path, "changed");
}

// A FIFO in the place of a listed file: opening it for reading would wait for a writer
// forever. Run in a child with a time limit so a hang fails the test instead of the suite.
TEST_F(InputFault, JoinInputReplacedByAFifoAfterItWasListed) {
    const auto& vbr = inputs_.vbr().path;
    std::filesystem::remove(vbr);
    ASSERT_EQ(::mkfifo(vbr.c_str(), 0644), 0);
    const Observed o =
        runAndObserveInChild(joinJob(), outDir_, {.timeout = std::chrono::seconds(20)});
    EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
    EXPECT_NE(o.error.find(vbr.string()), std::string::npos) << o.error;
    EXPECT_EQ(o.outDir, std::vector<std::string>{});
}

// The first input shrinks while the run copies it.
TEST_F(InputFault, JoinInputTruncatedWhileBeingCopied) {
    const auto& cbr = inputs_.cbr().path;
    const Fingerprint vbrBefore = fingerprint(inputs_.vbr().path);
    Meddler meddler("Saving...", [&] { std::filesystem::resize_file(cbr, 1000); });
    const Observed o = runAndObserve(joinJob(), outDir_, meddler);
    ASSERT_TRUE(meddler.acted());
    EXPECT_EQ(outcomeName(o.outcome), "failed") << o.error;
    EXPECT_NE(o.error.find(cbr.string()), std::string::npos) << o.error;
    EXPECT_EQ(o.outDir, std::vector<std::string>{});
    EXPECT_EQ(fingerprint(inputs_.vbr().path), vbrBefore);
}

}  // namespace
}  // namespace tarvolin::robust
