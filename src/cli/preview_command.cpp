#include <array>
#include <string>
#include <variant>

#include "cli/edit_support.h"
#include "cli/streams.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/tools/preview.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 3> kOwnOptions = {{
    {.name = "--length", .takesValue = true, .valueIs = kTime},
    kWindowLengthsOption,
    kOutputOption,
}};

int runPreview(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    const double seconds = parseTime(requireValue(parsed, "--length"), "--length");
    OutputTarget output(requireValue(parsed, "-o"));
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &scanned);
    // A short preview of a long file reads only its first frames; the rest is walked only when
    // the plan cannot do without it. A preview's own frames decide whether it is VBR: one whose
    // bit rate changes only after them is written as it stands.
    const edit::Analysis frames = analyseIfUncounted(scanned, io, quiet);

    ArgsPrompter prompter(io, "preview");
    prompter.add(output.path());
    const core::Mp3FileRecord& record = frames ? frames->record : scanned;
    const std::string length = planLengthText(seconds, record, parsed.has("--window-lengths"));
    prompter.explainWith([&record, &length](const edit::Message& refusal) -> std::string {
        if (refusal == edit::messages::previewTooBig) {
            return "the file has " + framesText(record.frameCount, record) +
                   "; the preview asks for " +
                   framesText(edit::msToFrames(edit::readMilliseconds(length)), record);
        }
        return refusal == edit::messages::noValidPreview ? "the length " + noFramesText(record)
                                                         : std::string();
    });
    auto job = edit::planPreview(record, {length}, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    // No open record learns the frame count here: without a walk made already, the run walks
    // only as far as the preview reaches.
    std::get<edit::PreviewJob>(*job).countAllFrames = false;
    edit::attachAnalysis(*job, frames);
    return output.finish(runAndReport(*job, output.reportIo(io), "preview", quiet), io);
}

}  // namespace

const std::string kPreviewHelp =
    std::string(
        "Usage: tarvolin-cli preview FILE --length T -o OUT [--window-lengths] [tag options]\n"
        "Writes OUT: the first T of FILE, cut at whole frames. OUT must not exist. Refusals\n"
        "(\"Preview Is Too Big\", \"No Valid Preview Set\") exit with status 1.\n"
        "\n") +
    std::string(kTimesHelp) + "\n" + std::string(kTagOptionsHelp);

const Command previewCommand = {
    "preview",
    "keep the first seconds of an MP3",
    kPreviewHelp,
    runPreview,
};

}  // namespace tarvolin::cli
