#pragma once

// What the robustness tests share: file fingerprints, directory listings, child processes with a
// time limit (optionally as an unprivileged user or under a file-size limit), and small tmpfs
// mounts in a mount namespace of the test's own.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvolin::robust {

// Size and FNV-1a hash of a file's bytes: what "the input is unchanged" is checked against.
struct Fingerprint {
    std::int64_t size = -1;
    std::uint64_t hash = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};
Fingerprint fingerprint(const std::filesystem::path& path);

// Every name under dir, hidden ones included, relative to dir and sorted.
std::vector<std::string> listTree(const std::filesystem::path& dir);

bool isRoot();

// Drops root for the nobody user; false when that is not possible. Only in a child process.
bool becomeNobody();

struct ChildOptions {
    std::chrono::seconds timeout{30};
    bool asNobody = false;                     // drop root first (no-op when not root)
    std::optional<rlim_t> fileSizeLimit{};     // RLIMIT_FSIZE, with SIGXFSZ ignored
    std::filesystem::path workingDirectory{};  // empty: the test's own
    // SIGINT after this long, unless the child has closed its output by then (runProgram only).
    std::optional<std::chrono::milliseconds> interruptAfter{};
    // Or as soon as this holds for the child's pid (polled every few milliseconds), so that the
    // signal is sure to come while the child is at a given step. Either way the signal is
    // interruptSignal.
    std::function<bool(pid_t)> interruptWhen{};
    int interruptSignal = SIGINT;
};

struct ChildResult {
    int exitCode = -1;  // -1 when killed by a signal
    int signal = 0;
    bool timedOut = false;  // killed after the timeout
    std::int64_t peakKib = 0;  // the child's largest resident set
    std::string out;
    std::string err;
};

// Whether process pid holds a file of dir open, named or not: it is writing an output there.
bool writesInto(pid_t pid, const std::filesystem::path& dir);

// Runs argv[0] with the arguments argv[1...]; stdin is /dev/null.
ChildResult runProgram(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Runs fn in a forked child and returns what it returned (or a text saying how it died).
std::string runInChild(const std::function<std::string()>& fn, const ChildOptions& options = {});

// The path of the built tarvolin-cli.
std::filesystem::path cliPath();

// Mounts a tmpfs of the given size at dir, in a mount namespace of this test process (made on
// first use), so nothing is seen outside and nothing outlives the process. False where the
// system does not allow it (no root, no namespaces in the container).
bool mountTmpfs(const std::filesystem::path& dir, std::size_t bytes, bool readOnly = false);
void unmount(const std::filesystem::path& dir);

}  // namespace tarvolin::robust
