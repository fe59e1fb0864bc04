#pragma once

// Runs the built tarvolin-cli as a user would and collects what it printed.

#include <string>
#include <vector>

namespace tarvolin::test {

struct CliResult {
    int exitCode = -1;  // 128 + signal number when a signal ended it
    std::string out;
    std::string err;
};

CliResult runCli(const std::vector<std::string>& args);
// runCli with stdin read from a file.
CliResult runCliWithInput(const std::vector<std::string>& args, const std::string& stdinPath);

// Runs another program (looked up in PATH unless argv[0] holds a '/'), without a shell; exit
// code 127 when it cannot be started.
CliResult runProgram(std::vector<std::string> argv, const std::string& stdinPath = "/dev/null");

// The lines of text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The value printed beside caption in info's text output ("Size:" -> "41796 bytes"), for the
// block of the n-th file shown (0-based). Empty when the caption is missing.
std::string rowValue(const std::string& text, const std::string& caption, int block = 0);

}  // namespace tarvolin::test
