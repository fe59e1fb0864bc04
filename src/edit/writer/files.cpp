#include "edit/writer/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "core/file_io.h"
#include "core/progress.h"

namespace tarvolin::edit {

using core::throwIoError;

bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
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

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path dir = target_.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    // Keep the temporary name within the 255 bytes a name may have wherever the target's fits.
    constexpr std::size_t kLongestKept = 200;
    const std::string name = target_.filename().string().substr(0, kLongestKept);
    const std::string stem = "." + name + ".tarvolin-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = dir / (stem + randomSuffix());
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

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      committed_(std::exchange(other.committed_, true)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temp_.empty()) {
        ::unlink(temp_.c_str());
    }
}

void OutputFile::truncate(std::int64_t n) {
    if (::ftruncate(fd_, static_cast<off_t>(n)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(n), SEEK_SET) < 0) {
        throwIoError("write", target_, errno);
    }
    size_ = n;
}

void OutputFile::write(const std::uint8_t* bytes, std::size_t n) {
    if (const int e = core::writeFully(fd_, bytes, n)) {
        throwIoError("write", target_, e);
    }
    size_ += static_cast<std::int64_t>(n);
}

void OutputFile::closeFd() {
    if (fd_ >= 0) {
        const int rc = ::close(std::exchange(fd_, -1));
        if (rc != 0 && errno != EINTR) {
            throwIoError("write", target_, errno);
        }
    }
}

void OutputFile::commit() {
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

}  // namespace tarvolin::edit
