/*
 * Picks a command by the first argument and runs it on the arguments after it. Help, usage errors,
 * cancellation and other exceptions each become an exit status. main flushes stdout after the run,
 * so a failed write of buffered output still ends with the failure status.
 */
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "cli/edit_support.h"
#include "core/errors.h"

namespace {

using namespace tarvolin::cli;

void printOverview(std::ostream& out) {
    out << "Usage: " << kProgramName << " COMMAND [OPTIONS] [ARGUMENTS]\n"
        << "Cuts and assembles MP3 files without re-encoding them.\n\nCommands:\n";
    // The longest command name sets the column, so every summary starts two spaces after it.
    std::size_t width = 0;
    for (const Command* c : commands()) {
        width = std::max(width, c->name.size());
    }
    for (const Command* c : commands()) {
        out << "  " << c->name << std::string(width + 2 - c->name.size(), ' ') << c->summary
            << '\n';
    }
    out << "\nOptions:\n"
        << "  -h, --help     show this help; '" << kProgramName
        << " COMMAND --help' shows a command's own\n"
        << "  --version      show the version\n"
        << "\nTimes take [[hh:]mm:]ss[.fff], 90s, 1500ms or digits for milliseconds. '-' as the\n"
           "input file reads stdin; '-o -' writes the one output to stdout.\n"
        << "\nExit status: 0 done, 1 refused or failed (not MPEG audio, I/O error), 2 usage "
           "error,\n128 + N when stopped by signal N.\n";
}

int usageError(Io& io, std::string_view context, std::string_view text) {
    io.err << kProgramName << context << ": " << text << "\nTry '" << kProgramName << context
           << " --help'.\n";
    return kExitUsage;
}

int runCommand(const Command& command, const Args& args, Io& io) {
    const std::string context = " " + std::string(command.name);
    try {
        return command.run(args, io);
    } catch (const HelpRequested&) {
        io.out << command.help;
        return kExitOk;
    } catch (const UsageError& e) {
        return usageError(io, context, e.what());
    } catch (const tarvolin::core::Cancelled&) {
        return reportInterrupted(io, command.name);
    } catch (const std::exception& e) {
        io.err << kProgramName << context << ": " << e.what() << '\n';
        return kExitFailure;
    }
}

int run(int argc, char** argv, Io& io) {
    // With no command given, the overview goes to stderr and the exit status is the usage one.
    if (argc < 2) {
        printOverview(io.err);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help COMMAND" prints that command's help; an unknown name is a usage error. A bare
        // "help" falls through to the overview.
        if (first == "help" && argc > 2) {
            if (const Command* c = findCommand(argv[2])) {
                io.out << c->help;
                return kExitOk;
            }
            return usageError(io, "", "unknown command '" + std::string(argv[2]) + "'");
        }
        printOverview(io.out);
        return kExitOk;
    }
    if (first == "--version") {
        io.out << kProgramName << ' ' << TARVOLIN_VERSION_TEXT << '\n';
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (command == nullptr) {
        return usageError(io, "", "unknown command '" + first + "'");
    }
    // The command sees only the arguments after its own name.
    return runCommand(*command, Args(argv + 2, argv + argc), io);
}

}  // namespace

int main(int argc, char** argv) {
    // The first flag tells whether stderr is a terminal, and the progress bar only draws then. The
    // second tells the same of stdout, which decides whether levels draws bars.
    Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, isatty(STDOUT_FILENO) == 1};
    catchLateStopSignals();
    const int status = run(argc, argv, io);
    // A write error may show only when the buffer is flushed, so the stream is checked after the
    // flush.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << kProgramName << ": cannot write the output\n";
        return kExitFailure;
    }
    return status;
}
