/*
 * Runs test children and captures their stdout and stderr through pipes, with a deadline, an
 * optional interrupt, and the exit code, signal and peak memory read back with wait4. runProgram
 * and runInChild follow the same order: make the Pipes, fork, set the child up with setUpChild
 * (stdin from /dev/null, working directory, file-size limit, nobody), close the parent's write
 * ends, then hand over to collect. collect calls untilInterrupt, then drain, then kills on timeout
 * and reaps. Beside this sit FNV-1a file fingerprints, sorted tree listings, a /proc check for
 * open files, and tmpfs mounts in a private mount namespace that is made once per process.
 */
#include "robust/robust_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tarvolin::robust {

namespace {

// The user and group id taken as nobody.
constexpr uid_t kNobody = 65534;
// Each stream keeps at most 1 MiB; later reads go on but are dropped, so the child never blocks on
// a full pipe.
constexpr std::size_t kMaxCapture = 1 << 20;

// Reads both pipes until they close or the deadline passes.
bool drain(int outFd, int errFd, std::chrono::steady_clock::time_point deadline, std::string& out,
           std::string& err) {
    // A read of 0 or an error marks a pipe closed by setting its fd to -1, which poll ignores. The
    // result is false when the deadline passes while either pipe is still open.
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        // The wait is recomputed each round, so the total never exceeds the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buf{};
            const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
            } else if (sinks[i]->size() < kMaxCapture) {
                sinks[i]->append(buf.data(), static_cast<std::size_t>(n));
            }
        }
    }
    return true;
}

// Runs in the child after fork. A failed setup exits with 126, apart from the 127 of a failed
// exec. The working directory and the limit are set while still root, before the drop to nobody.
// With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the child.
void setUpChild(const ChildOptions& options, int outFd, int errFd) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
        ::_exit(126);
    }
    if (options.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(126);
        }
    }
    if (options.asNobody && !becomeNobody()) {
        ::_exit(126);
    }
}

// Both pipes are close-on-exec, so an exec'd program keeps only the copies dup2 made. The parent
// must call closeWriteEnds, or drain never sees end of file. The destructor closes only the read
// ends.
struct Pipes {
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    Pipes() {
        if (::pipe2(out.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    void closeWriteEnds() {
        ::close(out[1]);
        ::close(err[1]);
    }
    ~Pipes() {
        ::close(out[0]);
        ::close(err[0]);
    }
};

// Reads the child's output until it is time to interrupt it; false when it has closed its
// output first, or when no interruption was asked for.
bool untilInterrupt(pid_t pid, Pipes& pipes, const ChildOptions& options,
                    std::chrono::steady_clock::time_point start, ChildResult& result) {
    // drain returns true when the child closed its output before the interrupt time; in that case
    // no signal is sent.
    if (options.interruptAfter) {
        return !drain(pipes.out[0], pipes.err[0], start + *options.interruptAfter, result.out,
                      result.err);
    }
    if (!options.interruptWhen) {
        return false;
    }
    // The predicate is polled with 2 ms of draining between checks. Polling stops with no signal
    // when the overall timeout passes or the output closes.
    while (!options.interruptWhen(pid)) {
        const auto now = std::chrono::steady_clock::now();
        if (now > start + options.timeout ||
            drain(pipes.out[0], pipes.err[0], now + std::chrono::milliseconds(2), result.out,
                  result.err)) {
            return false;
        }
    }
    return true;
}

// Waits for pid, interrupting it when asked to and killing it when the deadline passes first.
ChildResult collect(pid_t pid, Pipes& pipes, const ChildOptions& options) {
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    if (untilInterrupt(pid, pipes, options, start, result)) {
        ::kill(pid, options.interruptSignal);
    }
    const auto deadline = start + options.timeout;
    // After any interrupt, reading goes on until the overall timeout. If output is still open
    // then, the child is killed with SIGKILL and marked timed out.
    if (!drain(pipes.out[0], pipes.err[0], deadline, result.out, result.err)) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    struct rusage usage {};
    // The wait is retried when a signal interrupts it. On Linux, ru_maxrss is in kibibytes.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakKib = usage.ru_maxrss;
    // exitCode stays -1 when the child was killed by a signal.
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// Set after the first successful unshare, so later mounts reuse that namespace.
bool inOwnMountNamespace = false;

}  // namespace

Fingerprint fingerprint(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // An unreadable file gives size -1, apart from an empty file's size 0.
        return {};
    }
    // The FNV-1a 64-bit offset basis; each byte is XORed in and then multiplied by the FNV prime.
    // An empty file gives {0, basis}.
    Fingerprint f{0, 14695981039346656037ull};
    std::vector<char> buf(1 << 20);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // gcount covers the last, partial read.
        const auto n = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < n; ++i) {
            f.hash = (f.hash ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
        }
        f.size += static_cast<std::int64_t>(n);
    }
    return f;
}

std::vector<std::string> listTree(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    // An error, such as a missing directory, silently ends the walk with what was listed so far.
    for (std::filesystem::recursive_directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(std::filesystem::relative(it->path(), dir, error).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isRoot() {
    return ::geteuid() == 0;
}

bool becomeNobody() {
    if (!isRoot()) {
        return true;
    }
    // Supplementary groups and the group id must be dropped while still root; after setuid they
    // can no longer be changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

ChildResult runProgram(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        // execv takes non-const pointers; the strings in argv live past the exec call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    Pipes pipes;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        setUpChild(options, pipes.out[1], pipes.err[1]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // Only after this can drain see end of file once the child exits.
    pipes.closeWriteEnds();
    return collect(pid, pipes, options);
}

std::string runInChild(const std::function<std::string()>& fn, const ChildOptions& options) {
    Pipes pipes;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // What the function prints goes to the error pipe; the out pipe carries its answer.
        const int report = ::dup(pipes.out[1]);
        setUpChild(options, pipes.err[1], pipes.err[1]);
        std::string text;
        try {
            text = fn();
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        const ssize_t ignored = ::write(report, text.data(), text.size());
        static_cast<void>(ignored);
        ::_exit(0);
    }
    pipes.closeWriteEnds();
    const ChildResult r = collect(pid, pipes, options);
    // A timeout or a signal comes back as text in place of the function's answer.
    if (r.timedOut) {
        return "timed out";
    }
    if (r.signal != 0) {
        return "killed by signal " + std::to_string(r.signal) + ": " + r.err;
    }
    return r.out;
}

bool writesInto(pid_t pid, const std::filesystem::path& dir) {
    std::error_code error;
    // The directory is resolved the way the /proc links are, so that the two paths can be
    // compared.
    const auto wanted = std::filesystem::weakly_canonical(dir, error);
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end;
         it.increment(error)) {
        // A file without a name reads as "DIR/#INODE (deleted)".
        std::error_code unreadable;
        const auto target = std::filesystem::read_symlink(it->path(), unreadable);
        // A deleted file's link still has dir as its parent path, so files without a name count
        // too.
        if (!unreadable && target.parent_path() == wanted) {
            return true;
        }
    }
    return false;
}

std::filesystem::path cliPath() {
    return TARVOLIN_CLI_PATH;
}

bool mountTmpfs(const std::filesystem::path& dir, std::size_t bytes, bool readOnly) {
    if (!inOwnMountNamespace) {
        // The first call gives the process its own mount namespace and makes every mount private,
        // so that new mounts do not reach the rest of the system.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return false;
        }
        inOwnMountNamespace = true;
    }
    // mode=0777 lets children running as nobody write in the mount.
    const std::string data = "size=" + std::to_string(bytes) + ",mode=0777";
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    return ::mount("tmpfs", dir.c_str(), "tmpfs", flags, data.c_str()) == 0;
}

void unmount(const std::filesystem::path& dir) {
    ::umount2(dir.c_str(), MNT_DETACH);
}

}  // namespace tarvolin::robust
