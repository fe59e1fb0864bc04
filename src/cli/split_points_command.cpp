// split at given times, by a CUE sheet, or at the silences between tracks: the sections come
// from the file's own frame times, each named by the pattern and tagged with its own texts.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "cli/edit_support.h"
#include "cli/split_points.h"
#include "cli/text.h"
#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/tools/cue_split.h"
#include "edit/tools/cut_points.h"
#include "edit/tools/section_names.h"
#include "edit/tools/sections.h"
#include "media/cue_sheet.h"
#include "media/decoded_levels.h"

namespace tarvolin::cli {
namespace {

// The times of --at: "1:00,2:30.5,4:10".
std::vector<double> atTimes(const std::string& list) {
    // getline splits on commas and does not yield an empty item after a trailing comma, so "1:00,"
    // gives one time and an empty list gives none.
    std::vector<double> times;
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        const std::optional<double> seconds = edit::parseClock(item);
        if (!seconds) {
            // The message quotes the offending item so a single bad entry in a long list can be
            // found.
            throw UsageError("'--at' takes times such as 1:00,2:30.5; not '" + item + "'");
        }
        times.push_back(*seconds);
    }
    if (times.empty()) {
        throw UsageError("'--at' needs at least one time");
    }
    return times;
}

// Returns fallback when the option is absent; otherwise the whole text must parse as a finite
// double.
double numberOption(const ParsedArgs& parsed, std::string_view option, double fallback) {
    const auto text = parsed.value(option);
    if (!text) {
        return fallback;
    }
    std::size_t used = 0;
    double value = 0;
    try {
        // stod throws on text with no number or out of range; used is then reset to 0 so the check
        // below reports the option.
        value = std::stod(*text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // For example "-48dB" stops after 3 of 5 characters and "inf" parses but is not finite; both
    // are refused.
    if (used != text->size() || !std::isfinite(value)) {
        throw UsageError("option '" + std::string(option) + "' needs a number, not '" + *text +
                         "'");
    }
    return value;
}

// Defaults come from SilenceSettings' own initialisers and are kept for any option not given. The
// threshold accepts any finite number, while the two durations are range-checked.
edit::SilenceSettings silenceSettings(const ParsedArgs& parsed) {
    edit::SilenceSettings settings;
    settings.thresholdDb = numberOption(parsed, "--threshold", settings.thresholdDb);
    settings.minSilence = numberOption(parsed, "--min-silence", settings.minSilence);
    settings.minTrack = numberOption(parsed, "--min-track", settings.minTrack);
    settings.trimSilence = parsed.has("--trim-silence");
    if (settings.minSilence <= 0 || settings.minTrack < 0) {
        throw UsageError("'--min-silence' must be above 0 and '--min-track' not below 0");
    }
    return settings;
}

// One level per frame of the decoded audio; nothing when a stop signal ended the decoding.
std::optional<std::vector<float>> frameLevels(const core::Mp3FileRecord& input, Io& io,
                                              bool quiet) {
    // runCancellable returns false when a stop signal ended the decoding, which becomes the empty
    // result.
    media::DecodedLevels decoded;
    if (!runCancellable(io, quiet, [&](core::Progress& progress) {
            decoded = media::decodedLevels(input.path, core::frameSeconds(input), progress);
        })) {
        return std::nullopt;
    }
    // A non-empty note means decoding ended early; the warning gives where it stopped, and levels
    // cover only the decoded part.
    if (!decoded.note.empty()) {
        io.err << kProgramName << " split: decoding stopped at "
               << edit::clockText(decoded.levels.durationSeconds) << ": " << printable(decoded.note)
               << "; the rest counts as sound\n";
    }
    return std::move(decoded.levels.dB);
}

// numbers[i] names section i, so numbers must hold at least as many entries as sections;
// runSplitAtPoints resizes it before calling. The width is computed once from the section count
// and shared by every name.
void nameSections(std::vector<edit::Section>& sections, const std::vector<std::int64_t>& numbers,
                  const std::string& pattern, const core::Mp3FileRecord& input) {
    const int width = edit::sectionNumberWidth(static_cast<std::int64_t>(sections.size()));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const media::Id3v2Changes& t = sections[i].texts;
        sections[i].output =
            edit::expandSectionPattern(pattern, {.number = numbers[i],
                                                 .width = width,
                                                 .name = input.path.stem().string(),
                                                 .title = t.title.value_or(""),
                                                 .artist = t.artist.value_or(""),
                                                 .album = t.album.value_or("")});
    }
}

// A sheet that cannot be read becomes a Refused with the sheet's own message.
media::CueSheet readSheet(const std::string& path) {
    try {
        return media::readCueSheet(path);
    } catch (const media::CueError& e) {
        throw Refused(e.what());
    }
}

// The sections of the mode asked for, with their own texts (a sheet's) and numbers.
edit::CueSplit sectionsAsked(const ParsedArgs& parsed, const std::optional<media::CueSheet>& sheet,
                             const core::Mp3FileRecord& input, std::int64_t frames, Io& io,
                             bool quiet, bool& stopped) {
    // A sheet takes precedence, then '--at', then silences; only the silence path can set stopped,
    // and only the sheet path returns section numbers.
    const double frameSeconds = core::frameSeconds(input);
    if (sheet) {
        try {
            return edit::cueSections(*sheet, input.path.filename().string(), frameSeconds, frames);
        } catch (const edit::CueRefused& e) {
            throw Refused(*parsed.value("--cue") + ": " + e.what());
        }
    }
    if (parsed.has("--at")) {
        std::vector<std::int64_t> boundaries;
        // duration is frames times frame length; for example 1000 frames of 0.026 s give 26 s, so
        // '--at 0:30' is refused.
        const double duration = static_cast<double>(frames) * frameSeconds;
        for (const double t : atTimes(*parsed.value("--at"))) {
            if (t >= duration) {
                throw Refused("--at " + edit::clockText(t) + " lies past the end of the audio (" +
                              edit::clockText(duration) + ")");
            }
            boundaries.push_back(edit::boundaryAt(t, frameSeconds));
        }
        // Sorting makes the order of the given times irrelevant: '--at 2:00,1:00' cuts as '--at
        // 1:00,2:00' does.
        std::sort(boundaries.begin(), boundaries.end());
        return {edit::sectionsBetween(boundaries, frames), {}};
    }
    const edit::SilenceSettings settings = silenceSettings(parsed);
    const auto levels = frameLevels(input, io, quiet);
    stopped = !levels;
    // When decoding was stopped the sections are empty, and the caller returns on stopped before
    // using them.
    return {levels ? edit::sectionsBetweenSilences(*levels, settings, frameSeconds, frames)
                   : std::vector<edit::Section>{},
            {}};
}

// Frames are numbered from 1 and last is inclusive, so a section's start is (first - 1) frames in
// and its end is last frames in; last is clipped to the file's frame count.
void printPlan(const std::vector<edit::Section>& sections, double frameSeconds, std::int64_t frames,
               Io& io) {
    for (const edit::Section& s : sections) {
        const std::int64_t last = std::min(s.last, frames);
        io.out << edit::clockText(static_cast<double>(s.first - 1) * frameSeconds) << "  "
               << edit::clockText(static_cast<double>(last) * frameSeconds) << "  "
               << quotedPath(s.output.string()) << '\n';
    }
}

}  // namespace

// The order is fixed: scan and tag choice, sheet, walk, sections, per-section texts, numbers,
// names, then either the dry-run listing or the check and the run.
int runSplitAtPoints(const ParsedArgs& parsed, Io& io) {
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &scanned);
    std::optional<media::CueSheet> sheet;
    if (const auto cue = parsed.value("--cue")) {
        sheet = readSheet(*cue);  // before the walk: a sheet that cannot be read ends here
    }
    // The walk always runs here, because every mode places cuts on the file's walked frames.
    const edit::Analysis walk = analyseInput(scanned, io, quiet);
    const core::Mp3FileRecord& input = walk->record;
    const std::int64_t frames = walk->count();
    bool stopped = false;
    edit::CueSplit split = sectionsAsked(parsed, sheet, input, frames, io, quiet, stopped);
    if (stopped) {
        return reportInterrupted(io, "split");
    }
    std::vector<edit::Section>& sections = split.sections;
    const auto n = static_cast<std::int64_t>(sections.size());
    // k counts from 1 to n so each section's texts can carry its "k/N" position.
    for (std::int64_t k = 1; k <= n; ++k) {
        edit::Section& s = sections[static_cast<std::size_t>(k - 1)];
        s.texts = edit::sectionTexts(edit::allTexts(tag.fields), s.texts, k, n);
    }
    // '--at' and '--silence' return no numbers, so sections get 1..n here; a sheet's TRACK numbers
    // are kept when there is one per section.
    if (split.numbers.size() != sections.size()) {
        split.numbers.resize(sections.size());
        std::iota(split.numbers.begin(), split.numbers.end(), 1);
    }
    // Only '--cue' reaches here without a pattern, since runSplit requires one for the other
    // modes.
    nameSections(sections, split.numbers,
                 parsed.value("--pattern").value_or(std::string(kCuePattern)), input);
    // The listing comes before checkSections, so a dry run also prints a plan that the check would
    // refuse.
    if (parsed.has("--dry-run")) {
        printPlan(sections, core::frameSeconds(input), frames, io);
        return 0;
    }
    if (const auto refusal = edit::checkSections(sections, frames)) {
        throw Refused(*refusal);
    }
    // Both id3v2 and keepInputTag follow '--no-id3v2'; the walk is handed on so the run need not
    // repeat it.
    const edit::SectionsJob job{.input = input,
                                .sections = std::move(sections),
                                .id3v1 = tag.includeTag,
                                .id3v2 = !parsed.has("--no-id3v2"),
                                .keepInputTag = !parsed.has("--no-id3v2"),
                                .analysed = walk};
    return runAndReport(job, io, "split", quiet);
}

}  // namespace tarvolin::cli
