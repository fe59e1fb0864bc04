#include <array>
#include <string>

#include "cli/edit_support.h"
#include "edit/messages.h"
#include "edit/tools/auto_split.h"
#include "edit/tools/section_names.h"
#include "edit/tools/split.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 4> kOwnOptions = {{
    {.name = "--length", .takesValue = true, .valueIs = kMilliseconds},
    {.name = "--floppy"},
    {.name = "-o",
     .alias = "--output",
     .takesValue = true,
     .repeatable = true,
     .valueIs = kFileName},
    {.name = "--pattern", .takesValue = true, .valueIs = "a file name pattern"},
}};

// The floppy-disk length, found in the walk as the window's check box finds it. The record's
// frame count becomes the analysed one, as it does in the window.
std::string floppyLength(const edit::FramePositions& frames, core::Mp3FileRecord& input,
                         ArgsPrompter& prompter) {
    input.frameCount = frames.count() + 1;
    const auto values =
        edit::autoSplitValues(input.frameCount, [&](std::int64_t k) { return frames[k]; });
    if (!values) {
        // No frame starts beyond the disk's size: the file fits as it is.
        prompter.show(edit::messages::willAlreadyFit);
        return {};
    }
    return values->secText;
}

int runSplit(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    if (parsed.has("--length") == parsed.has("--floppy")) {
        throw UsageError("give either '--length MS' or '--floppy'");
    }
    if (parsed.has("-o") == parsed.has("--pattern")) {
        throw UsageError("give either one '-o OUT' per section or '--pattern PATTERN'");
    }
    const auto pattern = parsed.value("--pattern");
    if (pattern && pattern->find("{n}") == std::string::npos) {
        throw UsageError("the pattern needs {n}, the section number");
    }
    if (const auto length = parsed.value("--length")) {
        parseMilliseconds(*length, "--length");
    }
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &scanned);

    ArgsPrompter prompter(io, "split");
    // A file smaller than a disk is refused without reading it through.
    if (parsed.has("--floppy") && !edit::autoSplitClicked(scanned, true, prompter).analyse) {
        return kExitFailure;
    }
    // The number of sections comes from the frame count. A Xing frame without one, and the
    // floppy length, need the walk first; elsewhere the run's walk corrects the scan's count
    // (a bit rate that changes without a Xing frame), naming any further section by the pattern.
    const edit::Analysis frames = parsed.has("--floppy") ? analyseInput(scanned, io, quiet)
                                                         : analyseIfUncounted(scanned, io, quiet);
    core::Mp3FileRecord input = frames ? frames->record : scanned;
    std::string length = parsed.value("--length").value_or("");
    if (parsed.has("--floppy")) {
        length = floppyLength(*frames, input, prompter);
        if (length.empty()) {
            return kExitFailure;
        }
    }
    const std::string name = input.path.stem().string();
    const auto sectionName = [pattern, name](std::int64_t n) {
        // {n} becomes the section number, {name} the input's name without its extension.
        return std::filesystem::path(edit::expandNamePattern(*pattern, n, name));
    };
    if (pattern) {
        prompter.answerWith([sectionName](int n) { return sectionName(n); });
    }
    for (const std::string& out : parsed.values("-o")) {
        prompter.add(out);
    }
    edit::SplitPlan plan = edit::planSplit(input, {length}, tag, prompter);
    if (prompter.refused()) {
        return kExitFailure;
    }
    const std::size_t given = parsed.values("-o").size();
    if (!plan.job || prompter.unused() > 0) {
        throw UsageError("the split gives " + plan.totalText + " sections of " + plan.framesText +
                         " frames; " + std::to_string(given) + " output names were given");
    }
    edit::attachAnalysis(*plan.job, frames);
    if (pattern) {
        std::get<edit::SplitJob>(*plan.job).nameOf = sectionName;
    }
    return runAndReport(*plan.job, io, "split", quiet);
}

}  // namespace

const std::string kSplitHelp =
    std::string(
        "Usage: tarvolin-cli split FILE (--length MS | --floppy) (-o OUT... | --pattern PATTERN)\n"
        "                           [tag options]\n"
        "Cuts FILE into sections of MS milliseconds (38.5 frames a second), the last taking the\n"
        "rest; --floppy chooses the length so that each section fits a 1.44 MB floppy disk.\n"
        "Give one -o per section, in order, or a PATTERN in which {n} is the section number and\n"
        "{name} the name of FILE without its extension (\"parts/{name}-{n}.mp3\"). No output may\n"
        "exist already. Every section gets the same tags. A section that would hold no frames\n"
        "(when the file has fewer frames than its header promised) is not written; one line\n"
        "on stderr says how many were left out, unless --quiet.\n"
        "\n") +
    std::string(kTagOptionsHelp);

const Command splitCommand = {
    "split",
    "cut an MP3 into sections of a set length",
    kSplitHelp,
    runSplit,
};

}  // namespace tarvolin::cli
