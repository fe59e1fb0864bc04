#include "edit/tools/trim.h"

#include <string>
#include <utility>

#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/frame_range_writer.h"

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
    TrimJob job{std::move(open), s, e, std::move(output),
                tag.includeTag ? std::optional(tag.fields) : std::nullopt};
    job.id3v2 = tag.id3v2;
    return job;
}

// Frames startFrames + 1 to N - endFrames: the walk writes from the first kept frame on and the
// output is cut back once it has found where the kept frames end.
void runTrimJob(const TrimJob& job, core::Progress& progress, RunResult& result) {
    std::vector<RunInput> inputs = runInputs({job.input}, job.analysed);
    const FrontTag front(job.input, job.id3v2, result);
    std::vector<OutputFile> outputs = writeRuns(
        inputs,
        [&](const std::vector<RunInput>& in) {
            const core::Mp3FileRecord& input = recordOf(in[0]);
            return std::vector<OutputLayout>{
                {.target = job.output,
                 .front = front.forOutput(),
                 .xingFrom = input.isVbr() ? &input : nullptr,
                 .ranges = {{.first = job.startFrames + 1, .dropAtEnd = job.endFrames}},
                 .tag = newTag(job.tag)}};
        },
        {}, progress, result);
    const std::int64_t n = inputs[0].frames->count();
    result.frameCount = n + 1;
    // The check before the save used the scan's estimate; the analysis may have found fewer.
    // A trim that keeps no frame at all is refused too: an output of no audio is no file.
    if (job.startFrames + job.endFrames >= n) {
        result.outcome = Outcome::refused;
        result.refusal = messages::trimTooBig;
        result.skipped.clear();
        return;  // the temporary file goes with outputs
    }
    commitAll(inputs, outputs, {}, progress, result);
}

}  // namespace tarvolin::edit
