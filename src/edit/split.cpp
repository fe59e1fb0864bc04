#include "edit/split.h"

#include <algorithm>
#include <set>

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

std::vector<OutputFile> writeSections(const SectionsSpec& layout, const FramePositions& frames,
                                      core::Progress& progress, RunResult& result) {
    const core::Mp3FileRecord& input = *layout.input;
    const std::int64_t f = layout.framesPerSection;
    const std::int64_t n = static_cast<std::int64_t>(layout.outputs.size());
    const std::int64_t afterLast = frames.frames + 1;
    std::vector<OutputFile> written;
    for (std::int64_t k = 1; k <= n; ++k) {
        const std::filesystem::path& target = layout.outputs[static_cast<std::size_t>(k - 1)];
        const std::int64_t firstFrame = (k - 1) * f + 1;
        if (firstFrame > frames.frames) {
            // The section count came from the scan's estimate; the analysis found fewer frames.
            result.skipped.push_back({target, std::string(kEmptySection)});
            continue;
        }
        if (layout.skipExisting && pathExists(target)) {
            result.skipped.push_back({target, std::string(kNameTaken)});
            continue;
        }
        const std::int64_t start = k == 1 ? input.audioStart : frames[firstFrame];
        const std::int64_t end =
            k == n ? input.audioEnd + 1 : frames[std::min(k * f + 1, afterLast)];
        OutputSpec out{target,
                       input.isVbr() ? &input : nullptr,
                       {{&input, start, end - start}},
                       layout.tag,
                       layout.saySaving};
        out.copied = {&frames, firstFrame, k == n ? frames.frames : std::min(k * f, frames.frames)};
        written.push_back(writeOutput(out, progress));
    }
    return written;
}

void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result) {
    const FramePositions frames = analyse(job.input, progress);
    result.frameCount = frames.frames + 1;
    SectionsSpec layout{&job.input, job.framesPerSection, job.outputs, newTag(job.tag)};
    std::vector<OutputFile> sections = writeSections(layout, frames, progress, result);
    commitAll(sections, result);
}

}  // namespace tarvolin::edit
