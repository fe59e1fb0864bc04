#pragma once

// What the writing commands (trim, split, join, preview, batch, dump-data) share: the tag
// options, a Prompter that answers from the arguments, and running a job with Ctrl-C as Cancel.

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/prompter.h"
#include "edit/settings.h"
#include "edit/writer/frame_positions.h"

namespace tarvolin::cli {

inline constexpr std::array<Option, 10> kTagOptions = {{
    {.name = "--title", .takesValue = true, .mayBeEmpty = true},
    {.name = "--artist", .takesValue = true, .mayBeEmpty = true},
    {.name = "--album", .takesValue = true, .mayBeEmpty = true},
    {.name = "--year", .takesValue = true, .mayBeEmpty = true},
    {.name = "--comment", .takesValue = true, .mayBeEmpty = true},
    {.name = "--genre", .takesValue = true, .mayBeEmpty = true},
    {.name = "--track", .takesValue = true, .valueIs = "a track number"},
    {.name = "--no-tag"},
    {.name = "--id3v2"},
    {.name = "--no-id3v2"},
}};
inline constexpr Option kQuietOption{.name = "--quiet", .alias = "-q"};

// What option values are, for the refusal of an empty one.
inline constexpr std::string_view kFileName = "a file name";
inline constexpr std::string_view kDirectory = "a directory";
inline constexpr std::string_view kMilliseconds = "a length in milliseconds";
inline constexpr std::string_view kTime = "a time";

// Lengths counted as the window counts them, 38.5 frames a second for every file.
inline constexpr Option kWindowLengthsOption{.name = "--window-lengths"};

// The help text of the time forms, for the commands that take times.
inline constexpr std::string_view kTimesHelp =
    "Times and lengths: [[hh:]mm:]ss[.fff] (\"1:30\", \"90.5\"), \"90s\", \"1500ms\", or digits\n"
    "alone for milliseconds. Each becomes the nearest whole number of the file's own frames\n"
    "(1152 or 576 samples over its sampling rate); with --window-lengths, milliseconds count\n"
    "38.5 frames a second for every file, as the window's fields do, so that the window's\n"
    "outputs can be made again byte for byte.\n";

// A time option's value in seconds. Throws UsageError naming the forms for any other text.
double parseTime(std::string_view text, std::string_view option);

// What a plan takes (a milliseconds text under the fields' rule) for `seconds` given on the
// command line: the fewest milliseconds that the rule turns into the nearest whole number of
// record's own frames; with windowLengths the milliseconds themselves, counted as the window
// counts them.
std::string planLengthText(double seconds, const core::Mp3FileRecord& record, bool windowLengths);

// The number of record's own frames nearest `seconds`.
std::int64_t framesOfTime(double seconds, const core::Mp3FileRecord& record);

// "7,275 frames (03:10.04)": a count of record's frames and how long they play.
std::string framesText(std::int64_t frames, const core::Mp3FileRecord& record);

// Why a length refused as none came to no frames: "comes to 0 frames (a frame plays 26.1 ms)".
std::string noFramesText(const core::Mp3FileRecord& record);
inline constexpr Option kOutputOption{
    .name = "-o", .alias = "--output", .takesValue = true, .valueIs = kFileName};

// The help text of the tag options, for the commands' own help.
inline constexpr std::string_view kTagOptionsHelp =
    "Tag options (the new ID3v1 tag; by default the tag of the input file, or of the last\n"
    "file for join):\n"
    "  --title TEXT, --artist TEXT, --album TEXT, --comment TEXT   30 characters are kept\n"
    "  --year TEXT       4 characters are kept\n"
    "  --genre GENRE     a genre number (0-147), a name such as \"Blues\", or \"\" for none\n"
    "  --no-tag          write no ID3v1 tag\n"
    "ID3v2 tag (by default each output starts with the ID3v2 tag of its input, or of the first\n"
    "file for join, with its pictures and every other frame but TLEN; the texts given above\n"
    "replace its own, whole and in UTF-8):\n"
    "  --track N[/M]     the track number, in the ID3v2 tag only; without it a split section\n"
    "                    of a tag that has none is numbered as \"2/5\"\n"
    "  --id3v2           give an input without an ID3v2 tag a new one, of the tag texts\n"
    "  --no-id3v2        write no ID3v2 tag\n"
    "  -q, --quiet       no progress bar\n";

// The command's own options followed by the tag options and --quiet.
std::vector<Option> withTagOptions(std::span<const Option> own);

// The tag panel as the window would show it after opening `shown` (empty fields for none),
// changed by the tag options, and the ID3v2 choice of the ID3v2 options. Throws UsageError for
// a genre it does not know, a track that is not N or N/M, --no-tag with fields or --id3v2 with
// --no-id3v2.
edit::TagChoice tagChoice(const ParsedArgs& args, const core::Mp3FileRecord* shown);
bool hasTagFields(const ParsedArgs& args);

// The genre item (0 = none) for a genre number (0-147), a name (any case), or empty text.
std::optional<int> genreItem(std::string_view text);

// Scans an input; throws Refused ("FILE: Not An MPEG File") when it is not MPEG audio.
core::Mp3FileRecord scanInput(const std::string& path);

// The whole walk of a scanned input, with a progress bar on stderr unless quiet; a stop signal
// ends it with core::Cancelled, which the command reports as interrupted. A command plans
// on its record, which knows what the scan could not (see edit::analysedRecord), and hands the
// walk to the job (edit::attachAnalysis) so that the run does not read the file a second time.
edit::Analysis analyseInput(const core::Mp3FileRecord& input, Io& io, bool quiet);

// analyseInput where the plan cannot do without it: a Xing frame without a frame count leaves
// the scan no count, and every cut would be refused as too big. Elsewhere the plan goes by the
// scan's count and the run's own walk corrects the rest (the frames found, a bit rate that
// changes without a Xing frame), so the file is read once; null then.
edit::Analysis analyseIfUncounted(const core::Mp3FileRecord& input, Io& io, bool quiet);

// Why the scan did not take path: the system's reason when there is no regular file to read
// there (missing, a directory, a FIFO, a link loop, a path too long), else "Not An MPEG File".
std::string notMpegReason(const std::string& path);

// A refusal to report as "tarvolin-cli COMMAND: TEXT" with exit status 1.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Answers the save dialog with the names given on the command line, in order; a message box
// becomes a line on stderr, after which every further question is answered "cancel". A yes/no
// question is answered Yes only when the command's options allowed it beforehand.
class ArgsPrompter final : public edit::Prompter {
public:
    ArgsPrompter(Io& io, std::string_view command) : io_(io), command_(command) {}
    void add(std::filesystem::path answer) { answers_.push_back(std::move(answer)); }
    // Answers question k (from 1) with namer(k) instead of the names added.
    void answerWith(std::function<std::filesystem::path(int)> namer) { namer_ = std::move(namer); }
    void answerQuestionsYes(bool yes) { yes_ = yes; }
    // What a refusal adds after the window's text (which scripts match): "Trim Is Too Big: the
    // file has 7,275 frames (03:10.04); the cut asks for 7,300". Empty: nothing to add.
    void explainWith(std::function<std::string(const edit::Message&)> details) {
        details_ = std::move(details);
    }

    std::filesystem::path askSaveFileName() override;
    void message(std::string_view text, std::string_view title, edit::Icon icon) override;
    bool confirm(std::string_view text, std::string_view title) override;

    bool refused() const { return refused_; }
    std::size_t unused() const { return answers_.size(); }
    int asked() const { return asked_; }

private:
    // name, or nothing (having said why) when its folder is missing.
    std::filesystem::path checkedName(std::filesystem::path name);

    Io& io_;
    std::string command_;
    std::deque<std::filesystem::path> answers_;
    std::function<std::filesystem::path(int)> namer_;
    std::function<std::string(const edit::Message&)> details_;
    bool refused_ = false;
    bool yes_ = false;
    int asked_ = 0;
};

// Runs work with a progress bar on stderr (unless quiet or not a terminal) and the stop signals
// (see InterruptibleProgress) as its Cancel button; false when work stopped for it (by throwing
// core::Cancelled), having removed what it started.
bool runCancellable(Io& io, bool quiet, const std::function<void(core::Progress&)>& work);

// Says on stderr that the command was interrupted; returns the exit status for it: 128 + the
// signal that stopped it, as a shell reports it.
int reportInterrupted(Io& io, std::string_view command);

// Runs the job with a progress bar on stderr (unless quiet or not a terminal); a stop signal
// cancels it cleanly. Prints the written files on stdout and what was
// skipped on stderr: sections that would hold no frames in one line (none when quiet), every
// other skip in a line of its own. Returns the exit status.
int runAndReport(const edit::Job& job, Io& io, std::string_view command, bool quiet);

}  // namespace tarvolin::cli
