#include "edit/writer/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "core/file_io.h"
#include "core/progress.h"
#include "edit/writer/temp_names.h"

namespace tarvolin::edit {

using core::throwIoError;

bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string missingFolderText(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) {
        return {};
    }
    return "the folder " + folder.string() +
           (pathExists(folder) ? " is not a folder" : " does not exist");
}

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    core::RegularFile file = core::openRegularFile(path);
    fd_ = std::move(file.fd);
    size_ = file.size;
    modifiedNs_ = file.modifiedNs;
}

InputFile::InputFile(const core::Mp3FileRecord& record) : InputFile(record.path) {
    const bool rewritten = record.modifiedNs != 0 && modifiedNs_ != record.modifiedNs;
    if (size_ != record.fileSize || rewritten) {
        throwIoError("read", path_, "the file has changed since it was opened");
    }
}

void InputFile::readAt(std::int64_t pos, std::uint8_t* out, std::size_t n) const {
    const std::int64_t got = core::readFully(fd_.get(), out, n, pos - 1);
    if (got < 0) {
        throwIoError("read", path_, errno);
    }
    if (got < static_cast<std::int64_t>(n)) {
        throwIoError("read", path_, "the file is shorter than when it was opened");
    }
}

namespace {

std::string randomSuffix() {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(letters) - 2);
    std::string s(6, 'X');
    for (char& c : s) {
        c = letters[pick(generator)];
    }
    return s;
}

// Gives temp the name target without replacing a file: renameat2 where the system has it,
// else a hard link (which fails on an existing name) and unlink, else a look and rename.
int moveNoReplace(const std::filesystem::path& temp, const std::filesystem::path& target) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
#endif
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    // A file system without hard links (FAT on a stick): the small window between the look
    // and the rename is the best it allows.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        return EEXIST;
    }
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

constexpr int kNameAttempts = 100;

std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// How a kernel or file system without unnamed files turns O_TMPFILE down, as against a
// directory that cannot be written at all (which the named file would meet as well).
bool unnamedUnsupported(int e) {
    return e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == ENOENT || e == ENOSYS;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path dir = target_.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    if (!openUnnamed(dir)) {
        openNamed(dir);
    }
}

bool OutputFile::openUnnamed(const std::filesystem::path& dir) {
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (unnamedUnsupported(errno)) {
            return false;
        }
        throwIoError("write", target_, errno);
    }
    // Without /proc the file could never be given a name.
    if (::access(procPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    unnamed_ = true;
    return true;
#else
    static_cast<void>(dir);
    return false;
#endif
}

void OutputFile::openNamed(const std::filesystem::path& dir) {
    const std::string stem = (dir / tempStem()).string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temp_ = stem + randomSuffix();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            return;
        }
        if (errno != EEXIST) {
            const int e = errno;
            temp_.clear();
            throwIoError("write", target_, e);
        }
    }
    temp_.clear();
    throwIoError("write", target_, EEXIST);
}

std::string OutputFile::tempStem() const {
    return temporaryStem(target_);
}

int OutputFile::linkUnnamed(const std::filesystem::path& name) const {
    // The link through /proc is the one that needs no privilege; linkat never replaces a file.
    const int rc =
        ::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    return rc == 0 ? 0 : errno;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      pending_(std::move(other.pending_)),
      committed_(std::exchange(other.committed_, true)),
      unnamed_(std::exchange(other.unnamed_, false)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temp_.empty()) {
        ::unlink(temp_.c_str());
    }
}

int OutputFile::fd() {
    flush();
    return fd_;
}

void OutputFile::truncate(std::int64_t n) {
    const std::int64_t written = size_ - static_cast<std::int64_t>(pending_.size());
    if (n >= written) {
        pending_.resize(static_cast<std::size_t>(n - written));  // cut back what waits
    } else {
        pending_.clear();
        if (::ftruncate(fd_, static_cast<off_t>(n)) != 0 ||
            ::lseek(fd_, static_cast<off_t>(n), SEEK_SET) < 0) {
            throwIoError("write", target_, errno);
        }
    }
    size_ = n;
}

namespace {

constexpr std::int64_t kPage = 4096;

}  // namespace

// A write that starts in the middle of a page costs the page cache about a quarter more than
// one of whole pages, so the bytes past the last page boundary wait for the next write.
void OutputFile::write(const std::uint8_t* bytes, std::size_t n) {
    const std::int64_t written = size_ - static_cast<std::int64_t>(pending_.size());
    const std::int64_t end = size_ + static_cast<std::int64_t>(n);
    const std::int64_t boundary = end - end % kPage;
    if (boundary <= written) {
        pending_.insert(pending_.end(), bytes, bytes + n);
        size_ = end;
        return;
    }
    // What waits lies before the first boundary after the written bytes: it goes out with the
    // new bytes up to the last boundary they reach, in one call.
    const auto whole = static_cast<std::size_t>(boundary - size_);
    writeOut(pending_.data(), pending_.size(), bytes, whole);
    pending_.assign(bytes + whole, bytes + n);
    size_ = end;
}

void OutputFile::writeOut(const std::uint8_t* first, std::size_t n1, const std::uint8_t* second,
                          std::size_t n2) {
    std::array<iovec, 2> parts{
        {{const_cast<std::uint8_t*>(first), n1}, {const_cast<std::uint8_t*>(second), n2}}};
    iovec* part = parts.data();
    int count = 2;
    while (count > 0) {
        if (part->iov_len == 0) {
            ++part, --count;
            continue;
        }
        const ssize_t put = ::writev(fd_, part, count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            throwIoError("write", target_, put < 0 ? errno : EIO);
        }
        for (auto left = static_cast<std::size_t>(put); left > 0;) {
            const std::size_t step = std::min(left, part->iov_len);
            part->iov_base = static_cast<std::uint8_t*>(part->iov_base) + step;
            part->iov_len -= step;
            left -= step;
            if (part->iov_len == 0) {
                ++part, --count;
            }
        }
    }
}

void OutputFile::flush() {
    if (!pending_.empty() && fd_ >= 0) {
        writeOut(pending_.data(), pending_.size(), nullptr, 0);
        pending_.clear();
    }
}

void OutputFile::closeFd() {
    if (fd_ >= 0) {
        const int rc = ::close(std::exchange(fd_, -1));
        if (rc != 0 && errno != EINTR) {
            throwIoError("write", target_, errno);
        }
    }
}

void OutputFile::finish() {
    flush();
    pending_.shrink_to_fit();
    if (unnamed_) {
        // Closed without a name the file would be gone: it waits for commit under a hidden one.
        const std::string stem = (target_.parent_path() / tempStem()).string();
        int e = EEXIST;
        for (int attempt = 0; attempt < kNameAttempts && e == EEXIST; ++attempt) {
            const std::filesystem::path name = stem + randomSuffix();
            e = linkUnnamed(name);
            if (e == 0) {
                temp_ = name;
                unnamed_ = false;
            }
        }
        if (e != 0) {
            throwIoError("write", target_, e);
        }
    }
    closeFd();
}

void OutputFile::commit() {
    flush();
    if (unnamed_) {
        commitUnnamed();
        return;
    }
    closeFd();
    const int e = moveNoReplace(temp_, target_);
    if (e == EEXIST) {
        throw OutputExists(target_);
    }
    if (e != 0) {
        throwIoError("write", target_, e);
    }
    committed_ = true;
}

void OutputFile::commitUnnamed() {
    const int e = linkUnnamed(target_);
    if (e == EEXIST) {
        throw OutputExists(target_);
    }
    if (e != 0) {
        throwIoError("write", target_, e);
    }
    try {
        closeFd();
    } catch (...) {
        ::unlink(target_.c_str());  // a file whose last writes may be lost is not kept
        throw;
    }
    committed_ = true;
}

}  // namespace tarvolin::edit
