/*
 * Opens a path read-only without blocking and uses fstat to confirm it is a regular file. It
 * returns the descriptor owned by a UniqueFd, together with the file's size and modification time.
 * Each failure throws an OpenError naming the step that failed. The descriptor is closed by
 * UniqueFd when a later step throws.
 */
#include "core/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvolin::core {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The previous descriptor moves into a temporary, which closes it when it goes. The
        // self-check keeps the object from closing the descriptor it still holds.
        UniqueFd old(std::exchange(fd_, std::exchange(other.fd_, -1)));
    }
    return *this;
}

OpenError::OpenError(std::filesystem::path path, Step step, std::string reason, bool directory)
    : IoError(ioErrorText(step == Step::open ? "open" : "read", path, reason)),
      path_(std::move(path)),
      step_(step),
      reason_(std::move(reason)),
      directory_(directory) {}

RegularFile openRegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK changes nothing for a regular file once it is open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // errno is saved before building the message, since later calls may overwrite it.
        const int e = errno;
        throw OpenError(path, OpenError::Step::open, std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        const int e = errno;
        throw OpenError(path, OpenError::Step::examine, std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        // The directory flag lets callers word a refused directory on its own.
        throw OpenError(path, OpenError::Step::notRegular, "not a regular file",
                        S_ISDIR(st.st_mode));
    }
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    const std::int64_t modified =
        std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    return {std::move(fd), st.st_size, modified};
}

}  // namespace tarvolin::core
