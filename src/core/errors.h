#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// The engine's failures, in one place. Every I/O error reads "Cannot <verb> <path>: <reason>".
namespace tarvolin::core {

// Thrown when Progress::cancelled() said so.
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("Cancelled") {}
};

// Thrown when a file cannot be opened, read or written. what() names the file and the
// system's reason.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown when an output cannot take its name because a file of that name appeared meanwhile.
struct OutputExists : IoError {
    explicit OutputExists(const std::filesystem::path& target);
};

// "Cannot <verb> <path>: <reason>", reason given or the system's text for errnoValue.
std::string ioErrorText(std::string_view verb, const std::filesystem::path& path,
                        std::string_view reason);
[[noreturn]] void throwIoError(std::string_view verb, const std::filesystem::path& path,
                               std::string_view reason);
[[noreturn]] void throwIoError(std::string_view verb, const std::filesystem::path& path,
                               int errnoValue);

}  // namespace tarvolin::core
