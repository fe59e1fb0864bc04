#include "edit/tools/batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/mp3_file.h"
#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/tools/join.h"
#include "edit/tools/tool_runs.h"

namespace tarvolin::edit {

namespace {

inline constexpr std::string_view kTakenPrefix = "Tarvolin";
// Batch keeps its "3 / 12 - Saving..." text, and goes on past a name taken meanwhile.
inline constexpr WriteOptions kBatchWrite{.saySaving = false, .skipExisting = true};

bool endsWithMp3(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".mp3";
}

// An empty text chooses nothing either: taken as a path it would be the current directory,
// which may well be the source directory.
bool nothingChosen(const std::string& text) {
    return text.empty() || text == kNothingChosen;
}

bool sameDirectory(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    // Two spellings of one directory ("music" and "music/", a link) would still put the
    // outputs among the sources.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

std::optional<TagBytes> sourceTag(const core::Mp3FileRecord& record) {
    if (!record.hasId3v1) {
        return std::nullopt;
    }
    const InputFile input(record);
    TagBytes tag{};
    input.readAt(input.size() - static_cast<std::int64_t>(tag.size()) + 1, tag.data(), tag.size());
    return tag;
}

// A split or a preview keeps each source's ID3v2 tag as it is: the tag panel's texts are those
// of the open file, not of the sources.
Id3v2Choice keptAsItIs(const Id3v2Choice& choice) {
    return {.keep = choice.keep};
}

}  // namespace

std::vector<std::filesystem::path> listMp3Files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (endsWithMp3(it->path().filename().string()) && it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

std::string batchProgressText(std::size_t i, std::size_t count) {
    return std::to_string(i) + " / " + std::to_string(count) + " - Saving...";
}

BatchPlan planBatch(const BatchSettings& settings, const TagChoice& tag, Prompter& prompter) {
    BatchPlan plan;
    const bool join = settings.tool == BatchTool::join;
    if (nothingChosen(settings.sourceDirText)) {
        prompter.show(messages::selectSourceDirectory);
        return plan;
    }
    if (!join && nothingChosen(settings.outputDirText)) {
        prompter.show(messages::selectOutputDirectory);
        return plan;
    }
    if (sameDirectory(settings.outputDirText, settings.sourceDirText)) {
        prompter.show(messages::directoriesMustDiffer);
        return plan;
    }
    const std::vector<std::filesystem::path> sources = listMp3Files(settings.sourceDirText);
    if (sources.empty()) {
        prompter.show(messages::noMp3sFound);
        return plan;
    }
    BatchJob job;
    job.tool = settings.tool;
    job.outputDir = settings.outputDirText;
    job.copySourceTags = settings.saveAllTags;
    job.id3v2 = tag.id3v2;
    if (settings.tool == BatchTool::split) {
        job.splitFrames = msToFrames(readMilliseconds(settings.splitMsText));
        plan.splitFramesText = digitsText(job.splitFrames);
        if (job.splitFrames == 0) {
            prompter.show(messages::batchNoValidSplit);
            return plan;
        }
    } else if (settings.tool == BatchTool::preview) {
        job.previewMs = readMilliseconds(settings.previewMsText);
        job.previewFrames = msToFrames(job.previewMs);
        if (job.previewFrames == 0) {
            prompter.show(messages::batchNoValidPreview);
            return plan;
        }
    } else {
        if (nothingChosen(settings.joinFileText)) {
            prompter.show(messages::selectJoinOutputFile);
            return plan;
        }
        job.joinFile = settings.joinFileText;
        if (pathExists(job.joinFile)) {
            prompter.show(messages::fileExists);
            return plan;
        }
        if (tag.includeTag || settings.saveAllTags) {
            job.joinTag = tag.fields;
        }
    }
    for (const auto& source : sources) {
        std::string name = source.filename().string();
        if (!join && pathExists(job.outputDir / name)) {
            name = std::string(kTakenPrefix) + name;
        }
        job.items.push_back({source, std::move(name)});
    }
    plan.job = std::move(job);
    return plan;
}

namespace {

// Scans a source; false (and the file listed in skipped) when it cannot be used.
bool scanSource(const std::filesystem::path& source, core::Mp3FileRecord& record,
                RunResult& result) {
    try {
        if (core::scanMp3File(source, record)) {
            return true;
        }
        result.skipped.push_back({source, std::string(kNotMpeg)});
    } catch (const core::IoError& e) {
        result.skipped.push_back({source, e.what()});
    }
    return false;
}

// The split or preview length in record's frames: the job's own count, or the length in
// seconds taken in this file's own frames.
std::int64_t framesOfLength(const BatchJob& job, const core::Mp3FileRecord& record,
                            std::int64_t frames) {
    const double frame = core::frameSeconds(record);
    return job.lengthSeconds > 0 && frame > 0 ? std::llround(job.lengthSeconds / frame) : frames;
}

// Sections of the source, written as its walk reads it; each source's outputs appear together
// when it is done.
void splitOne(const BatchJob& job, const BatchItem& item, const core::Mp3FileRecord& record,
              core::Progress& progress, RunResult& result) {
    std::vector<RunInput> inputs = runInputs({record});
    if (record.frameCount == 0) {
        // A Xing frame without a count the scan believed: only a walk knows the sections.
        inputs[0].frames = std::make_shared<const FramePositions>(analyse(record, progress));
    }
    const core::Mp3FileRecord& counted = recordOf(inputs[0]);
    const std::int64_t perSection = framesOfLength(job, counted, job.splitFrames);
    if (perSection == 0) {
        result.skipped.push_back({item.source, std::string(kNoFramesLong)});
        return;
    }
    const std::int64_t n = splitTotal(counted.frameCount, perSection);
    if (n < 2) {
        result.skipped.push_back({item.source, std::string(kTooShortToSplit)});
        return;
    }
    SplitJob split{.input = counted, .framesPerSection = perSection};
    split.id3v2 = keptAsItIs(job.id3v2);
    split.nameOf = [&](std::int64_t k) {
        return job.outputDir / ("Part " + std::to_string(k) + " " + item.outputName);
    };
    for (std::int64_t k = 1; k <= n; ++k) {
        split.outputs.push_back(split.nameOf(k));
    }
    const auto tag = job.copySourceTags ? sourceTag(record) : std::nullopt;
    std::vector<OutputFile> sections =
        writeSections(split, tag, kBatchWrite, inputs, progress, result);
    commitAll(inputs, sections, kBatchWrite, progress, result);
}

// false: the preview gives no frames, which ends the whole run.
bool previewOne(const BatchJob& job, const BatchItem& item, const core::Mp3FileRecord& record,
                core::Progress& progress, RunResult& result) {
    const std::int64_t frames = framesOfLength(job, record, job.previewFrames);
    const bool tooShort = job.lengthSeconds > 0
                              ? frames >= record.frameCount
                              : reachesFrameCount(job.previewMs, record.frameCount);
    if (tooShort) {
        result.skipped.push_back({item.source, std::string(kTooShortToPreview)});
        return true;
    }
    if (frames == 0) {
        if (job.lengthSeconds > 0) {
            result.skipped.push_back({item.source, std::string(kNoFramesLong)});
            return true;
        }
        return false;
    }
    const std::filesystem::path target = job.outputDir / item.outputName;
    if (pathExists(target)) {
        result.skipped.push_back({target, std::string(kNameTaken)});
        return true;
    }
    std::vector<RunInput> inputs{{record, std::make_shared<const FramePositions>(
                                              analyseFirst(record, frames + 1, progress))}};
    if (frames > inputs[0].frames->count()) {
        result.skipped.push_back({item.source, std::string(kTooShortToPreview)});
        return true;
    }
    const FrontTag front(record, keptAsItIs(job.id3v2), result);
    std::vector<OutputFile> outputs = writeRuns(
        inputs,
        [&](const std::vector<RunInput>&) {
            return std::vector<OutputLayout>{
                {.target = target,
                 .front = front.forOutput(),
                 .xingFrom = record.isVbr() ? &record : nullptr,
                 .ranges = {{.first = 1, .last = frames}},
                 .tag = job.copySourceTags ? sourceTag(record) : std::nullopt}};
        },
        kBatchWrite, progress, result);
    commitAll(inputs, outputs, kBatchWrite, progress, result);
    return true;
}

void joinAll(const BatchJob& job, core::Progress& progress, RunResult& result) {
    std::vector<core::Mp3FileRecord> records;
    for (const BatchItem& item : job.items) {
        core::Mp3FileRecord record;
        if (scanSource(item.source, record, result)) {
            records.push_back(std::move(record));
        }
    }
    if (records.empty()) {
        result.outcome = Outcome::refused;
        result.refusal = messages::noMp3sToJoin;
        return;
    }
    runJoinJob({.inputs = records,
                .output = job.joinFile,
                .vbr = joinIsVbr(records),
                .tag = job.joinTag,
                .id3v2 = job.id3v2},
               progress, result);
}

// One source of a split or preview batch: false when the whole run must end (a preview of no
// frames).
bool runOne(const BatchJob& job, const BatchItem& item, core::Progress& progress,
            RunResult& result) {
    core::Mp3FileRecord record;
    if (scanSource(item.source, record, result)) {
        if (job.tool == BatchTool::split) {
            splitOne(job, item, record, progress, result);
        } else if (!previewOne(job, item, record, progress, result)) {
            return false;
        }
    }
    ++result.sourcesDone;
    return true;
}

// What the workers of a parallel batch share: Cancel, and the count of files done, which is
// what the progress shows (a file's own progress would jump between files).
class FilesProgress final : public core::Progress {
public:
    FilesProgress(core::Progress& outer, std::size_t total) : outer_(outer), total_(total) {}
    void status(const std::string&) override {}
    void fraction(std::int64_t, std::int64_t) override {}
    bool cancelled() override {
        const std::lock_guard lock(mutex_);
        return stop_ || outer_.cancelled();
    }
    void fileDone() {
        const std::lock_guard lock(mutex_);
        ++done_;
        outer_.status(batchProgressText(done_, total_));
        outer_.fraction(static_cast<std::int64_t>(done_), static_cast<std::int64_t>(total_));
    }
    void stop() {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }

private:
    std::mutex mutex_;
    core::Progress& outer_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool stop_ = false;
};

// job.jobs workers take the sources in turn, each into a result of its own; the results are
// then put together in the sources' order, as a run of one worker leaves them. The first
// failure (or Cancel) stops the others after the file they are on, and ends the run as it would.
void runParallel(const BatchJob& job, core::Progress& progress, RunResult& result) {
    const std::size_t count = job.items.size();
    FilesProgress shared(progress, count);
    std::vector<RunResult> results(count);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                if (shared.cancelled()) {
                    throw core::Cancelled();
                }
                if (!runOne(job, job.items[i], shared, results[i])) {
                    shared.stop();
                    return;
                }
                shared.fileDone();
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                failure = failure ? failure : std::current_exception();
                shared.stop();
                return;
            }
        }
    };
    std::vector<std::jthread> workers;
    for (int k = 1; k < std::min<int>(job.jobs, static_cast<int>(count)); ++k) {
        workers.emplace_back(work);
    }
    work();
    workers.clear();  // joins them
    for (RunResult& r : results) {
        std::move(r.written.begin(), r.written.end(), std::back_inserter(result.written));
        std::move(r.skipped.begin(), r.skipped.end(), std::back_inserter(result.skipped));
        std::move(r.warnings.begin(), r.warnings.end(), std::back_inserter(result.warnings));
        result.sourcesDone += r.sourcesDone;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

void runBatchJob(const BatchJob& job, core::Progress& progress, RunResult& result) {
    if (job.tool == BatchTool::join) {
        joinAll(job, progress, result);
        return;
    }
    if (job.jobs > 1) {
        runParallel(job, progress, result);
        return;
    }
    const std::size_t count = job.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (progress.cancelled()) {
            throw core::Cancelled();
        }
        progress.status(batchProgressText(i + 1, count));
        if (!runOne(job, job.items[i], progress, result)) {
            return;
        }
    }
}

}  // namespace tarvolin::edit
