/*
 * Plans and runs the split tool, which cuts the open MP3 into sections of a fixed number of
 * frames, each saved under its own name. The plan turns the section length into frames and a
 * section count, then asks one name per section. The run analyses the whole file and builds one
 * layout per section from the frame positions found.
 */
#include "edit/split.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "edit/files.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

SplitPlan planSplit(core::Mp3FileRecord open, const SplitSettings& settings, const TagChoice& tag,
                    Prompter& prompter) {
    SplitPlan plan;
    if (!open.isOpen()) {
        prompter.show(messages::noOpenMp3);
        return plan;
    }
    const std::int64_t f = msToFrames(readMilliseconds(settings.sectionMsText));
    // The frame and section texts are filled in before each check, so the plan carries them even
    // when it refuses.
    plan.framesText = digitsText(f);
    if (f == 0) {
        prompter.show(messages::noValidSplit);
        return plan;
    }
    const std::int64_t n = splitTotal(open.frameCount, f);
    plan.totalText = digitsText(n);
    if (n <= 1) {
        prompter.show(messages::noValidSplit);
        return plan;
    }
    // Two sections given one name would leave only the last of them.
    std::vector<std::filesystem::path> names;
    std::set<std::filesystem::path> taken;
    for (std::int64_t k = 1; k <= n; ++k) {
        // Each answer is checked against the names already chosen, so no two sections can get the
        // same path. Cancelling at any section drops all names and leaves the plan without a job.
        std::filesystem::path name = askSaveFileName(prompter, taken);
        if (name.empty()) {
            return plan;
        }
        taken.insert(comparableName(name));
        names.push_back(std::move(name));
    }
    plan.job = SplitJob{std::move(open), f, std::move(names),
                        tag.includeTag ? std::optional(tag.fields) : std::nullopt};
    return plan;
}

std::vector<OutputLayout> sectionLayouts(const FramePositions& frames, std::int64_t perSection,
                                         const std::vector<std::filesystem::path>& outputs,
                                         const std::optional<TagBytes>& tag) {
    const core::Mp3FileRecord& input = frames.record;
    const auto n = static_cast<std::int64_t>(outputs.size());
    std::vector<OutputLayout> layouts;
    for (std::int64_t k = 1; k <= n; ++k) {
        // The last section runs to the end, whatever the count its name was asked for with.
        const std::int64_t last =
            k == n ? frames.count() : std::min(k * perSection, frames.count());
        layouts.push_back({.target = outputs[static_cast<std::size_t>(k - 1)],
                           .xingFrom = input.isVbr() ? &input : nullptr,
                           .ranges = {{&frames, (k - 1) * perSection + 1, last}},
                           .tag = tag});
    }
    return layouts;
}

void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result) {
    const Analysis frames = analysisFor(job.input, job.analysed, progress);
    // The count stored is the number of frames found plus one, the same as in the preview run.
    result.frameCount = frames->count() + 1;
    if (frames->count() == 0) {
        // Nothing but a header frame: a section of no audio is no file.
        result.outcome = Outcome::refused;
        result.refusal = messages::noValidSplit;
        return;
    }
    writeAll(sectionLayouts(*frames, job.framesPerSection, job.outputs, newTag(job.tag)), {},
             progress, result);
}

}  // namespace tarvolin::edit
