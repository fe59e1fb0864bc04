/*
 * Gives fuzz targets per-process scratch paths and whole-file I/O, and turns broken checks into
 * aborts. ScratchFile builds its name from scratchDirectory, the process id and the given name, so
 * concurrent fuzzers and replays never share a file; write delegates to writeFile, and the
 * destructor removes the file. Every failure here prints a message to stderr and aborts, which
 * libFuzzer treats as a crash and keeps the input.
 */
#include "scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tarvolin::fuzz {

std::filesystem::path scratchDirectory() {
    std::error_code error;
    // /dev/shm is chosen only if it is a directory this process may write to; the error_code
    // overload keeps a missing path from throwing, and any other case falls back to the system
    // temporary directory.
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

ScratchFile::ScratchFile(std::string_view name)
    : path_(scratchDirectory() /
            ("tarvolin-fuzz-" + std::to_string(::getpid()) + "-" + std::string(name))) {}

ScratchFile::~ScratchFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
}

const std::filesystem::path& ScratchFile::write(const std::uint8_t* data, std::size_t n) {
    writeFile(path_, data, n);
    return path_;
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    // write may store fewer than n bytes, so the loop resumes after the part done; a zero or
    // negative return aborts rather than spinning.
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    ::close(fd);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::perror(path.c_str());
        std::abort();
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what, const char* file, int line) {
    if (!ok) {
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
        std::abort();
    }
}

}  // namespace tarvolin::fuzz
