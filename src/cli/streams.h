#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/cli.h"

// Standard input and output in place of files. The engine reads an input by its name, more than
// once, and writes an output beside its name until it is whole: "-" as the input is copied to a
// private temporary file first, and "-o -" is written to one that goes to stdout once whole.
namespace tarvolin::cli {

inline constexpr std::string_view kStdStream = "-";

// The file to read for an input: path itself, or for "-" the private copy of stdin, made on
// first use and removed when the program ends. Throws Refused when stdin is a terminal or
// cannot be copied.
std::string inputPath(const std::string& path);

// Where a command's one output goes: a file, or with "-" stdout.
class OutputTarget {
public:
    explicit OutputTarget(std::string output);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // The file the job writes.
    const std::string& path() const { return path_; }
    // The Io a job reports through: for stdout, the name of the file written goes nowhere.
    Io& reportIo(Io& io);
    // After the run: for stdout and status 0, the file's bytes to io.out. Returns status, or
    // failure when they could not be copied.
    int finish(int status, Io& io);

private:
    std::string path_;
    std::string dir_;  // the private folder of a stdout output; empty for a file
    std::ostringstream report_;
    std::optional<Io> quiet_;
};

}  // namespace tarvolin::cli
