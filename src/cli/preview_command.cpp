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

int runPreview(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    const std::string length = requireValue(parsed, "--length");
    parseMilliseconds(length, "--length");
    const std::string output = requireValue(parsed, "-o");
    const core::Mp3FileRecord input = scanInput(parsed.positionals().front());
    const edit::TagChoice tag = tagChoice(parsed, &input);

    ArgsPrompter prompter(io, "preview");
    prompter.add(output);
    auto job = edit::planPreview(input, {length}, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    // No open record learns the frame count here: walk only as far as the preview reaches.
    std::get<edit::PreviewJob>(*job).countAllFrames = false;
    return runAndReport(*job, io, "preview", parsed.has("--quiet"));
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
