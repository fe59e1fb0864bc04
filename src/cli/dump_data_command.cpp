/*
 * Runs the dump-data command. It parses exactly one FILE and the required -o, scans FILE as MPEG
 * audio, then writes its bytes that are not audio to the output under a cancellable progress bar.
 * The output path is printed on stdout only once the work has completed; an interrupted run prints
 * nothing there and exits with the signal's status.
 */
#include <array>
#include <ostream>

#include "cli/edit_support.h"
#include "cli/text.h"
#include "edit/non_mpeg_data.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<Option, 2> kOptions = {{kOutputOption, kQuietOption}};

int runDumpData(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, kOptions);
    if (parsed.positionals().size() != 1) {
        throw UsageError("give exactly one FILE");
    }
    // The output name is checked before FILE is scanned, so a missing -o is reported as a usage
    // error without reading the input.
    const std::string output = requireValue(parsed, "-o");
    const core::Mp3FileRecord input = scanInput(parsed.positionals().front());
    const bool quiet = parsed.has("--quiet");
    std::int64_t bytes = 0;
    const bool whole = runCancellable(io, quiet, [&](core::Progress& progress) {
        bytes = edit::dumpNonMpegData(input, output, progress);
    });
    if (!whole) {
        return reportInterrupted(io, "dump-data");
    }
    io.out << quotedPath(output) << '\n';
    // The path has already been printed by now; the note about an empty dump goes only to stderr,
    // so stdout holds nothing but the path.
    if (bytes == 0 && !quiet) {
        io.err << kProgramName << " dump-data: the file holds no bytes besides MPEG audio\n";
    }
    return kExitOk;
}

}  // namespace

const Command dumpDataCommand = {
    "dump-data",
    "write the bytes of an MP3 that are not MPEG audio",
    "Usage: tarvolin-cli dump-data FILE -o OUT [--quiet]\n"
    "Writes OUT (which must not exist): the bytes of FILE before its first audio frame and\n"
    "then those after its last whole frame, without its ID3 tags and Xing header, with\n"
    "nothing between or around them.\n",
    runDumpData,
};

}  // namespace tarvolin::cli
