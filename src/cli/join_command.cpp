#include <array>
#include <string>

#include "cli/edit_support.h"
#include "edit/join.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 1> kOwnOptions = {{{"-o", "--output", true, false}}};

int runJoin(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    const std::string output = requireValue(parsed, "-o");
    if (parsed.positionals().empty()) {
        throw UsageError("no file given");
    }
    edit::JoinSettings list;
    for (const std::string& file : parsed.positionals()) {
        list.files.push_back(scanInput(file));
    }
    // As in the window, where adding a file opens it: the last one shows its tag.
    const core::Mp3FileRecord& open = list.files.back();
    const edit::TagChoice tag = tagChoice(parsed, &open);

    ArgsPrompter prompter(io, "join");
    prompter.add(output);
    const auto job = edit::planJoin(open, list, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    return runAndReport(*job, io, "join", parsed.has("--quiet"));
}

}  // namespace

const std::string kJoinHelp =
    std::string(
        "Usage: tarvolin-cli join -o OUT FILE FILE... [tag options]\n"
        "Writes OUT: the audio of every FILE in the order given (a file may be given twice),\n"
        "without their tags. When the bit rates differ or the first file is VBR, OUT starts with\n"
        "a Xing header. OUT must not exist; fewer than two files is refused (\"Not Enough Files\n"
        "To Join\", status 1).\n"
        "\n") +
    std::string(kTagOptionsHelp);

const Command joinCommand = {
    "join",
    "join MP3 files one after another",
    kJoinHelp,
    runJoin,
};

}  // namespace tarvolin::cli
