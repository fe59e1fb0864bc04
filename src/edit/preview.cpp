/*
 * Plans and runs the preview tool, which writes the first frames of the open MP3 to a new file.
 * The plan checks the length and asks for a name; the run analyses only as far as it must. The
 * output has one piece running from audioStart to the start of the frame after the preview. For
 * VBR input a Xing frame goes before it, filled from the analysed frames.
 */
#include "edit/preview.h"

#include <utility>

#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/output_writer.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

std::optional<Job> planPreview(core::Mp3FileRecord open, const PreviewSettings& settings,
                               const TagChoice& tag, TempOutputRequest& request,
                               Prompter& prompter) {
    // The temp-path request is cleared here, before any check, so it applies to this one plan even
    // when planning stops early.
    const bool toTemp = std::exchange(request.saveToTempPath, false);
    if (!open.isOpen()) {
        prompter.show(messages::noOpenMp3);
        return std::nullopt;
    }
    const double lengthMs = readMilliseconds(settings.lengthMsText);
    if (reachesFrameCount(lengthMs, open.frameCount)) {
        prompter.show(messages::previewTooBig);
        return std::nullopt;
    }
    const std::int64_t p = msToFrames(lengthMs);
    if (p == 0) {
        prompter.show(messages::noValidPreview);
        return std::nullopt;
    }
    // The temp path skips the dialog and therefore also its check for existing names.
    std::filesystem::path output = toTemp ? request.tempPlayPath : askSaveFileName(prompter);
    if (output.empty()) {
        return std::nullopt;
    }
    return PreviewJob{std::move(open), p, std::move(output),
                      tag.includeTag ? std::optional(tag.fields) : std::nullopt};
}

void runPreviewJob(const PreviewJob& job, core::Progress& progress, RunResult& result) {
    const core::Mp3FileRecord& input = job.input;
    const FramePositions frames = job.countAllFrames
                                      ? analyse(input, progress)
                                      : analyseFirst(input, job.frames + 1, progress);
    if (job.countAllFrames) {
        result.frameCount = frames.count() + 1;
    }
    if (job.frames > frames.count()) {
        result.outcome = Outcome::refused;
        result.refusal = messages::previewTooBig;
        return;
    }
    const std::int64_t end = frames[job.frames + 1];
    OutputSpec layout{job.output,
                      input.isVbr() ? &input : nullptr,
                      {{&input, input.audioStart, end - input.audioStart}},
                      newTag(job.tag)};
    // These are the frames the single piece copies, so the Xing frame can be completed without
    // reading the output again.
    layout.copied = {&frames, 1, job.frames};
    OutputFile out = writeOutput(layout, progress);
    out.commit();
    result.written.push_back(job.output);
}

}  // namespace tarvolin::edit
