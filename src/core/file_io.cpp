/*
 * Provides loops over write, pwrite and pread that move every byte, retrying calls interrupted by
 * a signal. It also builds the "Cannot <verb> <path>: <reason>" text behind IoError and
 * OutputExists. writeFully returns an errno rather than throwing, and readFully returns a count,
 * so callers choose how to report failure.
 */
#include "core/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/errors.h"

namespace tarvolin::core {

OutputExists::OutputExists(const std::filesystem::path& target)
    : IoError(ioErrorText("write", target, "the file already exists")) {}

std::string ioErrorText(std::string_view verb, const std::filesystem::path& path,
                        std::string_view reason) {
    return "Cannot " + std::string(verb) + " " + path.string() + ": " + std::string(reason);
}

void throwIoError(std::string_view verb, const std::filesystem::path& path,
                  std::string_view reason) {
    throw IoError(ioErrorText(verb, path, reason));
}

void throwIoError(std::string_view verb, const std::filesystem::path& path, int errnoValue) {
    throwIoError(verb, path, std::strerror(errnoValue));
}

// A negative offset writes at the file's position. Otherwise pwrite is used and the offset
// advances by each partial write.
int writeFully(int fd, const std::uint8_t* data, std::size_t n, std::int64_t offset) {
    while (n > 0) {
        const ssize_t put =
            offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that puts 0 bytes while some remain would loop forever, so it is reported as
        // EIO.
        if (put <= 0) {
            return put < 0 ? errno : EIO;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
        if (offset >= 0) {
            offset += put;
        }
    }
    return 0;
}

std::int64_t readFully(int fd, std::uint8_t* out, std::size_t n, std::int64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(fd, out + done, n - done, static_cast<off_t>(offset + std::int64_t(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        // A short count means the end of the file; ByteReader fills the rest with zeros.
        if (got == 0) {
            break;  // the end of the file
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace tarvolin::core
