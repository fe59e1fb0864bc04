/*
 * Implements the batch command of the command-line tool: it parses the arguments, turns them into
 * BatchSettings, checks that the source directory can be listed, and has planBatch build the job
 * through an ArgsPrompter. The single positional argument picks split, join or preview, and each
 * tool accepts only its own options; any mix is refused with a UsageError before planning. After
 * planning, the worker count and, for split and preview without --window-lengths, the length in
 * seconds are set on the planned BatchJob, and runAndReport then runs it and sets the exit status.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <variant>

#include "cli/edit_support.h"
#include "cli/text.h"
#include "core/errors.h"
#include "edit/tools/batch.h"

namespace tarvolin::cli {

namespace {

// Batch-only options; runBatch adds the shared tag options with withTagOptions before parsing.
// Entries without takesValue, such as --copy-tags, are flags.
constexpr std::array<Option, 7> kOwnOptions = {{
    {.name = "--source", .takesValue = true, .valueIs = kDirectory},
    {.name = "--output", .takesValue = true, .valueIs = kDirectory},
    {.name = "--join-file", .takesValue = true, .valueIs = kFileName},
    {.name = "--length", .takesValue = true, .valueIs = kTime},
    {.name = "--copy-tags"},
    {.name = "--jobs", .alias = "-j", .takesValue = true, .valueIs = "a number of files"},
    kWindowLengthsOption,
}};

// --jobs N: files worked on at once; by default one per core.
int jobsOf(const ParsedArgs& parsed) {
    const auto text = parsed.value("--jobs");
    if (!text) {
        // hardware_concurrency may return 0 when the count is unknown, so max keeps at least one
        // worker.
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    int jobs = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), jobs);
    // The whole text must be one number from 1 to 256: "4x" fails the end test, while "0" and
    // "300" fail the range.
    if (ec != std::errc{} || end != text->data() + text->size() || jobs < 1 || jobs > 256) {
        throw UsageError("option '--jobs' needs a number of files from 1 to 256, not '" + *text +
                         "'");
    }
    return jobs;
}

edit::BatchTool toolNamed(const std::string& name) {
    if (name == "split") {
        return edit::BatchTool::split;
    }
    if (name == "join") {
        return edit::BatchTool::join;
    }
    if (name == "preview") {
        return edit::BatchTool::preview;
    }
    throw UsageError("the batch tool is split, join or preview, not '" + name + "'");
}

edit::BatchSettings settingsFrom(const ParsedArgs& parsed, edit::BatchTool tool) {
    edit::BatchSettings s;
    s.tool = tool;
    s.sourceDirText = requireValue(parsed, "--source");
    s.saveAllTags = parsed.has("--copy-tags");
    // Join writes one file named by --join-file, so the output directory, length and
    // --window-lengths of split and preview are refused here, while the tag options stay allowed.
    if (tool == edit::BatchTool::join) {
        if (parsed.has("--output") || parsed.has("--length") || parsed.has("--window-lengths")) {
            throw UsageError("batch join takes '--join-file OUT', no '--output' or '--length'");
        }
        s.joinFileText = requireValue(parsed, "--join-file");
        return s;
    }
    if (parsed.has("--join-file")) {
        throw UsageError("'--join-file' is for batch join");
    }
    if (hasTagFields(parsed) || parsed.has("--no-tag") || parsed.has("--id3v2")) {
        throw UsageError(
            "batch split and preview take no tag options: '--copy-tags' copies each file's "
            "own tag");
    }
    s.outputDirText = requireValue(parsed, "--output");
    // The plan checks the length as the window counts it; without --window-lengths, the run
    // then takes it in each file's own frames.
    const double seconds = parseTime(requireValue(parsed, "--length"), "--length");
    (tool == edit::BatchTool::split ? s.splitMsText : s.previewMsText) =
        std::to_string(std::llround(seconds * 1000));
    return s;
}

// A source that cannot be listed is refused with the system's reason: "No MP3's Found" would
// send the user looking for files in a directory that is not there.
void requireReadableDirectory(const std::string& dir) {
    // The error_code constructor reports a missing or unreadable directory without throwing; the
    // listing is opened only as this test.
    std::error_code error;
    std::filesystem::directory_iterator listing(dir, error);
    if (error) {
        throw Refused(core::ioErrorText("open", printable(dir), error.message()));
    }
}

int runBatch(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    // Exactly one positional is accepted, the tool name; no positional or a second one, such as a
    // stray file name, is refused.
    if (parsed.positionals().size() != 1) {
        throw UsageError("give the tool: split, join or preview");
    }
    const edit::BatchTool tool = toolNamed(parsed.positionals().front());
    const edit::BatchSettings settings = settingsFrom(parsed, tool);
    requireReadableDirectory(settings.sourceDirText);
    // Batch join writes the tag panel's tag, which starts out empty.
    const edit::TagChoice tag = tagChoice(parsed, nullptr);

    ArgsPrompter prompter(io, "batch");
    edit::BatchPlan plan = edit::planBatch(settings, tag, prompter);
    // No job means planning gave up; nothing is run and the exit status is kExitFailure.
    if (!plan.job) {
        return kExitFailure;
    }
    // std::get relies on the batch plan's job being a BatchJob; any other alternative would throw
    // bad_variant_access.
    auto& job = std::get<edit::BatchJob>(*plan.job);
    job.jobs = jobsOf(parsed);
    // settingsFrom already required --length for split and preview, so the dereference finds a
    // value; the job gets the parsed seconds, not the rounded milliseconds.
    if (tool != edit::BatchTool::join && !parsed.has("--window-lengths")) {
        job.lengthSeconds = parseTime(*parsed.value("--length"), "--length");
    }
    return runAndReport(*plan.job, io, "batch", parsed.has("--quiet"));
}

}  // namespace

// The usage text is followed by the shared time and tag option help, joined once at static
// initialisation.
const std::string kBatchHelp =
    std::string(
        "Usage: tarvolin-cli batch split|preview --source DIR --output DIR --length T "
        "[--copy-tags]\n"
        "                                       [--jobs N] [--window-lengths]\n"
        "       tarvolin-cli batch join --source DIR --join-file OUT [--copy-tags] [tag "
        "options]\n"
        "Applies a tool to every *.mp3 file of DIR (any case, in name order):\n"
        "  split    each file into \"Part 1 NAME\", \"Part 2 NAME\"... in the output directory\n"
        "  preview  the first T of each file, under its own name\n"
        "  join     all files into OUT, which must not exist\n"
        "When the output directory already holds NAME, the outputs are named after\n"
        "\"TarvolinNAME\" instead; an output whose name is still taken is skipped. Files that\n"
        "are not MPEG audio or too short are skipped too; each skip is reported on stderr,\n"
        "except sections that would hold no frames: one line counts them, unless --quiet.\n"
        "--copy-tags gives every split or preview output its source's own ID3v1 tag, and has\n"
        "batch join write the tag of the tag options. Every output starts with its source's\n"
        "ID3v2 tag, as it is (join: the first file's, with the texts of the tag options),\n"
        "unless --no-id3v2.\n"
        "--jobs N works on N files at once (by default one per core); the outputs are the same\n"
        "as one at a time, each file's all or none, and the progress counts files.\n"
        "\n") +
    std::string(kTimesHelp) + "\n" + std::string(kTagOptionsHelp);

// The batch command's entry: its name, one-line summary, full help and runBatch as the handler.
const Command batchCommand = {
    "batch",
    "split, preview or join every MP3 of a directory",
    kBatchHelp,
    runBatch,
};

}  // namespace tarvolin::cli
