#include "edit/trim.h"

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

void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result) {
    const core::Mp3FileRecord& input = job.input;
    const FramePositions frames = analyse(input, progress);
    result.frameCount = frames.frames + 1;
    // The check before the save used the scan's estimate; the analysis may have found fewer.
    if (job.startFrames + job.endFrames > frames.frames) {
        result.outcome = Outcome::refused;
        result.refusal = messages::trimTooBig;
        return;
    }
    const std::int64_t start =
        job.startFrames == 0 ? input.audioStart : frames[job.startFrames + 1];
    const std::int64_t end =
        job.endFrames == 0 ? input.audioEnd + 1 : frames[frames.frames + 1 - job.endFrames];
    OutputSpec layout{job.output,
                      input.isVbr() ? &input : nullptr,
                      {{&input, start, end - start}},
                      newTag(job.tag)};
    layout.copied = {&frames, job.startFrames + 1, frames.frames - job.endFrames};
    OutputFile out = writeOutput(layout, progress);
    out.commit();
    result.written.push_back(job.output);
}

}  // namespace tarvolin::edit
