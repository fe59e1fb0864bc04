#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarvolin::core {

// A file opened for writing whose every failure throws IoError naming the file and the
// system's reason. Closing is part of writing: call close() to learn whether it all landed.
class FileWriter {
public:
    enum class Mode {
        Replace,  // create or truncate
        Append,   // an existing file, written at its end
        Update,   // an existing file, written in place
    };

    FileWriter(const std::filesystem::path& path, Mode mode);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Writes at the current end (Replace, Append) of the file.
    void write(const std::uint8_t* data, std::size_t n);
    // Writes at the 1-based position pos.
    void writeAt(std::int64_t pos, const std::uint8_t* data, std::size_t n);
    void close();

private:
    [[noreturn]] void fail(const char* verb, int errnoValue);

    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace tarvolin::core
