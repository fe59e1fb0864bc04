/*
 * Lets "-" stand for stdin or stdout by going through files in private temporary folders.
 * inputPath copies stdin into a file once and returns that file's path on every later call.
 * OutputTarget points a "-" output at a temporary file and keeps the job's report off stdout;
 * after a successful run, finish copies the file's bytes to io.out. Each folder is removed when
 * its owner is destroyed: the stdin copy at program end, an output's folder with its OutputTarget.
 */
#include "cli/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cli/edit_support.h"

namespace tarvolin::cli {
namespace {

// A folder only this user can read, in the temporary directory.
std::string privateFolder() {
    // TMPDIR is used unless it is unset or empty; mkdtemp fills in the XXXXXX and creates the
    // folder with owner-only permissions.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarvolin-cli-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw Refused("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    return pattern;
}

void removeFolder(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// stdin's copy, removed with its folder when the program ends.
struct StdinCopy {
    std::string dir;
    std::string path;
    ~StdinCopy() { removeFolder(dir); }
};

void copyStdin(const std::string& path) {
    if (isatty(STDIN_FILENO) == 1) {
        throw Refused("'-' reads the MP3 from stdin, which is a terminal");
    }
    // O_EXCL refuses a file that already exists, and 0600 keeps the copy readable only by this
    // user.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        throw Refused("cannot copy stdin: " + std::string(std::strerror(errno)));
    }
    std::array<char, 1 << 16> buffer{};
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        // An interrupted read is retried; end of input succeeds and any other error fails.
        if (n == 0 || (n < 0 && errno != EINTR)) {
            ok = n == 0;
            break;
        }
        // Short writes continue from where they stopped; an interrupted write adds nothing to done
        // and is retried.
        for (ssize_t done = 0; n > 0 && done < n;) {
            const ssize_t w =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno != EINTR) {
                ok = false;
                break;
            }
            done += w > 0 ? w : 0;
        }
        if (!ok) {
            break;
        }
    }
    // errno is saved before close, which can overwrite it.
    const int error = errno;
    ::close(out);
    if (!ok) {
        throw Refused("cannot copy stdin: " + std::string(std::strerror(error)));
    }
}

}  // namespace

std::string inputPath(const std::string& path) {
    if (path != kStdStream) {
        return path;
    }
    // The copy is static, so stdin is read once per process. It is stored before copyStdin runs,
    // so its folder is removed at program end even when the copy throws.
    static std::unique_ptr<StdinCopy> copy;
    if (!copy) {
        auto made = std::make_unique<StdinCopy>();
        made->dir = privateFolder();
        made->path = made->dir + "/stdin.mp3";
        copy = std::move(made);
        copyStdin(copy->path);
    }
    return copy->path;
}

OutputTarget::OutputTarget(std::string output) : path_(std::move(output)) {
    if (path_ == kStdStream) {
        dir_ = privateFolder();
        path_ = dir_ + "/stdout.mp3";
    }
}

OutputTarget::~OutputTarget() {
    if (!dir_.empty()) {
        removeFolder(dir_);
    }
}

Io& OutputTarget::reportIo(Io& io) {
    if (dir_.empty()) {
        return io;
    }
    // The report's normal output goes into report_, while errors still reach io.err.
    quiet_.emplace(Io{report_, io.err, io.errIsTerminal, false});
    return *quiet_;
}

int OutputTarget::finish(int status, Io& io) {
    // A file output, or a run that failed, leaves status unchanged and writes nothing to stdout.
    if (dir_.empty() || status != 0) {
        return status;
    }
    std::ifstream written(path_, std::ios::binary);
    io.out << written.rdbuf();
    io.out.flush();
    // The result is failure when reading the file or writing stdout failed, even though the job
    // itself succeeded.
    return written && io.out ? status : kExitFailure;
}

}  // namespace tarvolin::cli
