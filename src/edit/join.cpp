/*
 * Plans and runs the joining of several MP3 files into one. planJoin makes its checks on the
 * caller's thread, asks for the output name and builds a JoinJob whose vbr flag comes from
 * joinIsVbr. runJoinJob analyses each input in turn and lays out a single output of every input's
 * full range. When the join is VBR, a Xing frame built from the first input goes in front, and
 * writeAll writes the file.
 */
#include "edit/join.h"

#include <algorithm>

#include "edit/frame_range_writer.h"
#include "edit/join_check.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

bool joinIsVbr(const std::vector<core::Mp3FileRecord>& files) {
    if (files.empty()) {
        return false;
    }
    const std::string& first = files.front().bitRateText;
    // The join is VBR when the first file is VBR or any other file's bit rate text differs from
    // the first's: inputs of 128 and 192 kbps join as VBR.
    return files.front().isVbr() ||
           std::any_of(files.begin() + 1, files.end(),
                       [&](const core::Mp3FileRecord& r) { return r.bitRateText != first; });
}

std::optional<Job> planJoin(const core::Mp3FileRecord& open, const JoinSettings& settings,
                            const TagChoice& tag, Prompter& prompter) {
    if (!open.isOpen()) {
        prompter.show(messages::noOpenMp3);
        return std::nullopt;
    }
    if (settings.files.size() < 2) {
        prompter.show(messages::notEnoughFilesToJoin);
        return std::nullopt;
    }
    if (!confirmMixedJoin(settings.files, prompter)) {
        return std::nullopt;
    }
    std::filesystem::path output = askSaveFileName(prompter);
    if (output.empty()) {
        return std::nullopt;
    }
    return JoinJob{settings.files, std::move(output), joinIsVbr(settings.files),
                   tag.includeTag ? std::optional(tag.fields) : std::nullopt};
}

// Each input walked whole, one after another. The analyses are kept for the Xing fields of a
// VBR join; many inputs keep fewer positions each, so memory stays bounded for any number.
void runJoinJob(const JoinJob& job, core::Progress& progress, RunResult& result) {
    if (job.inputs.empty()) {
        return;
    }
    // Each input keeps an equal share of kMaxKeptFramePositions, but never fewer than 64
    // positions.
    const std::size_t kept =
        std::max<std::size_t>(core::kMaxKeptFramePositions / job.inputs.size(), 64);
    std::vector<FramePositions> frames;
    frames.reserve(job.inputs.size());
    // The walk can find VBR that the plan missed, and one VBR input makes the whole join VBR.
    bool vbr = job.vbr;
    for (const core::Mp3FileRecord& input : job.inputs) {
        frames.push_back(analyse(input, progress, kept));
        vbr = vbr || frames.back().record.isVbr();
    }
    OutputLayout layout{.target = job.output,
                        .xingFrom = vbr ? &frames.front().record : nullptr,
                        .tag = newTag(job.tag)};
    for (const FramePositions& input : frames) {
        layout.ranges.push_back({&input, 1, input.count()});
    }
    // Default options: "Saving..." is shown, and a taken name counts as an error, not a skip.
    writeAll({layout}, {}, progress, result);
}

}  // namespace tarvolin::edit
