#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "core/progress.h"

namespace tarvolin::core {

// A file descriptor closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }

private:
    int fd_ = -1;
};

struct RegularFile {
    UniqueFd fd;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // last modification, nanoseconds since the epoch
};

// Why openRegularFile refused a path. what() reads "Cannot open PATH: REASON" when the system
// would not open it, "Cannot read PATH: REASON" when what holds the name is no file to read;
// callers with their own wording rebuild it from the parts.
class OpenError : public IoError {
public:
    enum class Step {
        open,        // the system refused to open it
        examine,     // it opened, but its kind and size could not be learnt
        notRegular,  // it is a directory, a FIFO, a device...: REASON is "not a regular file"
    };

    OpenError(std::filesystem::path path, Step step, std::string reason, bool directory = false);

    const std::filesystem::path& path() const { return path_; }
    Step step() const { return step_; }
    const std::string& reason() const { return reason_; }
    bool directory() const { return directory_; }

private:
    std::filesystem::path path_;
    Step step_;
    std::string reason_;
    bool directory_;
};

// Opens path for reading and refuses anything that is not a regular file. It never blocks: a
// FIFO put where a file was would otherwise hold the open until a writer came, for ever.
// Throws OpenError.
RegularFile openRegularFile(const std::filesystem::path& path);

}  // namespace tarvolin::core
