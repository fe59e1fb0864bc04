/*
 * Starts a program through posix_spawnp with stdin, stdout and stderr redirected to files, waits
 * for it, then reads both outputs back. runCli and runCliWithInput put the built CLI's path before
 * the arguments and pass everything to runProgram. lines and rowValue pick apart the captured
 * text. Output goes to files in a TempDir, not to pipes, so the child can write any amount without
 * the parent reading while it runs.
 */
#include "cli/run_cli.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/mp3_fixture.h"

// Handed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace tarvolin::test {

namespace {

// Binary mode keeps the captured bytes exact, so a test can compare stdout with a file byte for
// byte.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TARVOLIN_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

CliResult runCliWithInput(const std::vector<std::string>& args, const std::string& stdinPath) {
    std::vector<std::string> argv = {TARVOLIN_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, stdinPath);
}

CliResult runProgram(std::vector<std::string> argv, const std::string& stdinPath) {
    // Both capture files live in this TempDir and are read before it goes out of scope.
    TempDir dir;
    const std::string outPath = dir.file("stdout").string();
    const std::string errPath = dir.file("stderr").string();
    std::vector<char*> cargv;
    // argv is this function's own copy, so the char pointers into its strings stay valid through
    // the spawn.
    for (std::string& a : argv) {
        cargv.push_back(a.data());
    }
    // exec-style argument lists must end with a null pointer.
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin defaults to /dev/null, so the program never waits for input from the test's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of starting; 127 is the code shells use for a
    // command that cannot run.
    if (spawned != 0) {
        return {.exitCode = 127, .out = {}, .err = "cannot start " + argv[0]};
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        throw std::runtime_error("lost " + argv[0]);
    }
    CliResult result;
    // A normal exit gives its status; a signal gives 128 plus its number, e.g. SIGKILL (9) gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

// getline drops each '\n', and a trailing newline adds no empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

std::string rowValue(const std::string& text, const std::string& caption, int block) {
    // Starts at -1, and each "File:" line adds one, so block 0 is the first file; lines before any
    // "File:" never match.
    int seen = -1;
    for (const std::string& line : lines(text)) {
        if (line.starts_with("File:")) {
            ++seen;
        }
        if (seen == block && line.starts_with(caption)) {
            // Skips the caption and the padding after it, e.g. "Size:        41796 bytes" gives
            // "41796 bytes"; a caption with nothing after it gives "".
            const std::size_t start = line.find_first_not_of(' ', caption.size());
            return start == std::string::npos ? std::string{} : line.substr(start);
        }
    }
    return {};
}

}  // namespace tarvolin::test
