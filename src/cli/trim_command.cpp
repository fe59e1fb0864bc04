/*
 * Implements the trim command, which writes OUT as FILE with its two ends cut off at whole frames.
 * The user gives either --start/--end, the lengths to cut, or --from/--to, the part to keep;
 * runTrim turns both forms into the two length strings that edit::planTrim takes. With --from/--to
 * the whole audio is walked first, because the cut needs the frame count and the last frame;
 * otherwise analyseIfUncounted is used. A prompter reports refusals, adding a line built from the
 * record and the two lengths. The analysis is attached to the planned job before runAndReport
 * writes the output.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "cli/edit_support.h"
#include "cli/streams.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/tools/trim.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 6> kOwnOptions = {{
    {.name = "--start", .takesValue = true, .valueIs = kTime},
    {.name = "--end", .takesValue = true, .valueIs = kTime},
    {.name = "--from", .takesValue = true, .valueIs = kTime},
    {.name = "--to", .takesValue = true, .valueIs = kTime},
    kWindowLengthsOption,
    kOutputOption,
}};

// The frames of a time: the file's own, or with --window-lengths the window's 38.5 a second.
std::int64_t framesOf(double seconds, const core::Mp3FileRecord& record, bool windowLengths) {
    // With --window-lengths the time is rounded to whole milliseconds first, so 2.0004 s becomes
    // 2000 ms before msToFrames.
    return windowLengths ? edit::msToFrames(std::round(seconds * 1000))
                         : framesOfTime(seconds, record);
}

// --from and --to as the lengths the plan cuts off the two ends, from the frames the walk found.
std::pair<std::string, std::string> fromToLengths(const ParsedArgs& parsed,
                                                  const edit::FramePositions& walk,
                                                  bool windowLengths) {
    const core::Mp3FileRecord& record = walk.record;
    const std::int64_t frames = walk.count();
    const double duration = static_cast<double>(frames) * core::frameSeconds(record);
    const auto from = parsed.value("--from");
    const auto to = parsed.value("--to");
    const std::int64_t first =
        from ? framesOf(parseTime(*from, "--from"), record, windowLengths) : 0;
    // Without --to, the kept part runs to the last frame the walk found.
    std::int64_t end = frames;
    if (to) {
        const double seconds = parseTime(*to, "--to");
        // A --to up to half a frame past the duration is accepted and clamped by the min below.
        // With frames of 0.026 s and a duration of 10.0 s, 10.012 passes and 10.02 is refused.
        if (seconds > duration + core::frameSeconds(record) / 2) {
            throw Refused("--to " + edit::clockText(seconds) + " lies past the end of the audio (" +
                          edit::clockText(duration) + ")");
        }
        end = std::min(frames, framesOf(seconds, record, windowLengths));
    }
    // This also refuses a --from at or past the end, because end can never exceed frames.
    if (end <= first) {
        throw Refused("--to must come at least a frame after --from");
    }
    // The result is the frames cut before first and after end. With 1000 frames, --from at frame
    // 100 and end 900, it cuts 100 frames at each end. Each count is converted by fieldMsForFrames
    // and printed as an integer.
    return {std::to_string(edit::fieldMsForFrames(first)),
            std::to_string(edit::fieldMsForFrames(frames - end))};
}

int runTrim(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    // Giving either --from or --to alone selects keep mode.
    const bool fromTo = parsed.has("--from") || parsed.has("--to");
    if (fromTo && (parsed.has("--start") || parsed.has("--end"))) {
        throw UsageError(
            "give '--from/--to' (the part to keep) or '--start/--end' (the lengths to "
            "cut off), not both");
    }
    const bool windowLengths = parsed.has("--window-lengths");
    // An absent --start or --end counts as "0", so by default nothing is cut. In --from/--to mode
    // both are absent and read as 0 here.
    const double startSeconds = parseTime(parsed.value("--start").value_or("0"), "--start");
    const double endSeconds = parseTime(parsed.value("--end").value_or("0"), "--end");
    OutputTarget output(requireValue(parsed, "-o"));
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    // The tag choice is made from the scanned record, so the scan must come first.
    const edit::TagChoice tag = tagChoice(parsed, &scanned);
    // "Trim Is Too Big" needs a count, which a Xing frame may not hold; --to needs the last
    // frame.
    const edit::Analysis frames =
        fromTo ? analyseInput(scanned, io, quiet) : analyseIfUncounted(scanned, io, quiet);
    // When an analysis ran, its record is used, because it holds the counted frames the scan may
    // lack.
    const core::Mp3FileRecord& record = frames ? frames->record : scanned;
    const auto [start, end] = fromTo
                                  ? fromToLengths(parsed, *frames, windowLengths)
                                  : std::pair(planLengthText(startSeconds, record, windowLengths),
                                              planLengthText(endSeconds, record, windowLengths));

    ArgsPrompter prompter(io, "trim");
    prompter.add(output.path());
    // The lambda captures record, start and end by reference; all three outlive the prompter's use
    // in planTrim below. Both lengths are summed in milliseconds and turned into frames for the
    // "Trim Is Too Big" explanation.
    prompter.explainWith([&record, &start, &end](const edit::Message& refusal) -> std::string {
        const double ms = edit::readMilliseconds(start) + edit::readMilliseconds(end);
        if (refusal == edit::messages::trimTooBig) {
            return "the file has " + framesText(record.frameCount, record) + "; the cut asks for " +
                   framesText(edit::msToFrames(ms), record);
        }
        return refusal == edit::messages::noValidTrim ? "each end's length " + noFramesText(record)
                                                      : std::string();
    });
    auto job = edit::planTrim(record, {start, end}, tag, prompter);
    // An empty job means planTrim refused the cut, and the prompter has already reported why.
    if (!job) {
        return kExitFailure;
    }
    edit::attachAnalysis(*job, frames);
    return output.finish(runAndReport(*job, output.reportIo(io), "trim", quiet), io);
}

}  // namespace

// The usage text is built once at static initialisation, followed by the shared help for times and
// for tag options.
const std::string kTrimHelp =
    std::string(
        "Usage: tarvolin-cli trim FILE [--start T] [--end T] -o OUT [--window-lengths] [tag "
        "options]\n"
        "       tarvolin-cli trim FILE --from T [--to T] -o OUT [tag options]\n"
        "Writes OUT: FILE without its first T and its last T (none by default), or the part of\n"
        "FILE from --from to --to (its end by default), cut at whole frames, with a new Xing\n"
        "header for VBR input. OUT must not exist. Refusals (\"Trim Is Too Big\", \"No Valid\n"
        "Trim Set\") exit with status 1.\n"
        "\n") +
    std::string(kTimesHelp) + "\n" + std::string(kTagOptionsHelp);

const Command trimCommand = {
    "trim",
    "cut a length from the start and the end of an MP3, or keep the part between two times",
    kTrimHelp,
    runTrim,
};

}  // namespace tarvolin::cli
