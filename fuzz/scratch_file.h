#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tarvolin::fuzz {

// One file per process, rewritten for every input: the code under test reads files by path. It
// lives on tmpfs (/dev/shm) where there is one, so a run is not bound by the disk.
class ScratchFile {
public:
    // name: the file's name after a per-process prefix, e.g. "scan.mp3".
    explicit ScratchFile(std::string_view name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's contents with n bytes of data and returns its path.
    const std::filesystem::path& write(const std::uint8_t* data, std::size_t n);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A directory for the same purpose, for targets that create files of their own.
std::filesystem::path scratchDirectory();

// Whole-file helpers; any failure aborts, since it is the harness that broke, not the program.
void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// A broken promise of the code under test: reported the way a crash is, so the fuzzer keeps the
// input.
[[noreturn]] void fail(const char* what);
void check(bool ok, const char* what, const char* file, int line);

}  // namespace tarvolin::fuzz

#define FUZZ_CHECK(cond) ::tarvolin::fuzz::check((cond), #cond, __FILE__, __LINE__)
