#include "edit/tools/split.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "edit/tools/section_names.h"
#include "edit/tools/tool_runs.h"
#include "edit/writer/files.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

namespace {

using Names = std::vector<std::filesystem::path>;

// One dialog per section, each saying which section it names.
Names askEachName(const core::Mp3FileRecord& open, std::int64_t n, Prompter& prompter) {
    const std::string stem = open.path.stem().string();
    Names names;
    // Two sections given one name would leave only the last of them.
    std::set<std::filesystem::path> taken;
    for (std::int64_t k = 1; k <= n; ++k) {
        std::filesystem::path name =
            askSectionFileName(prompter, taken, {k, n, sectionFileName(stem, k, n)});
        if (name.empty()) {
            return {};
        }
        taken.insert(comparableName(name));
        names.push_back(std::move(name));
    }
    return names;
}

// Section k's name from pattern; the number is expanded in the file name only.
std::filesystem::path patternName(const std::filesystem::path& pattern, const std::string& stem,
                                  std::int64_t k, int width) {
    return pattern.parent_path() / expandNamePattern(pattern.filename().string(), k, stem, width);
}

// The first of names that exists or repeats an earlier one; empty when there is none.
std::filesystem::path firstTaken(const Names& names) {
    std::set<std::filesystem::path> taken;
    for (const std::filesystem::path& name : names) {
        if (pathExists(name) || !taken.insert(comparableName(name)).second) {
            return name;
        }
    }
    return {};
}

// One pattern for every section, asked again until it names n new files or is cancelled.
Names askNamesByPattern(const core::Mp3FileRecord& open, std::int64_t n, Prompter& prompter,
                        std::function<std::filesystem::path(std::int64_t)>& nameOf) {
    const std::string stem = open.path.stem().string();
    const int width = sectionNumberWidth(n);
    for (;;) {
        const std::filesystem::path pattern =
            prompter.askNamePattern({0, n, sectionNamePattern(stem)});
        if (pattern.empty()) {
            return {};
        }
        if (pattern.filename().string().find(kNumberField) == std::string::npos) {
            prompter.show(messages::patternNeedsNumber);
            continue;
        }
        nameOf = [pattern, stem, width](std::int64_t k) {
            return patternName(pattern, stem, k, width);
        };
        Names names;
        for (std::int64_t k = 1; k <= n; ++k) {
            names.push_back(nameOf(k));
        }
        const std::filesystem::path taken = firstTaken(names);
        if (taken.empty()) {
            return names;
        }
        prompter.explain(messages::fileExists, taken.filename().string());
    }
}

}  // namespace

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
    std::function<std::filesystem::path(std::int64_t)> nameOf;
    Names names = settings.namesByPattern ? askNamesByPattern(open, n, prompter, nameOf)
                                          : askEachName(open, n, prompter);
    if (names.empty()) {
        return plan;
    }
    SplitJob job{std::move(open), f, std::move(names),
                 tag.includeTag ? std::optional(tag.fields) : std::nullopt};
    // Sections the walk finds beyond the scan's count are named by the same pattern.
    job.nameOf = std::move(nameOf);
    job.id3v2 = tag.id3v2;
    plan.job = std::move(job);
    return plan;
}

namespace {

std::vector<OutputLayout> sectionLayouts(const core::Mp3FileRecord& input, std::int64_t perSection,
                                         const std::vector<std::filesystem::path>& outputs,
                                         const std::optional<TagBytes>& tag, const FrontTag& front,
                                         std::int64_t frames) {
    const auto n = static_cast<std::int64_t>(outputs.size());
    // A section of an untracked tag is numbered among those that hold frames: the count of
    // sections has one to spare when the frames fill the last one exactly, and that one is
    // never written.
    const std::string of = "/" + std::to_string(std::clamp<std::int64_t>(
                                     (frames + perSection - 1) / perSection, 1, n));
    std::vector<OutputLayout> layouts;
    for (std::int64_t k = 1; k <= n; ++k) {
        // The last section runs to the end, whatever the count its name was asked for with.
        layouts.push_back({.target = outputs[static_cast<std::size_t>(k - 1)],
                           .front = front.forOutput(std::to_string(k) + of),
                           .xingFrom = input.isVbr() ? &input : nullptr,
                           .ranges = {{.first = (k - 1) * perSection + 1,
                                       .last = k == n ? kLastFrame : k * perSection}},
                           .tag = tag});
    }
    return layouts;
}

std::vector<std::filesystem::path> sectionNames(const SplitJob& job,
                                                const core::Mp3FileRecord& walked) {
    if (!job.nameOf || walked.frameCount == job.input.frameCount) {
        return job.outputs;
    }
    const auto n = static_cast<std::size_t>(
        std::max<std::int64_t>(splitTotal(walked.frameCount, job.framesPerSection), 1));
    std::vector<std::filesystem::path> names(
        job.outputs.begin(),
        job.outputs.begin() + static_cast<std::ptrdiff_t>(std::min(n, job.outputs.size())));
    while (names.size() < n) {
        names.push_back(job.nameOf(static_cast<std::int64_t>(names.size()) + 1));
    }
    return names;
}

}  // namespace

std::vector<OutputFile> writeSections(const SplitJob& job, const std::optional<TagBytes>& tag,
                                      const WriteOptions& options, std::vector<RunInput>& inputs,
                                      core::Progress& progress, RunResult& result) {
    std::vector<std::filesystem::path> names;
    const FrontTag front(job.input, job.id3v2, result);
    return writeRuns(
        inputs,
        [&](const std::vector<RunInput>& in) {
            names = sectionNames(job, recordOf(in[0]));
            // The walk's count once there is one, else the scan's estimate.
            const std::int64_t frames =
                in[0].frames ? in[0].frames->count() : recordOf(in[0]).frameCount;
            return sectionLayouts(recordOf(in[0]), job.framesPerSection, names, tag, front, frames);
        },
        options, progress, result);
}

void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result) {
    std::vector<RunInput> inputs = runInputs({job.input}, job.analysed);
    std::vector<OutputFile> sections =
        writeSections(job, newTag(job.tag), {}, inputs, progress, result);
    result.frameCount = inputs[0].frames->count() + 1;
    if (inputs[0].frames->count() == 0) {
        // Nothing but a header frame: a section of no audio is no file.
        result.outcome = Outcome::refused;
        result.refusal = messages::noValidSplit;
        result.skipped.clear();
        return;
    }
    commitAll(inputs, sections, {}, progress, result);
}

}  // namespace tarvolin::edit
