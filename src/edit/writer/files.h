#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/mp3_file.h"
#include "core/open_file.h"

// The engine's own file handles. Inputs are only ever opened for reading; outputs are written
// to a file without a name beside their target (a hidden temporary one where the file system
// cannot do that) and appear under their name only when whole.
namespace tarvolin::edit {

// Whether anything (a file, a directory, even a dangling link) holds the name.
bool pathExists(const std::filesystem::path& path);

// "the folder /music/live does not exist" when the folder a new file would go in is missing or
// is no folder; empty when it is there (the current folder for a bare name always is).
std::string missingFolderText(const std::filesystem::path& file);

class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path);
    // Also refuses a file whose size or modification time is no longer the one its record was
    // scanned with: its positions would point anywhere.
    explicit InputFile(const core::Mp3FileRecord& record);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_.get(); }
    std::int64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    // Exactly n bytes from 1-based position pos; throws IoError when the file is shorter.
    void readAt(std::int64_t pos, std::uint8_t* out, std::size_t n) const;

private:
    std::filesystem::path path_;
    core::UniqueFd fd_;
    std::int64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
};

class OutputFile {
public:
    // Creates the file in target's directory without a name, so that not even SIGKILL can leave
    // it behind while it is written; where the file system (or a missing /proc) does not allow
    // that, under a hidden name (temp_names.h). Throws IoError.
    explicit OutputFile(std::filesystem::path target);
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // The hidden temporary name; empty while the file has none (written unnamed, not finished).
    const std::filesystem::path& tempPath() const { return temp_; }
    // For writers that go through the descriptor themselves: every byte given to write() is in
    // the file then, and its offset is size().
    int fd();
    // Bytes written so far; the next byte goes to position size() + 1.
    std::int64_t size() const { return size_; }

    // Writes end on a page of the file, so that the next one starts on one: the bytes after the
    // last page boundary wait (under 4 KiB) for the next write, fd(), truncate or finish.
    void write(const std::uint8_t* bytes, std::size_t n);
    // For writers that go through fd() themselves.
    void wrote(std::int64_t n) { size_ += n; }
    // Cuts the file back to its first n bytes; the next byte goes to position n + 1.
    void truncate(std::int64_t n);
    // Closes the file once it is whole, keeping it for commit under its hidden temporary name
    // (an unnamed file needs one to outlive its descriptor); nothing more may be written.
    void finish();
    // Closes the file and gives it its name; never replaces a file (OutputExists then).
    void commit();

private:
    bool openUnnamed(const std::filesystem::path& dir);
    void openNamed(const std::filesystem::path& dir);
    std::string tempStem() const;
    int linkUnnamed(const std::filesystem::path& name) const;
    void commitUnnamed();
    void closeFd();
    void writeOut(const std::uint8_t* first, std::size_t n1, const std::uint8_t* second,
                  std::size_t n2);
    void flush();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::vector<std::uint8_t> pending_{};  // bytes [size_ - pending_.size(), size_), not written
    bool committed_ = false;
    bool unnamed_ = false;
};

using core::OutputExists;  // thrown by OutputFile::commit

}  // namespace tarvolin::edit
