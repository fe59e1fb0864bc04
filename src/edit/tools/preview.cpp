/*
 * Plans and runs a preview, which is an output holding only the open file's first frames.
 * planPreview turns the length text into a frame count, then refuses a length that reaches the
 * file's frame count or that gives zero frames. It writes to playFile when one is given and
 * otherwise asks for a name. runPreviewJob lays out one output of frames 1 to the job's count. It
 * walks no further than needed unless the full count is wanted, and refuses after the walk if the
 * file proves shorter.
 */
#include "edit/tools/preview.h"

#include <utility>

#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

std::optional<Job> planPreview(core::Mp3FileRecord open, const PreviewSettings& settings,
                               const TagChoice& tag, Prompter& prompter,
                               const std::filesystem::path& playFile) {
    if (!open.isOpen()) {
        prompter.show(messages::noOpenMp3);
        return std::nullopt;
    }
    const double lengthMs = readMilliseconds(settings.lengthMsText);
    // This compares against the scan's frame count; runPreviewJob checks again against the walked
    // count.
    if (reachesFrameCount(lengthMs, open.frameCount)) {
        prompter.show(messages::previewTooBig);
        return std::nullopt;
    }
    const std::int64_t p = msToFrames(lengthMs);
    if (p == 0) {
        prompter.show(messages::noValidPreview);
        return std::nullopt;
    }
    // A non-empty playFile skips the save dialog.
    std::filesystem::path output = playFile.empty() ? askSaveFileName(prompter) : playFile;
    if (output.empty()) {
        return std::nullopt;
    }
    PreviewJob job{std::move(open), p, std::move(output),
                   tag.includeTag ? std::optional(tag.fields) : std::nullopt};
    job.id3v2 = tag.id3v2;
    return job;
}

void runPreviewJob(const PreviewJob& job, core::Progress& progress, RunResult& result) {
    std::vector<RunInput> inputs = runInputs({job.input}, job.analysed);
    WriteOptions options;
    if (!job.countAllFrames) {
        // Without the whole count to learn, only the kept frames (and the one after) are walked,
        // and written as the walk reads them.
        options.walkUpTo = job.frames + 1;
    }
    const FrontTag front(job.input, job.id3v2, result);
    std::vector<OutputFile> outputs = writeRuns(
        inputs,
        [&](const std::vector<RunInput>& in) {
            const core::Mp3FileRecord& input = recordOf(in[0]);
            return std::vector<OutputLayout>{{.target = job.output,
                                              .front = front.forOutput(),
                                              .xingFrom = input.isVbr() ? &input : nullptr,
                                              .ranges = {{.first = 1, .last = job.frames}},
                                              .tag = newTag(job.tag)}};
        },
        options, progress, result);
    const FramePositions& frames = *inputs[0].frames;
    if (job.countAllFrames) {
        // The reported count is the walked positions plus one, as in the split and sections runs.
        result.frameCount = frames.count() + 1;
    }
    // The walk can find fewer frames than the scan reported. Returning here refuses the preview
    // before commitAll, so no output is committed, and the skipped list is cleared.
    if (job.frames > frames.count()) {
        result.outcome = Outcome::refused;
        result.refusal = messages::previewTooBig;
        result.skipped.clear();
        return;
    }
    commitAll(inputs, outputs, options, progress, result);
}

}  // namespace tarvolin::edit
