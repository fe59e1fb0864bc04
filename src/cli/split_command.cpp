/*
 * Parses and checks split's options, then either hands the at-times, CUE and silence modes to
 * runSplitAtPoints or plans a fixed-length or floppy-length split itself. For the length modes it
 * scans the input, walks its frames when the count must come from them, and derives a length text.
 * An ArgsPrompter supplies section names, either from the -o values in order or from the pattern.
 * planSplit turns all of this into a job; a refusal ends with failure, and leftover or missing
 * names end with a usage error. The job gets the walk's analysis and the pattern's namer before
 * runAndReport runs it.
 */
#include <algorithm>
#include <array>
#include <string>

#include "cli/edit_support.h"
#include "cli/split_points.h"
#include "cli/streams.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/tools/auto_split.h"
#include "edit/tools/section_names.h"
#include "edit/tools/split.h"

namespace tarvolin::cli {

namespace {

// split's own options; withTagOptions joins the tag options to these when runSplit parses, so the
// thirteen here are not the whole set parseArgs accepts.
constexpr std::array<Option, 13> kOwnOptions = {{
    {.name = "--length", .takesValue = true, .valueIs = kTime},
    kWindowLengthsOption,
    {.name = "--floppy"},
    {.name = "--at", .takesValue = true, .valueIs = "a list of times"},
    {.name = "--cue", .takesValue = true, .valueIs = kFileName},
    {.name = "--silence"},
    {.name = "--threshold", .takesValue = true, .valueIs = "a level in dB"},
    {.name = "--min-silence", .takesValue = true, .valueIs = "seconds"},
    {.name = "--min-track", .takesValue = true, .valueIs = "seconds"},
    {.name = "--trim-silence"},
    {.name = "--dry-run"},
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
    // The record is changed in place, so runSplit's later planning and its noValidSplit
    // explanation see this count rather than the scan's.
    input.frameCount = frames.count() + 1;
    const auto values =
        edit::autoSplitValues(input.frameCount, [&](std::int64_t k) { return frames[k]; });
    if (!values) {
        // No frame starts beyond the disk's size: the file fits as it is.
        prompter.show(edit::messages::willAlreadyFit);
        // runSplit takes the empty text as its signal to end with failure; the message has already
        // been shown.
        return {};
    }
    return values->secText;
}

// The checks run in a fixed order, all before any file is read: one mode, the silence-only
// options, then the naming rules of whichever branch applies. Usage errors therefore never depend
// on the file.
int runSplit(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    // Each bool counts as 0 or 1, so ways is the number of modes given; for example '--at 1:00
    // --cue a.cue' gives 2 and is refused.
    const int ways = parsed.has("--length") + parsed.has("--floppy") + parsed.has("--at") +
                     parsed.has("--cue") + parsed.has("--silence");
    if (ways != 1) {
        throw UsageError(
            "give one of '--length MS', '--floppy', '--at TIMES', '--cue SHEET' or '--silence'");
    }
    // The four silence tuning options are refused unless '--silence' is also given, even when
    // another mode is valid.
    for (const char* option : {"--threshold", "--min-silence", "--min-track", "--trim-silence"}) {
        if (parsed.has(option) && !parsed.has("--silence")) {
            throw UsageError(std::string("'") + option + "' goes with '--silence'");
        }
    }
    // The point modes return here, so the '--dry-run', '-o -' and '-o'/'--pattern' checks below
    // apply only to '--length' and '--floppy'. '--cue' may omit the pattern because
    // runSplitAtPoints falls back to kCuePattern.
    if (parsed.has("--at") || parsed.has("--cue") || parsed.has("--silence")) {
        if (parsed.has("-o")) {
            throw UsageError(
                "sections at times, by a CUE sheet or at silences are named by "
                "'--pattern PATTERN'");
        }
        if (!parsed.has("--pattern") && !parsed.has("--cue")) {
            throw UsageError("give '--pattern PATTERN' to name the sections");
        }
        return runSplitAtPoints(parsed, io);
    }
    if (parsed.has("--dry-run")) {
        throw UsageError("'--dry-run' goes with '--at', '--cue' or '--silence'");
    }
    const auto& outputs = parsed.values("-o");
    // '-' as any of the output names is refused, since it would send several sections to one
    // stdout.
    if (std::find(outputs.begin(), outputs.end(), kStdStream) != outputs.end()) {
        throw UsageError("'-o -' writes one output to stdout; split writes several");
    }
    // Exactly one naming method: both '-o' and '--pattern', or neither, is a usage error.
    if (parsed.has("-o") == parsed.has("--pattern")) {
        throw UsageError("give either one '-o OUT' per section or '--pattern PATTERN'");
    }
    const auto pattern = parsed.value("--pattern");
    // The pattern is required to carry {n}; this is checked here, before the input is scanned.
    if (pattern && pattern->find("{n}") == std::string::npos) {
        throw UsageError("the pattern needs {n}, the section number");
    }
    // Only '--length' needs a parsed time; with '--floppy' seconds stays 0.0 and is never read.
    const double seconds =
        parsed.has("--length") ? parseTime(*parsed.value("--length"), "--length") : 0.0;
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
    // input is a copy so that floppyLength and the plan may change its frame count without
    // touching scanned.
    core::Mp3FileRecord input = frames ? frames->record : scanned;
    // The length text comes from the parsed seconds, the input's frames and '--window-lengths';
    // for '--floppy' it is replaced just below.
    std::string length = parsed.has("--length")
                             ? planLengthText(seconds, input, parsed.has("--window-lengths"))
                             : std::string();
    if (parsed.has("--floppy")) {
        length = floppyLength(*frames, input, prompter);
        if (length.empty()) {
            return kExitFailure;
        }
    }
    const std::string name = input.path.stem().string();
    // pattern and name are captured by value, so the lambda stays valid after runSplit returns
    // when it is stored as the job's nameOf. It dereferences pattern, so it is used only where
    // pattern is set.
    const auto sectionName = [pattern, name](std::int64_t n) {
        // {n} becomes the section number, {name} the input's name without its extension.
        return std::filesystem::path(edit::expandNamePattern(*pattern, n, name));
    };
    if (pattern) {
        // The prompter answers the name request for section n with the expanded pattern, for as
        // many sections as the plan asks.
        prompter.answerWith([sectionName](int n) { return sectionName(n); });
    }
    // Each '-o' value is queued in the order given; prompter.unused() later counts those the plan
    // did not take.
    for (const std::string& out : parsed.values("-o")) {
        prompter.add(out);
    }
    // Only a noValidSplit refusal gets an explanation. The length text is turned back into frames:
    // zero frames yields the "section length" text, anything else names the section size and the
    // file's whole frame count.
    prompter.explainWith([&input, &length](const edit::Message& refusal) -> std::string {
        if (refusal != edit::messages::noValidSplit) {
            return {};
        }
        const std::int64_t frames = edit::msToFrames(edit::readMilliseconds(length));
        return frames == 0 ? "the section length " + noFramesText(input)
                           : "sections of " + framesText(frames, input) + " leave a file of " +
                                 framesText(input.frameCount, input) + " whole";
    });
    // The plan reads the length text, the tag choice and the names through the prompter; a refusal
    // is recorded there rather than thrown.
    edit::SplitPlan plan = edit::planSplit(input, {length}, tag, prompter);
    if (prompter.refused()) {
        return kExitFailure;
    }
    const std::size_t given = parsed.values("-o").size();
    // Leftover names are an error too: for example, a plan of 3 sections with 4 '-o' values leaves
    // unused() at 1 and is reported with both counts.
    if (!plan.job || prompter.unused() > 0) {
        throw UsageError("the split gives " + plan.totalText + " sections of " + plan.framesText +
                         " frames; " + std::to_string(given) + " output names were given");
    }
    // Attaching the walk lets the run reuse the analysed frames instead of walking the file again.
    edit::attachAnalysis(*plan.job, frames);
    if (pattern) {
        // std::get throws std::bad_variant_access unless the job holds a SplitJob; the pattern is
        // stored as its namer.
        std::get<edit::SplitJob>(*plan.job).nameOf = sectionName;
    }
    return runAndReport(*plan.job, io, "split", quiet);
}

}  // namespace

// split's help is its own text followed by kTimesHelp and kTagOptionsHelp.
const std::string kSplitHelp =
    std::string(
        "Usage: tarvolin-cli split FILE (--length T | --floppy) (-o OUT... | --pattern PATTERN)\n"
        "       tarvolin-cli split FILE --at TIME,TIME... --pattern PATTERN [--dry-run]\n"
        "       tarvolin-cli split FILE --cue SHEET [--pattern PATTERN] [--dry-run]\n"
        "       tarvolin-cli split FILE --silence [--threshold DB] [--min-silence S]\n"
        "                           [--min-track S] [--trim-silence] --pattern PATTERN "
        "[--dry-run]\n"
        "                           [tag options]\n"
        "                           [--window-lengths]\n"
        "Cuts FILE into sections of length T (see the time forms below), the last taking the\n"
        "rest; --floppy chooses the length so that each section fits a 1.44 MB floppy disk.\n"
        "Give one -o per section, in order, or a PATTERN in which {n} is the section number and\n"
        "{name} the name of FILE without its extension (\"parts/{name}-{n}.mp3\"). No output may\n"
        "exist already. Every section gets the same tags. A section that would hold no frames\n"
        "(when the file has fewer frames than its header promised) is not written; one line\n"
        "on stderr says how many were left out, unless --quiet.\n"
        "\n"
        "The other ways cut where the music says, at the frame boundaries nearest the times found\n"
        "(from the file's own frame length, 1152 or 576 samples over its sampling rate):\n"
        "  --at TIMES        at the times given, [[hh:]mm:]ss[.fff] each: --at 1:00,2:30.5,4:10\n"
        "  --cue SHEET       at the INDEX 01 of each track of the CUE sheet whose FILE is FILE's\n"
        "                    name; each section gets the track's title, performer, the album,\n"
        "                    \"n/N\", REM DATE and REM GENRE in its ID3v2 and ID3v1 tags. Sheets\n"
        "                    in UTF-8 and in Windows-1252 read right.\n"
        "  --silence         in each silence between sounds: a stretch quieter than --threshold\n"
        "                    (dB of full scale, default -48) lasting --min-silence seconds "
        "(default\n"
        "                    1.0), cut at its quietest frame nearest its middle; --trim-silence\n"
        "                    leaves the silences out but for 0.25 s on either side; sections\n"
        "                    shorter than --min-track seconds join their shorter neighbour\n"
        "  --dry-run         print each section's start, end and name; write nothing\n"
        "Their PATTERN also takes {n:02} (the number in two digits at least), {title}, {artist}\n"
        "and {album} (the section's tag texts; '/' in them becomes '_'); a CUE sheet's default is\n"
        "\"{n:02} - {title}.mp3\", numbered by TRACK. Sections are numbered \"n/N\" in their\n"
        "ID3v2 tags; a name given twice or already taken refuses the split before anything is\n"
        "written.\n"
        "\n") +
    std::string(kTimesHelp) + "\n" + std::string(kTagOptionsHelp);

// The command binds the name "split", its one-line summary, the help text and runSplit.
const Command splitCommand = {
    "split",
    "cut an MP3 into sections: of a set length, at times, by a CUE sheet or at silences",
    kSplitHelp,
    runSplit,
};

}  // namespace tarvolin::cli
