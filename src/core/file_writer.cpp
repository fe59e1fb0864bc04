/*
 * FileWriter owns a raw descriptor opened according to Mode. Every failure goes through fail,
 * which closes the descriptor before throwing IoError, so the destructor then closes nothing
 * twice.
 */
#include "core/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"
#include "core/file_io.h"

namespace tarvolin::core {

namespace {

// Only Replace creates the file, with mode 0666 as reduced by the umask. Append and Update fail to
// open a file that does not exist.
int openFlags(FileWriter::Mode mode) {
    switch (mode) {
        case FileWriter::Mode::Replace:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case FileWriter::Mode::Append:
            return O_WRONLY | O_APPEND;
        case FileWriter::Mode::Update:
            return O_WRONLY;
    }
    // This line is reached only for a value outside the three enumerators.
    return O_WRONLY;
}

}  // namespace

FileWriter::FileWriter(const std::filesystem::path& path, Mode mode) : path_(path) {
    fd_ = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail("open", errno);
    }
}

FileWriter::~FileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FileWriter::fail(const char* verb, int errnoValue) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    throwIoError(verb, path_, errnoValue);
}

void FileWriter::write(const std::uint8_t* data, std::size_t n) {
    if (const int e = writeFully(fd_, data, n)) {
        fail("write", e);
    }
}

void FileWriter::writeAt(std::int64_t pos, const std::uint8_t* data, std::size_t n) {
    // This converts the 1-based position to pwrite's 0-based offset, so position 1 becomes offset
    // 0.
    if (const int e = writeFully(fd_, data, n, pos - 1)) {
        fail("write", e);
    }
}

void FileWriter::close() {
    // fd_ is cleared before close, so a failing close is not closed again by fail or the
    // destructor. Its error is reported as a failed write.
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) {
        fail("write", errno);
    }
}

}  // namespace tarvolin::core
