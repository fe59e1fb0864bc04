/*
 * Prints the loudness of one MP3 file for each time step, as text lines or as one JSON object.
 * runLevels parses the options and scans the file. Inside a cancellable run it fills a
 * core::Levels, either by the rough estimate, which needs Layer III, or by decoding. A decoder's
 * note that it stopped early goes to stderr and into the JSON. Both printers only read the
 * finished levels and build their whole output as one string before writing it.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <string>

#include "cli/edit_support.h"
#include "cli/text.h"
#include "core/levels.h"
#include "edit/lengths.h"
#include "media/decoded_levels.h"

namespace tarvolin::cli {

namespace {

using edit::clockText;

// Without --step, runLevels uses 0.1 seconds.
constexpr std::array<Option, 4> kOptions = {{
    {.name = "--step", .takesValue = true, .valueIs = "a number of seconds"},
    {.name = "--fast"},
    {.name = "--json"},
    kQuietOption,
}};

// A step of 0.01 s to an hour: finer is below a frame, coarser is no overview.
double parseStep(const std::string& text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The negated comparison also turns away NaN, which from_chars accepts as "nan". The end check
    // turns away trailing characters, so "0.5s" fails.
    if (error != std::errc{} || end != text.data() + text.size() || !(seconds >= 0.01) ||
        seconds > 3600) {
        throw UsageError("--step takes seconds from 0.01 to 3600, such as 0.5, not '" + text + "'");
    }
    return seconds;
}

// A line per step of an hour is 36000 numbers: to_chars, not printf, which costs several times
// as much per number. The same digits: both round the exact value to nearest.
std::string fixed(double value, int decimals) {
    // The largest double has 309 integer digits; with a sign, a point and a few decimals it still
    // fits.
    std::array<char, 400> text{};  // enough for any double
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::fixed, decimals)
                         .ptr;
    return {text.data(), end};
}

void printJson(std::ostream& out, const core::Levels& levels, const std::string& note) {
    std::string text = "{\"stepSeconds\": " + fixed(levels.stepSeconds, 3) +
                       ", \"durationSeconds\": " + fixed(levels.durationSeconds, 3) + ", \"dB\": [";
    // The dB values are joined by ", " with none before the first, so the array stays valid JSON
    // even when it is empty.
    for (std::size_t i = 0; i < levels.dB.size(); ++i) {
        text += i > 0 ? ", " : "";
        text += fixed(levels.dB[i], 1);
    }
    text += ']';
    if (!note.empty()) {
        text += ", \"note\": " + jsonQuoted(note);
    }
    out << text << "}\n";
}

// One line per step; on a terminal a bar of # from -60 dB (none) to 0 dB (40 of them). The
// lines go out in one piece.
void printText(std::ostream& out, const core::Levels& levels, bool bars) {
    constexpr double kBarFloorDb = -60;
    constexpr double kBarWidth = 40;
    std::string text;
    for (std::size_t i = 0; i < levels.dB.size(); ++i) {
        const double dB = levels.dB[i];
        text += clockText(static_cast<double>(i) * levels.stepSeconds);
        // A level above -10 prints one character shorter, as "-5.0" against "-23.5", so one more
        // space keeps the numbers in a column.
        text += dB > -10 ? "   " : "  ";
        text += fixed(dB, 1);
        if (bars) {
            // For example, -30 dB gives (-30 + 60) / 60 = 0.5, which is 20 of the 40 marks.
            // Anything at or below -60 gives none, and 0 dB or above gives all 40.
            const double filled = std::clamp((dB - kBarFloorDb) / -kBarFloorDb, 0.0, 1.0);
            text += "  ";
            text.append(static_cast<std::size_t>(filled * kBarWidth), '#');
        }
        text += '\n';
    }
    out << text;
}

int runLevels(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, kOptions);
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    const double step = parseStep(parsed.value("--step").value_or("0.1"));
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord input = scanInput(parsed.positionals().front());
    bool fast = parsed.has("--fast");
    if (fast && input.layerIndex != core::mpeg::layer3) {
        fast = false;
        if (!quiet) {
            io.err << kProgramName << " levels: Layer I and II hold no side information to "
                   << "estimate from; decoding instead\n";
        }
    }
    core::Levels levels;
    std::string note;
    // The return value is false when the run was interrupted, and then the levels are not printed.
    const bool whole = runCancellable(io, quiet, [&](core::Progress& progress) {
        if (fast) {
            levels = core::roughLevels(input, step, progress);
        } else {
            media::DecodedLevels decoded = media::decodedLevels(input.path, step, progress);
            levels = std::move(decoded.levels);
            note = std::move(decoded.note);
        }
    });
    if (!whole) {
        return reportInterrupted(io, "levels");
    }
    // A note means decoding ended early, and levels.durationSeconds is how far it got.
    if (!note.empty()) {
        io.err << kProgramName << " levels: decoding stopped at "
               << clockText(levels.durationSeconds) << ": " << printable(note) << '\n';
    }
    if (parsed.has("--json")) {
        printJson(io.out, levels, note);
    } else {
        // Bars appear only when stdout is a terminal, so piped output holds just the times and
        // numbers.
        printText(io.out, levels, io.outIsTerminal);
    }
    return kExitOk;
}

}  // namespace

const Command levelsCommand = {
    "levels",
    "show the loudness of an MP3 over time",
    "Usage: tarvolin-cli levels FILE [--step SECONDS] [--fast] [--json] [--quiet]\n"
    "Prints the level of FILE in dB of full scale, one line per step (0.1 s by default):\n"
    "\"mm:ss.cc  -23.5\", with a bar on a terminal. Times come from the file's own frame\n"
    "duration. The levels are the RMS of the decoded samples, floored at -90 dB; with --fast\n"
    "they are estimated from each Layer III frame's side information without decoding: much\n"
    "faster, and rough (good for finding silences, not for comparing loud parts).\n"
    "--json prints {\"stepSeconds\": 0.1, \"durationSeconds\": 3600.0, \"dB\": [...]}, with\n"
    "\"note\" when the decoder stopped early at a damaged frame.\n",
    runLevels,
};

}  // namespace tarvolin::cli
