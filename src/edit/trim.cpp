#include "edit/trim.h"

#include <string>
#include <utility>

#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/output_writer.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

std::optional<Job> planTrim(core::Mp3FileRecord open, const TrimSettings& settings,
                            const TagChoice& tag, TempOutputRequest& request, Prompter& prompter) {
    const bool toTemp = std::exchange(request.saveToTempPath, false);
    if (!open.isOpen()) {
        prompter.show(messages::noOpenMp3);
        return std::nullopt;
    }
    const double startMs = readMilliseconds(settings.startMsText);
    const double endMs = readMilliseconds(settings.endMsText);
    // The lengths are added before they become frames, so two trims that each round down can
    // still be too big together.
    if (reachesFrameCount(startMs + endMs, open.frameCount)) {
        prompter.show(messages::trimTooBig);
        return std::nullopt;
    }
    const std::int64_t s = msToFrames(startMs);
    const std::int64_t e = msToFrames(endMs);
    if (s == 0 && e == 0) {
        prompter.show(messages::noValidTrim);
        return std::nullopt;
    }
    std::filesystem::path output = toTemp ? request.tempPlayPath : askSaveFileName(prompter);
    if (output.empty()) {
        return std::nullopt;
    }
    return TrimJob{std::move(open), s, e, std::move(output),
                   tag.includeTag ? std::optional(tag.fields) : std::nullopt};
}

namespace {

// Where the kept frames begin: a short walk over the frames cut from the start.
std::int64_t keptStart(const core::Mp3FileRecord& input, std::int64_t startFrames) {
    if (startFrames == 0) {
        return input.audioStart;
    }
    core::NoProgress quiet;  // a few frames; the full walk that follows reports
    const FramePositions head = analyseFirst(input, startFrames + 1, quiet);
    return head.count() > startFrames ? head[startFrames + 1] : input.audioEnd + 1;
}

}  // namespace

// The full analysis copies the file from the first kept frame as it reads it, so the kept
// frames are read once; when it has found the end, the output is cut back to the last kept
// frame (the frames cut from the end were written for nothing, but they are few).
void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result) {
    const core::Mp3FileRecord& input = job.input;
    const std::int64_t start = keptStart(input, job.startFrames);
    OutputSpec layout{job.output, input.isVbr() ? &input : nullptr, {}, newTag(job.tag)};
    OutputFile out(job.output);
    const std::int64_t frameCountPosition = beginOutput(layout, out);
    const std::int64_t head = out.size();
    const FramePositions frames = analyseCopying(input, start, out, progress);
    result.frameCount = frames.count() + 1;
    // The check before the save used the scan's estimate; the analysis may have found fewer.
    if (job.startFrames + job.endFrames > frames.count()) {
        result.outcome = Outcome::refused;
        result.refusal = messages::trimTooBig;
        return;  // the temporary file goes with out
    }
    if ((job.startFrames == 0 ? input.audioStart : frames[job.startFrames + 1]) != start) {
        // The two walks are one walk unless the file changed under them.
        throw core::IoError("Cannot read " + input.path.string() +
                            ": it changed while it was read");
    }
    const std::int64_t end =
        job.endFrames == 0 ? input.audioEnd + 1 : frames[frames.count() + 1 - job.endFrames];
    progress.status(std::string(kSavingStatus));
    out.truncate(head + (end - start));
    layout.pieces = {{&input, start, end - start}};
    layout.copied = {&frames, job.startFrames + 1, frames.count() - job.endFrames};
    endOutput(layout, out, frameCountPosition, progress);
    out.commit();
    result.written.push_back(job.output);
}

}  // namespace tarvolin::edit
