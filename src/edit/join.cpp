#include "edit/join.h"

#include <algorithm>

#include "edit/join_check.h"
#include "edit/messages.h"
#include "edit/output_writer.h"
#include "edit/save_pipeline.h"
#include "edit/tool_runs.h"

namespace tarvolin::edit {

bool joinIsVbr(const std::vector<core::Mp3FileRecord>& files) {
    if (files.empty()) {
        return false;
    }
    const std::string& first = files.front().bitRateText;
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

void runJoinJob(const JoinJob& job, core::Progress& progress, RunResult& result) {
    if (job.inputs.empty()) {
        return;
    }
    OutputSpec layout{job.output, job.vbr ? &job.inputs.front() : nullptr, {}, newTag(job.tag)};
    for (const core::Mp3FileRecord& input : job.inputs) {
        layout.pieces.push_back({&input, input.audioStart, audioLength(input)});
    }
    OutputFile out = writeOutput(layout, progress);
    out.commit();
    result.written.push_back(job.output);
}

}  // namespace tarvolin::edit
