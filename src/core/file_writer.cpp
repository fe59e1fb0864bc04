#include "core/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/progress.h"

namespace tarvolin::core {

namespace {

int openFlags(FileWriter::Mode mode) {
    switch (mode) {
        case FileWriter::Mode::Replace:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case FileWriter::Mode::Append:
            return O_WRONLY | O_APPEND;
        case FileWriter::Mode::Update:
            return O_WRONLY;
    }
    return O_WRONLY;
}

}  // namespace

FileWriter::FileWriter(const std::filesystem::path& path, Mode mode) : path_(path) {
    fd_ = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail("cannot open");
    }
}

FileWriter::~FileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FileWriter::fail(const char* what) {
    const std::string reason = std::strerror(errno);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    throw IoError(std::string(what) + " " + path_.string() + ": " + reason);
}

void FileWriter::write(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd_, data, n);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            fail("cannot write");
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
}

void FileWriter::writeAt(std::int64_t pos, const std::uint8_t* data, std::size_t n) {
    off_t offset = pos - 1;
    while (n > 0) {
        const ssize_t done = ::pwrite(fd_, data, n, offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            fail("cannot write");
        }
        data += done;
        offset += done;
        n -= static_cast<std::size_t>(done);
    }
}

void FileWriter::close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) {
        fail("cannot write");
    }
}

}  // namespace tarvolin::core
