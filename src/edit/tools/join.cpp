/*
 * Plans and runs a join of several MP3 files into one. planJoin checks that a file is open, that
 * at least two files are listed and that mixed stream properties are confirmed, then asks for an
 * output name and builds a JoinJob. runJoinJob lays out a single output holding each input's range
 * in list order behind the first input's front tag, then commits it. A Xing frame is copied from
 * the first input when the job or any walked input is VBR.
 */
#include "edit/tools/join.h"

#include <algorithm>

#include "edit/id3v2_tags.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tools/join_check.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

bool joinIsVbr(const std::vector<core::Mp3FileRecord>& files) {
    if (files.empty()) {
        return false;
    }
    // Bit rates are compared as text, so two constant-rate files at different rates still make a
    // variable-rate join that needs a Xing frame.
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
    // The ID3v1 fields go in only when the user chose to include a tag; otherwise the output gets
    // no such tag.
    JoinJob job{settings.files, std::move(output), joinIsVbr(settings.files),
                tag.includeTag ? std::optional(tag.fields) : std::nullopt};
    job.id3v2 = tag.id3v2;
    return job;
}

// Each input is walked once, its audio written as the walk reads it.
void runJoinJob(const JoinJob& job, core::Progress& progress, RunResult& result) {
    if (job.inputs.empty()) {
        return;
    }
    std::vector<RunInput> inputs = runInputs(job.inputs);
    const FrontTag front(job.inputs.front(), job.id3v2, result);
    std::vector<OutputFile> outputs = writeRuns(
        inputs,
        [&](const std::vector<RunInput>& in) {
            // The plan's flag is widened by each walked record, so an input that the walk shows to
            // be VBR still gets a Xing frame.
            bool vbr = job.vbr;
            OutputLayout layout{
                .target = job.output, .front = front.forOutput(), .tag = newTag(job.tag)};
            for (std::size_t i = 0; i < in.size(); ++i) {
                vbr = vbr || recordOf(in[i]).isVbr();
                layout.ranges.push_back({.input = i});
            }
            layout.xingFrom = vbr ? &recordOf(in.front()) : nullptr;
            return std::vector<OutputLayout>{layout};
        },
        {.walkEveryInput = false}, progress, result);
    commitAll(inputs, outputs, {}, progress, result);
}

}  // namespace tarvolin::edit
