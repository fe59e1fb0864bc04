/*
 * Turns parsed options into what the editing layer asks for, and runs that work with stop signals
 * acting as Cancel. Tag options go through tagChoice, which fills the ID3v1 panel from the shown
 * file and the options and then derives the ID3v2 choice from the same options. ArgsPrompter
 * stands in for the window's dialogs: it answers from names given beforehand, and any message
 * becomes a stderr line after which every later question is refused. runCancellable and
 * runAndReport hold an InterruptibleProgress only while the work runs, and they call finished only
 * when the work was not cancelled.
 */
#include "cli/edit_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

#include "cli/streams.h"
#include "cli/text.h"
#include "core/errors.h"
#include "core/id3v1.h"
#include "core/open_file.h"
#include "edit/file_info.h"
#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::cli {

// The command's own options come first and the tag options follow them; --quiet is appended here,
// so a command that takes tag options gets it without listing it.
std::vector<Option> withTagOptions(std::span<const Option> own) {
    std::vector<Option> all(own.begin(), own.end());
    all.insert(all.end(), kTagOptions.begin(), kTagOptions.end());
    all.push_back(kQuietOption);
    return all;
}

// Empty text means no genre, which is item 0. Digits are a genre number shifted by one, so "17"
// gives item 18. Digits out of range are refused rather than looked up as a name. Any other text,
// such as "12abc", where from_chars stops early, is looked up by name, and a lookup result of 0 or
// less is refused.
std::optional<int> genreItem(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    int number = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc{} && end == text.data() + text.size()) {
        if (number >= 0 && number < static_cast<int>(core::genreNames.size())) {
            return number + 1;
        }
        return std::nullopt;
    }
    const int item = core::genreItemNamed(text);
    return item > 0 ? std::optional(item) : std::nullopt;
}

// Only the seven field options count; --no-tag, --id3v2, --no-id3v2 and --quiet do not, so
// --no-tag may still go with the ID3v2 options.
bool hasTagFields(const ParsedArgs& args) {
    constexpr std::string_view kFields[] = {"--title",   "--artist", "--album", "--year",
                                            "--comment", "--genre",  "--track"};
    return std::any_of(std::begin(kFields), std::end(kFields),
                       [&](std::string_view name) { return args.has(name); });
}

namespace {

// "7" or "7/12": what players read as a track number (of a count).
bool isTrackNumber(std::string_view text) {
    // Each side must be 1 to 9 decimal digits: "7/12" passes, while "7/" and "/12" fail. A second
    // slash lands in the right side and fails there, so "1/2/3" is refused.
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 9 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto slash = text.find('/');
    return slash == text.npos ? digits(text)
                              : digits(text.substr(0, slash)) && digits(text.substr(slash + 1));
}

// Kept tags get the texts the options gave, whole; a new tag gets every field of the panel.
edit::Id3v2Choice id3v2Choice(const ParsedArgs& args, const edit::TagChoice& tag) {
    // Checked even under --no-tag, since tagChoice calls this function in both of its branches.
    if (args.has("--id3v2") && args.has("--no-id3v2")) {
        throw UsageError("'--id3v2' cannot go with '--no-id3v2'");
    }
    edit::Id3v2Choice choice{.keep = !args.has("--no-id3v2"), .createIfNone = args.has("--id3v2")};
    // With --no-tag, no texts are gathered, so changes and created keep their default values.
    if (!tag.includeTag) {
        return choice;
    }
    media::Id3v2Changes& set = choice.changes;
    const std::pair<std::string_view, std::optional<std::string>*> texts[] = {
        {"--title", &set.title}, {"--artist", &set.artist},   {"--album", &set.album},
        {"--year", &set.year},   {"--comment", &set.comment},
    };
    // Every text is assigned, with nullopt for an option that was not given, so an absent option
    // requests no change to that text.
    for (const auto& [option, text] : texts) {
        *text = args.value(option);
    }
    // The genre is written as the name of the item that tagChoice already checked and stored, not
    // as the typed text, so "0" and its name give the same text.
    if (args.has("--genre")) {
        set.genre = std::string(edit::genreName(tag.fields.genreItem));
    }
    if (auto track = args.value("--track")) {
        if (!isTrackNumber(*track)) {
            throw UsageError("option '--track' needs N or N/M (digits), not '" + *track + "'");
        }
        set.track = std::move(*track);
    }
    // A new tag takes every panel text, including those taken from the shown file; its track then
    // comes only from set.track, which stays empty without --track.
    choice.created = edit::allTexts(tag.fields);
    choice.created.track = set.track;
    return choice;
}

}  // namespace

// --no-tag returns early with default fields, so shown is never read for them. Otherwise the panel
// starts from shown (or from defaults when shown is null), each given text option replaces its
// field whole, and the genre is checked before it is stored. The ID3v2 choice is built last
// because it reads the stored genre item.
edit::TagChoice tagChoice(const ParsedArgs& args, const core::Mp3FileRecord* shown) {
    edit::TagChoice choice;
    if (args.has("--no-tag")) {
        if (hasTagFields(args)) {
            throw UsageError("'--no-tag' cannot go with the tag fields");
        }
        choice.includeTag = false;
        choice.id3v2 = id3v2Choice(args, choice);
        return choice;
    }
    if (shown != nullptr) {
        choice.fields = edit::shownFields(*shown);
    }
    const std::pair<std::string_view, std::string*> texts[] = {
        {"--title", &choice.fields.title},     {"--artist", &choice.fields.artist},
        {"--album", &choice.fields.album},     {"--year", &choice.fields.year},
        {"--comment", &choice.fields.comment},
    };
    for (const auto& [option, field] : texts) {
        if (auto value = args.value(option)) {
            *field = std::move(*value);
        }
    }
    if (auto genre = args.value("--genre")) {
        const auto item = genreItem(*genre);
        if (!item) {
            throw UsageError("unknown genre '" + *genre + "' (a number 0-147 or a name)");
        }
        choice.fields.genreItem = *item;
    }
    choice.id3v2 = id3v2Choice(args, choice);
    return choice;
}

// Opens the path only to learn why the scan refused it. A directory reports the text for EISDIR,
// and any other open error reports its own reason. A file that opens is taken to be not MPEG.
std::string notMpegReason(const std::string& path) {
    try {
        core::openRegularFile(path);
    } catch (const core::OpenError& e) {
        return e.directory() ? std::strerror(EISDIR) : e.reason();
    }
    return "Not An MPEG File";
}

core::Mp3FileRecord scanInput(const std::string& path) {
    core::Mp3FileRecord record;
    if (!core::scanMp3File(inputPath(path), record)) {
        // The message quotes the path as the user typed it, while both the scan and the reason
        // lookup go through inputPath.
        throw Refused(quotedPath(path) + ": " + notMpegReason(inputPath(path)));
    }
    return record;
}

// The signal handling lasts only through analyse, and finished is not called, so core::Cancelled
// passes out to the caller, and a stop signal after this returns acts as the default again.
edit::Analysis analyseInput(const core::Mp3FileRecord& input, Io& io, bool quiet) {
    InterruptibleProgress progress(io, quiet);
    return std::make_shared<const edit::FramePositions>(edit::analyse(input, progress));
}

edit::Analysis analyseIfUncounted(const core::Mp3FileRecord& input, Io& io, bool quiet) {
    // Only a VBR file whose scan found no frame count is walked here; any other file gets a null
    // Analysis.
    if (input.isVbr() && input.frameCount == 0) {
        return analyseInput(input, io, quiet);
    }
    return {};
}

// Every question is counted, even one answered with nothing, so asked() is the number of save
// dialogs the job opened. After a refusal, each question gets an empty path.
std::filesystem::path ArgsPrompter::askSaveFileName() {
    ++asked_;
    if (refused_) {
        return {};
    }
    // With a namer set, the added names are never consumed, so unused() still counts all of them.
    if (namer_) {
        return checkedName(namer_(asked_));
    }
    if (answers_.empty()) {
        return {};
    }
    std::filesystem::path answer = std::move(answers_.front());
    answers_.pop_front();
    return checkedName(std::move(answer));
}

// A missing folder is reported and marks the prompter refused, so this question and every later
// one get an empty path.
std::filesystem::path ArgsPrompter::checkedName(std::filesystem::path name) {
    if (const std::string missing = edit::missingFolderText(name); !missing.empty()) {
        io_.err << kProgramName << ' ' << command_ << ": cannot write " << printable(name.string())
                << ": " << missing << '\n';
        refused_ = true;
        return {};
    }
    return name;
}

// The window's text comes first because scripts match it; details_ may add more after a colon. Any
// message, whatever its icon, refuses every further question.
void ArgsPrompter::message(std::string_view text, std::string_view title, edit::Icon icon) {
    const std::string details = details_ ? details_({text, title, icon}) : std::string();
    io_.err << kProgramName << ' ' << command_ << ": " << text
            << (details.empty() ? "" : ": " + details) << '\n';
    refused_ = true;
}

// Without a prior yes, the question goes through message, so it also refuses everything after it.
bool ArgsPrompter::confirm(std::string_view text, std::string_view title) {
    if (yes_) {
        return true;
    }
    // Nobody is there to answer: the question is shown as the reason the command stopped.
    message(text, title, edit::Icon::error);
    return false;
}

namespace {

// A header that promises far more frames than the file holds leaves hundreds of sections with
// nothing in them: they get one line together, which a script asking for quiet does not need.
// Any other skip names its file, since it is one the user may want to look at.
void reportSkipped(const edit::RunResult& result, Io& io, const std::string& prefix, bool quiet) {
    // Empty sections and taken names count toward the sections planned, while other skips do not.
    // Example: 3 written, 200 empty and 1 name taken print one line for the taken name and then
    // "wrote 3 of 204 sections; 200 would hold no frames". Individual skip lines appear even when
    // quiet.
    std::size_t empty = 0;
    std::size_t sections = result.written.size();
    for (const auto& skipped : result.skipped) {
        if (skipped.reason == edit::kEmptySection) {
            ++empty;
            ++sections;
            continue;
        }
        if (skipped.reason == edit::kNameTaken) {
            ++sections;
        }
        io.err << prefix << "skipped " << quotedPath(skipped.path.string()) << ": "
               << skipped.reason << '\n';
    }
    if (empty > 0 && !quiet) {
        io.err << prefix << "wrote " << result.written.size() << " of " << sections << " sections; "
               << empty << " would hold no frames\n";
    }
}

}  // namespace

// Only core::Cancelled is caught; any other exception leaves to the caller without finished being
// called. finished runs only after the work returns normally, while the progress is still alive.
bool runCancellable(Io& io, bool quiet, const std::function<void(core::Progress&)>& work) {
    InterruptibleProgress progress(io, quiet);
    try {
        work(progress);
    } catch (const core::Cancelled&) {
        return false;
    }
    InterruptibleProgress::finished();
    return true;
}

int reportInterrupted(Io& io, std::string_view command) {
    io.err << kProgramName << ' ' << command
           << ": interrupted; nothing of the unfinished output was kept\n";
    // What a shell reports for a command ended by the signal.
    constexpr int kExitBySignal = 128;
    // When no stop signal is recorded, SIGINT stands in, so the status is never 128 alone; on
    // Linux, SIGTERM gives 143.
    const int signal = InterruptibleProgress::stopSignal();
    return kExitBySignal + (signal != 0 ? signal : SIGINT);
}

int runAndReport(const edit::Job& job, Io& io, std::string_view command, bool quiet) {
    edit::RunResult result;
    {
        // The progress is scoped so that its signal handling ends before anything is printed; a
        // cancelled job never reaches finished.
        InterruptibleProgress progress(io, quiet);
        result = edit::runJob(job, progress);
        if (result.outcome != edit::Outcome::cancelled) {
            InterruptibleProgress::finished();
        }
    }
    // Written paths go to stdout for every outcome, even a refused, failed or cancelled one,
    // before warnings, skips and the status.
    for (const auto& path : result.written) {
        io.out << quotedPath(path.string()) << '\n';
    }
    const std::string prefix = std::string(kProgramName) + " " + std::string(command) + ": ";
    for (const std::string& warning : result.warnings) {
        io.err << prefix << "warning: " << printable(warning) << '\n';
    }
    reportSkipped(result, io, prefix, quiet);
    switch (result.outcome) {
        case edit::Outcome::done:
            return kExitOk;
        case edit::Outcome::refused:
            io.err << prefix << (result.refusal ? result.refusal->text : "refused") << '\n';
            return kExitFailure;
        case edit::Outcome::cancelled:
            return reportInterrupted(io, command);
        case edit::Outcome::failed:
            io.err << prefix << printable(result.error) << '\n';
            return kExitFailure;
    }
    return kExitFailure;
}

double parseTime(std::string_view text, std::string_view option) {
    // About 24 days: longer than any MP3 this program cuts.
    constexpr double kLongest = 2'147'483.647;
    const std::optional<double> seconds = edit::parseTimeText(text);
    if (!seconds || *seconds > kLongest) {
        throw UsageError("option '" + std::string(option) +
                         "' needs a time such as 1:30, 90.5, 90s, 1500ms or 1500 (milliseconds), "
                         "not '" +
                         std::string(text) + "'");
    }
    return *seconds;
}

// Rounds to the nearest frame, and a record whose frame time is not positive gives 0. Example:
// with 1152 samples at 44100 Hz a frame plays about 26.12 ms, so 1.5 s gives 57.42, which rounds
// to 57.
std::int64_t framesOfTime(double seconds, const core::Mp3FileRecord& record) {
    const double frame = core::frameSeconds(record);
    return frame > 0 ? std::llround(seconds / frame) : 0;
}

std::string framesText(std::int64_t frames, const core::Mp3FileRecord& record) {
    std::string digits = std::to_string(frames);
    // Commas are inserted from the right, so earlier indices stay valid: "7275" becomes "7,275",
    // and "1234567" becomes "1234,567" and then "1,234,567".
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    return digits + (frames == 1 ? " frame (" : " frames (") +
           edit::clockText(static_cast<double>(frames) * core::frameSeconds(record)) + ")";
}

std::string noFramesText(const core::Mp3FileRecord& record) {
    std::array<char, 32> ms{};
    // One decimal of a frame's milliseconds: 26.1224 ms prints as "26.1".
    std::snprintf(ms.data(), ms.size(), "%.1f", core::frameSeconds(record) * 1000);
    return std::string("comes to 0 frames (a frame plays ") + ms.data() + " ms)";
}

std::string planLengthText(double seconds, const core::Mp3FileRecord& record, bool windowLengths) {
    // With window lengths the seconds round to whole milliseconds, so 90.5 gives "90500";
    // otherwise they pass through the file's frame count, and fieldMsForFrames gives the
    // milliseconds text for that count.
    if (windowLengths) {
        return std::to_string(std::llround(seconds * 1000));
    }
    return std::to_string(edit::fieldMsForFrames(framesOfTime(seconds, record)));
}

}  // namespace tarvolin::cli
