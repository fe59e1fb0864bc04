/*
 * Scans files through the core for the edit tests, splits an output at the end of its leading Xing
 * frame, checks that frame against a rescan of the output, finds fixtures, and asks external
 * decoders about a file. The decoder checks go through runProgram, which spawns the tool without a
 * shell and reads its merged stdout and stderr back from a log file beside the checked file. When
 * a tool cannot be started, decodesCleanly passes and independentFrameCount gives -1, so the tests
 * still run where neither tool is installed.
 */
#include "fakes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "core/frame_header.h"
#include "core/xing.h"

namespace tarvolin::edit::test {

core::Mp3FileRecord scanned(const std::filesystem::path& path) {
    core::Mp3FileRecord record;
    // A failed scan only records a test failure; the record is still returned and the caller goes
    // on.
    EXPECT_TRUE(core::scanMp3File(path, record)) << path;
    return record;
}

Bytes behindXingFrame(const Bytes& out) {
    // Fewer than 4 bytes cannot hold a header, so this check comes before decoding one.
    if (out.size() < 4 || !core::isValidHeader(out.data())) {
        return {};
    }
    const core::FrameHeader h = core::decodeHeader(out.data());
    // The tag is looked for right after the 4-byte header and the side information, whose size
    // depends on version and channel mode.
    const auto tagAt =
        static_cast<std::size_t>(4 + core::sideInfoSize(h.versionIndex, h.channelMode));
    const auto length = static_cast<std::size_t>(core::frameLength(h));
    // Empty also comes back when the output is shorter than the frame, when the tag would not fit
    // inside the frame, or when the tag name differs.
    if (out.size() < length || tagAt + 4 > length ||
        std::string(out.begin() + tagAt, out.begin() + tagAt + 4) != "Xing") {
        return {};
    }
    // Everything after the first frame; this is empty too when the output is that frame alone.
    return Bytes(out.begin() + static_cast<std::ptrdiff_t>(length), out.end());
}

void expectXingAsScanned(const std::filesystem::path& path) {
    const Bytes written = tarvolin::test::readFile(path);
    // Requires a Xing frame with at least one byte after it; the ASSERT stops the test here
    // otherwise, before the header is decoded again.
    ASSERT_FALSE(behindXingFrame(written).empty()) << path;
    const core::FrameHeader h = core::decodeHeader(written.data());
    const std::filesystem::path copy = path.string() + ".rescanned";
    // copy_file refuses an existing target, so a copy left by an interrupted run makes this throw.
    std::filesystem::copy_file(path, copy);
    core::NoProgress quiet;
    // completeXingFrame rewrites the copy's Xing fields from its own scan; if the writer filled
    // them the same way, the copy stays byte for byte equal to the output.
    core::completeXingFrame(copy, 13 + core::sideInfoSize(h.versionIndex, h.channelMode), quiet);
    EXPECT_EQ(tarvolin::test::readFile(copy), written) << path;
    // Reached even after a mismatch, since EXPECT_EQ does not stop the test.
    std::filesystem::remove(copy);
}

std::filesystem::path dataFile(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(TARVOLIN_TEST_DATA) / name;
    // An empty path lets callers see that a fixture is missing and skip.
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

namespace {

struct Ran {
    bool started = false;
    // Stays -1 for a child that did not exit normally, such as one ended by a signal.
    int status = -1;
    std::string out;  // stdout and stderr together
};

// Runs a program with arguments (no shell), its output collected in a file beside path.
Ran runProgram(std::vector<std::string> argv, const std::filesystem::path& near) {
    // One fixed name per directory, truncated at each run and removed afterwards whether or not
    // the program started.
    const std::filesystem::path log = near.parent_path() / ".tool-output.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Descriptor 1 opens the log, then descriptor 2 is duplicated onto it, so both streams land in
    // one file in the order written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (auto& a : argv) {
        // argv is taken by value so its strings can give the non-const char pointers posix_spawnp
        // wants; they live until the call returns.
        args.push_back(a.data());
    }
    // The argument list must end with a null pointer.
    args.push_back(nullptr);
    Ran ran;
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0] and passes this process's environment on.
    ran.started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (ran.started) {
        int status = 0;
        // Waits for the child to end, so the log is complete before it is read.
        waitpid(pid, &status, 0);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // posix_spawnp may report a missing program only through the child's status 127.
        ran.started = ran.status != 127;
        const Bytes bytes = tarvolin::test::readFile(log);
        ran.out.assign(bytes.begin(), bytes.end());
    }
    std::filesystem::remove(log);
    return ran;
}

std::string lower(std::string s) {
    for (char& c : s) {
        // tolower takes an unsigned char value; a negative char, such as a UTF-8 byte, would be
        // outside its range.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

bool decodesCleanly(const std::filesystem::path& path) {
    // mpg123 -t decodes without playing and reports damaged or lost frames on stderr.
    const Ran ran = runProgram({"mpg123", "-t", path.string()}, path);
    if (!ran.started) {
        return true;  // nothing to check with on this machine
    }
    const std::string out = lower(ran.out);
    // Matched on the lowered text, so "Warning" and "ERROR" count as well.
    const bool complaint = out.find("error") != std::string::npos ||
                           out.find("warning") != std::string::npos ||
                           out.find("junk") != std::string::npos;
    EXPECT_FALSE(complaint) << ran.out;
    // A nonzero exit status fails the check even with no complaint in the text, while a complaint
    // also records a test failure showing the whole output.
    return ran.status == 0 && !complaint;
}

std::int64_t independentFrameCount(const std::filesystem::path& path) {
    // ffprobe counts the packets it reads from the first audio stream and prints only the number,
    // with nothing but errors reaching the log.
    const Ran ran =
        runProgram({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0",
                    "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path.string()},
                   path);
    if (!ran.started || ran.status != 0) {
        return -1;
    }
    // stoll reads the leading number and stops at the trailing newline; it throws when the output
    // starts with no number.
    return std::stoll(ran.out);
}

}  // namespace tarvolin::edit::test
