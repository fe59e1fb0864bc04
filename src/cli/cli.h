#pragma once

// The command table of tarvolin-cli and what every command shares: exit codes, the streams it
// writes to, argument parsing and the usual number checks.
//
// Adding a command: write src/cli/NAME_command.cpp defining `const Command nameCommand`, declare
// it below, list it in commands.cpp and add the file to src/cli/CMakeLists.txt.

#include <array>
#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"

namespace tarvolin::cli {

inline constexpr std::string_view kProgramName = "tarvolin-cli";

inline constexpr int kExitOk = 0;
// A refusal, a file that is not MPEG audio, an I/O error.
inline constexpr int kExitFailure = 1;
// Arguments the command cannot make sense of.
inline constexpr int kExitUsage = 2;

// Where a command writes. main() passes std::cout / std::cerr; tests may pass string streams.
struct Io {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    bool outIsTerminal = false;
};

using Args = std::vector<std::string>;

struct Command {
    std::string_view name;
    std::string_view summary;  // one line for `tarvolin-cli --help`
    std::string_view help;     // the full text for `tarvolin-cli NAME --help`
    int (*run)(const Args& args, Io& io);
};

extern const Command infoCommand;
extern const Command trimCommand;
extern const Command splitCommand;
extern const Command joinCommand;
extern const Command previewCommand;
extern const Command batchCommand;
extern const Command dumpDataCommand;
extern const Command levelsCommand;

// Every command, in the order `--help` lists them.
std::span<const Command* const> commands();
const Command* findCommand(std::string_view name);

// Thrown by argument helpers for arguments that make no sense; main() prints the text with a
// hint to the command's help and exits with kExitUsage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by parseArgs when the command's help was asked for.
struct HelpRequested {};

struct Option {
    std::string_view name{};   // "--json", "-o"
    std::string_view alias{};  // another spelling ("--output"), or empty
    bool takesValue = false;
    bool repeatable = false;
    // What the value is, for the refusal of an empty one: "option '-o' needs a file name". An
    // empty text is no name or length at all, yet further on it would pass for one (an empty
    // directory is the current one), so it is refused unless mayBeEmpty.
    std::string_view valueIs = "a value";
    bool mayBeEmpty = false;  // tag texts: empty clears the field
};

// The arguments of one command, sorted into options and positionals.
class ParsedArgs {
public:
    bool has(std::string_view option) const;
    // The value of an option given at most once; nullopt when it was not given.
    std::optional<std::string> value(std::string_view option) const;
    // Every value of an option, in the order given.
    const std::vector<std::string>& values(std::string_view option) const;
    const std::vector<std::string>& positionals() const { return positionals_; }

    void add(std::string_view option, std::string value);
    void addPositional(std::string value) { positionals_.push_back(std::move(value)); }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> options_;
    std::vector<std::string> positionals_;
};

// Options may stand anywhere among the positionals; "--" ends them. Long options take their
// value as the next argument or after "=". Options are stored under their `name` even when
// given by their alias. Throws UsageError for an unknown option, a missing or empty value (unless
// the option allows it) or a repeated option that is not repeatable, and HelpRequested for
// "--help" / "-h".
ParsedArgs parseArgs(const Args& args, std::span<const Option> options);

// A count of milliseconds as typed by the user: decimal digits only. Throws UsageError naming
// the option for anything else, or for a number too big to be a length.
std::int64_t parseMilliseconds(std::string_view text, std::string_view option);

// The value of an option the command cannot do without; throws UsageError when it is missing.
std::string requireValue(const ParsedArgs& args, std::string_view option);

// Progress on stderr when it is a terminal: the status text and a bar, redrawn on one line.
// Shows nothing when stderr is not a terminal or when quiet. Never cancels.
class StderrProgress final : public core::Progress {
public:
    StderrProgress(Io& io, bool quiet) : io_(io), quiet_(quiet) {}
    ~StderrProgress() override;
    void status(const std::string& text) override;
    void fraction(std::int64_t done, std::int64_t total) override;
    bool cancelled() override { return false; }

private:
    void draw();

    Io& io_;
    bool quiet_;
    std::string text_;
    int percent_ = -1;
    bool drawn_ = false;
};

// StderrProgress with the stop signals (INT, TERM, HUP, QUIT, USR1, ALRM) as its Cancel button,
// caught while it lives: the work removes what it started and throws core::Cancelled at its
// next poll. Before it exists a stop signal ends the process as usual, which is harmless there
// since no output is open; see catchLateStopSignals for the moments after.
// For the program's main: stop signals outside an InterruptibleProgress act as the system's
// default until InterruptibleProgress::finished, and are ignored after it, so that a Ctrl-C
// just as a command ends cannot report as interrupted a command whose outputs are in place.
void catchLateStopSignals();

class InterruptibleProgress final : public core::Progress {
public:
    InterruptibleProgress(Io& io, bool quiet);
    ~InterruptibleProgress() override;
    InterruptibleProgress(const InterruptibleProgress&) = delete;
    InterruptibleProgress& operator=(const InterruptibleProgress&) = delete;
    void status(const std::string& text) override { bar_.status(text); }
    void fraction(std::int64_t done, std::int64_t total) override { bar_.fraction(done, total); }
    bool cancelled() override;

    // The signal that stopped the last interrupted work; 0 when none did.
    static int stopSignal();
    // The work is done and its outputs named: a stop signal from now on cannot undo them, so
    // it no longer ends the process (with catchLateStopSignals in place).
    static void finished();

private:
    static constexpr std::size_t kSignals = 6;
    StderrProgress bar_;
    std::array<struct sigaction, kSignals> previous_{};
};

}  // namespace tarvolin::cli
