#include <array>
#include <string>

#include "cli/edit_support.h"
#include "cli/streams.h"
#include "cli/text.h"
#include "edit/tools/join.h"
#include "edit/tools/join_check.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 2> kOwnOptions = {{
    kOutputOption,
    {.name = "--allow-mixed"},
}};

// In a long list the values alone do not say where to look: name the first file that does not
// match the first one.
std::string firstOddOne(const std::vector<core::Mp3FileRecord>& files) {
    for (const core::Mp3FileRecord& file : files) {
        if (edit::joinMismatch({files.front(), file})) {
            return printable(file.path.string()) + " is the first unlike " +
                   printable(files.front().path.string()) + ".";
        }
    }
    return {};
}

// The window asks before joining files a decoder will not take as one stream; here nobody can
// be asked, so the option must say so beforehand.
void refuseMixedUnlessAllowed(const edit::JoinSettings& list, bool allowed) {
    if (const auto mismatch = edit::joinMismatch(list.files); mismatch && !allowed) {
        throw Refused(*mismatch + " " + firstOddOne(list.files) +
                      " Give --allow-mixed to join them anyway.");
    }
}

int runJoin(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, withTagOptions(kOwnOptions));
    OutputTarget output(requireValue(parsed, "-o"));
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
    const bool allowMixed = parsed.has("--allow-mixed");
    refuseMixedUnlessAllowed(list, allowMixed);

    ArgsPrompter prompter(io, "join");
    prompter.add(output.path());
    prompter.answerQuestionsYes(allowMixed);
    const auto job = edit::planJoin(open, list, tag, prompter);
    if (!job) {
        return kExitFailure;
    }
    return output.finish(runAndReport(*job, output.reportIo(io), "join", parsed.has("--quiet")),
                         io);
}

}  // namespace

const std::string kJoinHelp =
    std::string(
        "Usage: tarvolin-cli join -o OUT [--allow-mixed] FILE FILE... [tag options]\n"
        "Writes OUT: the audio of every FILE in the order given (a file may be given twice),\n"
        "behind the first file's ID3v2 tag, without the other tags. When the bit rates differ or\n"
        "the first file is VBR, a Xing header goes before the audio. OUT must not exist; fewer "
        "than two files is refused (\"Not Enough Files\n"
        "To Join\", status 1).\n"
        "Files that differ in MPEG version, layer, sampling rate or channel count make a file\n"
        "that will not play correctly: such a join is refused (status 1) unless\n"
        "  --allow-mixed     joins them anyway\n"
        "\n") +
    std::string(kTagOptionsHelp);

const Command joinCommand = {
    "join",
    "join MP3 files one after another",
    kJoinHelp,
    runJoin,
};

}  // namespace tarvolin::cli
