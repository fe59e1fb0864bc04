/*
 * Builds the inputs, jobs and observations for robustness runs of the edit engine. Inputs writes a
 * CBR and a VBR stream of kFrames frames into its own directory and scans them. makeJob gives one
 * Job per Tool over those files, writing into outDir. runAndObserve runs the job and records its
 * outcome, error, skipped items and the output tree. runAndObserveInChild does the same through
 * runInChild and passes the observation back as text, so serialise and deserialise must keep the
 * same field order.
 */
#include "robust/engine_cases.h"

#include <sstream>
#include <stdexcept>

#include "edit/lengths.h"

namespace tarvolin::robust {

namespace {

using test::FrameSpec;

constexpr int kFrames = 9000;  // about 3.6 MB at 128 kbit/s: several copy chunks per run

// Throws so that a fixture that fails to scan stops setup rather than yielding an empty record.
core::Mp3FileRecord scan(const std::filesystem::path& path) {
    core::Mp3FileRecord record;
    if (!core::scanMp3File(path, record)) {
        throw std::runtime_error("fixture does not scan: " + path.string());
    }
    return record;
}

// Always returns a value, for the jobs that write an ID3v1 tag.
std::optional<core::Id3v1Fields> someTag() {
    core::Id3v1Fields tag;
    tag.title = "Robust";
    tag.genreItem = 18;
    return tag;
}

// One line per field, so that a child can hand its observation back as text.
std::string serialise(const Observed& o) {
    std::ostringstream s;
    s << static_cast<int>(o.outcome) << '\n' << o.error << '\n' << o.skipped.size() << '\n';
    for (const auto& line : o.skipped) {
        s << line << '\n';
    }
    for (const auto& name : o.outDir) {
        s << name << '\n';
    }
    return s.str();
}

Observed deserialise(const std::string& text) {
    std::istringstream s(text);
    Observed o;
    std::string line;
    // The outcome is expected as a single digit on the first line. Anything else, such as an empty
    // reply or other text from the child, becomes failed, with the whole reply as the error.
    if (!std::getline(s, line) || line.empty() || line.size() > 1) {
        o.outcome = edit::Outcome::failed;
        o.error = "the child said: " + text;
        return o;
    }
    o.outcome = static_cast<edit::Outcome>(std::stoi(line));
    std::getline(s, o.error);
    std::getline(s, line);
    // The count bounds the skipped lines, so the names after them are not taken for skipped
    // entries.
    for (int n = std::stoi(line); n > 0 && std::getline(s, line); --n) {
        o.skipped.push_back(line);
    }
    // Everything left is the output tree, one name per line.
    while (std::getline(s, line)) {
        o.outDir.push_back(line);
    }
    return o;
}

}  // namespace

std::string toolName(Tool tool) {
    switch (tool) {
        case Tool::trim:
            return "trim";
        case Tool::trimVbr:
            return "trimVbr";
        case Tool::split:
            return "split";
        case Tool::join:
            return "join";
        case Tool::preview:
            return "preview";
        case Tool::previewFirstFrames:
            return "previewFirstFrames";
        case Tool::batchSplit:
            return "batchSplit";
        case Tool::batchJoin:
            return "batchJoin";
    }
    // Reached only for a value outside the enum.
    return "?";
}

std::string outcomeName(edit::Outcome outcome) {
    switch (outcome) {
        case edit::Outcome::done:
            return "done";
        case edit::Outcome::refused:
            return "refused";
        case edit::Outcome::cancelled:
            return "cancelled";
        case edit::Outcome::failed:
            return "failed";
    }
    return "?";
}

Inputs::Inputs() {
    test::StreamBuilder cbr;
    // The CBR input carries an ID3v1 tag, so jobs that copy or replace source tags have one to act
    // on.
    cbr.frames(FrameSpec{}, kFrames).id3v1({.title = "Constant"});
    cbr_ = scan(dir_.write("cbr.mp3", cbr.data()));
    test::StreamBuilder vbr;
    // The VBR input has a Xing header giving kFrames, followed by frames cycling through the
    // values 128, 320 and 64.
    vbr.xing(FrameSpec{}, {.frameCount = kFrames})
        .framesCycling(FrameSpec{}, {128, 320, 64}, kFrames);
    vbr_ = scan(dir_.write("vbr.mp3", vbr.data()));
}

// Maps each input's path to its fingerprint.
std::map<std::filesystem::path, Fingerprint> Inputs::fingerprints() const {
    return {{cbr_.path, fingerprint(cbr_.path)}, {vbr_.path, fingerprint(vbr_.path)}};
}

edit::Job makeJob(Tool tool, const Inputs& in, const std::filesystem::path& outDir) {
    switch (tool) {
        case Tool::trim:
            return edit::TrimJob{in.cbr(), 100, 200, outDir / "trim.mp3", someTag()};
        case Tool::trimVbr:
            return edit::TrimJob{in.vbr(), 300, 10, outDir / "trim vbr.mp3", std::nullopt};
        case Tool::split:
            return edit::SplitJob{
                in.vbr(),
                kFrames / 3 + 1,
                {outDir / "part 1.mp3", outDir / "part 2.mp3", outDir / "part 3.mp3"},
                someTag()};
        case Tool::join:
            return edit::JoinJob{
                {in.cbr(), in.vbr(), in.cbr()}, outDir / "join.mp3", true, someTag()};
        case Tool::preview:
            // kFrames - 10 is 8990.
            return edit::PreviewJob{in.cbr(), kFrames - 10, outDir / "preview.mp3", std::nullopt};
        case Tool::previewFirstFrames:
            return edit::PreviewJob{in.vbr(), kFrames / 2, outDir / "preview.mp3", someTag(),
                                    false};
        case Tool::batchSplit: {
            edit::BatchJob job;
            job.tool = edit::BatchTool::split;
            job.items = {{in.cbr().path, "cbr.mp3"}, {in.vbr().path, "vbr.mp3"}};
            job.outputDir = outDir;
            // kFrames / 2 is 4500.
            job.splitFrames = kFrames / 2;
            job.copySourceTags = true;
            return job;
        }
        case Tool::batchJoin: {
            edit::BatchJob job;
            job.tool = edit::BatchTool::join;
            job.items = {{in.cbr().path, "cbr.mp3"}, {in.vbr().path, "vbr.mp3"}};
            job.outputDir = outDir;
            job.joinFile = outDir / "all.mp3";
            job.joinTag = someTag();
            return job;
        }
    }
    // Reached only for a value outside the enum.
    throw std::logic_error("no such tool");
}

Observed runAndObserve(const edit::Job& job, const std::filesystem::path& outDir,
                       core::Progress& progress) {
    const edit::RunResult r = edit::runJob(job, progress);
    Observed o;
    o.outcome = r.outcome;
    o.error = r.error;
    for (const auto& s : r.skipped) {
        o.skipped.push_back(s.path.string() + ": " + s.reason);
    }
    // The output directory is listed after the run, whatever the outcome.
    o.outDir = listTree(outDir);
    return o;
}

Observed runAndObserveInChild(const edit::Job& job, const std::filesystem::path& outDir,
                              const ChildOptions& options) {
    // The lambda's text is passed through runInChild and turned back into an Observed by
    // deserialise.
    return deserialise(runInChild(
        [&] {
            core::NoProgress progress;
            return serialise(runAndObserve(job, outDir, progress));
        },
        options));
}

}  // namespace tarvolin::robust
