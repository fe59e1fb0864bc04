// The plans and runs of every tool on whatever bytes a file may hold, with lengths taken from the
// input too. A header may claim any number of frames; what a plan asks for and a run writes must
// grow with the bytes the file has, never with what its header says: no more section names
// asked and no more outputs than the file has room for frames, and nothing left in the output
// directory but the outputs the run reports.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/job.h"
#include "edit/tools/auto_split.h"
#include "edit/tools/batch.h"
#include "edit/tools/preview.h"
#include "edit/tools/split.h"
#include "edit/tools/trim.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin;
namespace fs = std::filesystem;

// Answers every save dialog with a new name in the output directory, as --pattern does, and
// counts the questions. Past the limit it cancels, so that a failing input stays quick.
class NamingPrompter final : public edit::Prompter {
public:
    NamingPrompter(fs::path dir, std::int64_t limit) : dir_(std::move(dir)), limit_(limit) {}
    fs::path askSaveFileName() override {
        ++asked_;
        if (asked_ > limit_) {
            return {};
        }
        return dir_ / ("p" + std::to_string(asked_) + ".mp3");
    }
    void message(std::string_view, std::string_view, edit::Icon) override {}
    bool confirm(std::string_view, std::string_view) override { return true; }
    std::int64_t asked() const { return asked_; }

private:
    fs::path dir_;
    std::int64_t limit_;
    std::int64_t asked_ = 0;
};

// More sections than the file has bytes for: no frame is shorter than 16 bytes, and the count a
// walk gives (the frames found and one more) may leave a section or two empty.
std::int64_t mostSections(const core::Mp3FileRecord& r) {
    constexpr std::int64_t kShorterThanAnyFrame = 16;
    return r.fileSize / kShorterThanAnyFrame + 3;
}

// Two bytes of the input as a length in milliseconds, 0 to 65535.
std::string millisecondsText(const std::uint8_t* b) {
    return std::to_string(b[0] | (b[1] << 8));
}

// A directory of this process's own (fuzzers and the tests' replays may run at the same time),
// removed when the process ends.
struct ScratchDirectory {
    explicit ScratchDirectory(const std::string& name)
        : path(fuzz::scratchDirectory() /
               ("tarvolin-fuzz-" + std::to_string(::getpid()) + "-" + name)) {
        std::error_code error;
        fs::remove_all(path, error);
        fs::create_directories(path);
    }
    ~ScratchDirectory() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    fs::path path;
};

// Runs the job, then checks the directory holds exactly the outputs reported, and empties it.
void runAndCheck(const edit::Job& job, const fs::path& dir, std::int64_t most) {
    core::NoProgress progress;
    const edit::RunResult result = edit::runJob(job, progress);
    FUZZ_CHECK(static_cast<std::int64_t>(result.written.size() + result.skipped.size()) <= most);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        static_cast<void>(entry);
        ++entries;
    }
    FUZZ_CHECK(entries == result.written.size());
    for (const auto& path : result.written) {
        fs::remove(path);
    }
}

void fuzzFileTools(const core::Mp3FileRecord& record, const std::uint8_t* lengths,
                   const fs::path& out) {
    const std::int64_t most = mostSections(record);
    const edit::TagChoice tag{.includeTag = (lengths[0] & 1) != 0, .fields = {}};
    NamingPrompter names(out, most);
    const edit::SplitPlan split =
        edit::planSplit(record, {.sectionMsText = millisecondsText(lengths)}, tag, names);
    FUZZ_CHECK(names.asked() <= most);
    if (split.job) {
        runAndCheck(*split.job, out, most);
    }
    NamingPrompter one(out, 1);
    if (auto trim = edit::planTrim(record,
                                   {.startMsText = millisecondsText(lengths + 2),
                                    .endMsText = millisecondsText(lengths + 4)},
                                   tag, one)) {
        runAndCheck(*trim, out, 1);
    }
    NamingPrompter other(out, 1);
    if (auto preview = edit::planPreview(record, {.lengthMsText = millisecondsText(lengths + 2)},
                                         tag, other)) {
        runAndCheck(*preview, out, 1);
    }
    core::NoProgress progress;
    const edit::AutoSplitResult floppy = edit::runAutoSplit(record, progress);
    FUZZ_CHECK(!floppy.frameCount || *floppy.frameCount <= most);
}

void fuzzBatchSplit(const fs::path& source, const std::uint8_t* lengths, const fs::path& out,
                    std::int64_t most) {
    edit::BatchSettings settings;
    settings.tool = edit::BatchTool::split;
    settings.sourceDirText = source.string();
    settings.outputDirText = out.string();
    settings.splitMsText = millisecondsText(lengths);
    NamingPrompter none(out, 0);
    const edit::BatchPlan plan = edit::planBatch(settings, {}, none);
    if (plan.job) {
        runAndCheck(*plan.job, out, most);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kLengthBytes = 6;
    if (size < kLengthBytes) {
        return 0;
    }
    static const ScratchDirectory sourceDir("plan-source");
    static const ScratchDirectory outDir("plan-out");
    const fs::path& source = sourceDir.path;
    const fs::path& out = outDir.path;
    const fs::path file = source / "in.mp3";
    fuzz::writeFile(file, data + kLengthBytes, size - kLengthBytes);
    core::Mp3FileRecord record;
    if (!core::scanMp3File(file, record)) {
        return 0;
    }
    fuzzFileTools(record, data, out);
    fuzzBatchSplit(source, data, out, mostSections(record));
    return 0;
}
