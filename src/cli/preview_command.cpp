#include <array>
#include <string>
#include <variant>

#include "cli/edit_support.h"
#include "edit/preview.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 2> kOwnOptions = {{
    {"--length", "", true, false},
    {"-o", "--output", true, false},
}};

// Whether the preview must walk the whole file before its plan. A short preview of a long file
// reads only its first frames, so a walk of the rest is paid for only where the plan cannot do
// without it: a Xing frame without a frame count leaves the scan no count, and every preview
// would be refused as too big. Elsewhere the plan checks against the scan's count (estimated
// from the first frame's bit rate when no Xing or VBRI frame gives one; the run still refuses a
// preview longer than the frames it finds), and a file is VBR when its header says so: one
// whose bit rate changes without a Xing frame is copied as it stands, with no Xing frame added.
bool needsWholeWalk(const core::Mp3FileRecord& scanned) {
    return scanned.isVbr() && scanned.frameCount == 0;
}

int runPreview(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    const std::string length = requireValue(parsed, "--length");
    parseMilliseconds(length, "--length");
    const std::string output = requireValue(parsed, "-o");
    const bool quiet = parsed.has("--quiet");
    const core::Mp3FileRecord scanned = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &scanned);
    const edit::Analysis frames =
        needsWholeWalk(scanned) ? analyseInput(scanned, io, quiet) : edit::Analysis{};

    ArgsPrompter prompter(io, "preview");
    prompter.add(output);
    auto job = edit::planPreview(frames ? frames->record : scanned, {length}, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    // No open record learns the frame count here: without a walk made already, the run walks
    // only as far as the preview reaches.
    std::get<edit::PreviewJob>(*job).countAllFrames = false;
    edit::attachAnalysis(*job, frames);
    return runAndReport(*job, io, "preview", quiet);
}

}  // namespace

const std::string kPreviewHelp =
    std::string(
        "Usage: tarvolin-cli preview FILE --length MS -o OUT [tag options]\n"
        "Writes OUT: the first MS milliseconds of FILE, cut at whole frames (38.5 frames a\n"
        "second). OUT must not exist. Refusals (\"Preview Is Too Big\", \"No Valid Preview Set\")\n"
        "exit with status 1.\n"
        "\n") +
    std::string(kTagOptionsHelp);

const Command previewCommand = {
    "preview",
    "keep the first milliseconds of an MP3",
    kPreviewHelp,
    runPreview,
};

}  // namespace tarvolin::cli
