#include <array>
#include <string>

#include "cli/edit_support.h"
#include "edit/tools/trim.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 3> kOwnOptions = {{
    {.name = "--start", .takesValue = true, .valueIs = kMilliseconds},
    {.name = "--end", .takesValue = true, .valueIs = kMilliseconds},
    kOutputOption,
}};

int runTrim(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    const std::string start = parsed.value("--start").value_or("0");
    const std::string end = parsed.value("--end").value_or("0");
    parseMilliseconds(start, "--start");
    parseMilliseconds(end, "--end");
    const std::string output = requireValue(parsed, "-o");
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &scanned);
    // "Trim Is Too Big" needs a count, which a Xing frame may not hold.
    const edit::Analysis frames = analyseIfUncounted(scanned, io, quiet);

    ArgsPrompter prompter(io, "trim");
    prompter.add(output);
    auto job = edit::planTrim(frames ? frames->record : scanned, {start, end}, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    edit::attachAnalysis(*job, frames);
    return runAndReport(*job, io, "trim", quiet);
}

}  // namespace

const std::string kTrimHelp =
    std::string(
        "Usage: tarvolin-cli trim FILE [--start MS] [--end MS] -o OUT [tag options]\n"
        "Writes OUT: FILE without its first and last MS milliseconds (0 by default), cut at\n"
        "whole frames (38.5 frames a second), with a new Xing header for VBR input. OUT must not\n"
        "exist. Refusals (\"Trim Is Too Big\", \"No Valid Trim Set\") exit with status 1.\n"
        "\n") +
    std::string(kTagOptionsHelp);

const Command trimCommand = {
    "trim",
    "cut milliseconds from the start and the end of an MP3",
    kTrimHelp,
    runTrim,
};

}  // namespace tarvolin::cli
