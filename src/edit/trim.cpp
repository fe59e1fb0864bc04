#include "edit/trim.h"

#include <string>
#include <utility>

#include "edit/frame_range_writer.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

std::optional<Job> planTrim(core::Mp3FileRecord open, const TrimSettings& settings,
                            const TagChoice& tag, Prompter& prompter,
                            const std::filesystem::path& playFile) {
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
    std::filesystem::path output = playFile.empty() ? askSaveFileName(prompter) : playFile;
    if (output.empty()) {
        return std::nullopt;
    }
    return TrimJob{std::move(open), s, e, std::move(output),
                   tag.includeTag ? std::optional(tag.fields) : std::nullopt};
}

// Frames startFrames + 1 to N - endFrames, N known once the input is walked.
void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result) {
    const Analysis frames = analysisFor(job.input, job.analysed, progress);
    const std::int64_t n = frames->count();
    result.frameCount = n + 1;
    // The check before the save used the scan's estimate; the analysis may have found fewer.
    // A trim that keeps no frame at all is refused too: an output of no audio is no file.
    if (job.startFrames + job.endFrames >= n) {
        result.outcome = Outcome::refused;
        result.refusal = messages::trimTooBig;
        return;
    }
    const core::Mp3FileRecord& input = frames->record;
    writeAll({{.target = job.output,
               .xingFrom = input.isVbr() ? &input : nullptr,
               .ranges = {{frames.get(), job.startFrames + 1, n - job.endFrames}},
               .tag = newTag(job.tag)}},
             {}, progress, result);
}

}  // namespace tarvolin::edit
