#include "edit/split.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "core/frame_analysis.h"
#include "edit/copy_range.h"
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

namespace {

// Writes the sections while the analysis reads the input: the bytes of each window go to the
// section they belong to. A section begins at a frame the walk may not have reached when a
// window comes in, so bytes after the last frame found wait for the next window (they are then
// read from the file, as is whatever the walk jumped over).
class SectionSink final : public core::FrameSink {
public:
    struct Section {
        std::optional<OutputFile> out;  // none: skipped, its name is taken
        std::int64_t frameCountPosition = 0;
    };

    SectionSink(const SectionsSpec& layout, const core::FrameIndex& index, core::Progress& progress,
                RunResult& result)
        : layout_(layout),
          input_(*layout.input),
          file_(input_),
          index_(index),
          next_(input_.audioStart),
          progress_(progress),
          result_(result) {
        open();
    }

    void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) override {
        if (progress_.cancelled()) {
            throw core::Cancelled();
        }
        const std::int64_t found = index_.count() > 0 ? index_.last() : input_.audioStart;
        const std::int64_t upTo =
            std::min({pos + static_cast<std::int64_t>(n), input_.audioEnd + 1, found + 1});
        writeUpTo(upTo, pos, bytes);
    }

    // The first frames of the sections after the first, kept until their section opens.
    void frame(std::int64_t k, std::int64_t pos) override {
        const std::int64_t f = layout_.framesPerSection;
        if (k > 1 && f > 0 && (k - 1) % f == 0 && (k - 1) / f < sectionCount()) {
            starts_.push_back(pos);
        }
    }

    // The rest of the audio, once the walk has found every frame.
    void finish() { writeUpTo(input_.audioEnd + 1, input_.audioEnd + 1, nullptr); }

    std::vector<Section>& sections() { return sections_; }

private:
    std::int64_t sectionCount() const { return static_cast<std::int64_t>(layout_.outputs.size()); }

    // Position of the first frame of the next section, when the walk has found it.
    std::optional<std::int64_t> nextSectionStart() const {
        if (starts_.empty()) {
            return std::nullopt;
        }
        return starts_.front();
    }

    // Bytes [next_, upTo); those from pos on are at bytes, those before come from the file.
    void writeUpTo(std::int64_t upTo, std::int64_t pos, const std::uint8_t* bytes) {
        while (next_ < upTo) {
            const std::optional<std::int64_t> boundary = nextSectionStart();
            if (boundary && *boundary < next_) {
                // Frames only come after the last one found, and nothing past it was written.
                throw core::IoError("Cannot read " + input_.path.string() +
                                    ": it changed while it was read");
            }
            const std::int64_t stop = boundary ? std::min(upTo, *boundary) : upTo;
            if (stop > next_) {
                emit(stop, pos, bytes);
            }
            if (boundary && next_ == *boundary) {
                open();
            }
        }
    }

    void emit(std::int64_t stop, std::int64_t pos, const std::uint8_t* bytes) {
        std::optional<OutputFile>& out = sections_.back().out;
        const std::int64_t fromFile = std::min(stop, pos);
        if (out && fromFile > next_) {
            core::NoProgress quiet;
            CopyMeter meter;
            CopyRange(file_, next_, fromFile - next_, *out, quiet, meter);
        }
        const std::int64_t from = std::max(next_, pos);
        if (out && stop > from) {
            out->write(bytes + (from - pos), static_cast<std::size_t>(stop - from));
        }
        next_ = stop;
    }

    void open() {
        const auto k = sections_.size();
        if (k > 0) {
            starts_.pop_front();
        }
        const std::filesystem::path& target = layout_.outputs[k];
        Section section;
        if (layout_.skipExisting && pathExists(target)) {
            result_.skipped.push_back({target, std::string(kNameTaken)});
        } else {
            section.out.emplace(target);
            section.frameCountPosition = beginOutput(layoutOf(k + 1), *section.out);
        }
        sections_.push_back(std::move(section));
    }

public:
    // The output layout of section k (1-based); its piece and frames once the walk is done.
    OutputSpec layoutOf(std::int64_t k, const FramePositions* frames = nullptr) const {
        OutputSpec out{layout_.outputs[static_cast<std::size_t>(k - 1)],
                       input_.isVbr() ? &input_ : nullptr,
                       {},
                       layout_.tag,
                       layout_.saySaving};
        if (frames != nullptr) {
            const std::int64_t f = layout_.framesPerSection;
            const std::int64_t n = sectionCount();
            const std::int64_t firstFrame = (k - 1) * f + 1;
            const std::int64_t start = k == 1 ? input_.audioStart : (*frames)[firstFrame];
            const std::int64_t end =
                k == n ? input_.audioEnd + 1 : (*frames)[std::min(k * f + 1, frames->count() + 1)];
            out.pieces = {{&input_, start, end - start}};
            out.copied = {frames, firstFrame,
                          k == n ? frames->count() : std::min(k * f, frames->count())};
        }
        return out;
    }

private:
    const SectionsSpec& layout_;
    const core::Mp3FileRecord& input_;
    const InputFile file_;
    const core::FrameIndex& index_;
    std::int64_t next_;
    core::Progress& progress_;
    RunResult& result_;
    std::vector<Section> sections_;
    std::deque<std::int64_t> starts_;
};

}  // namespace

std::vector<OutputFile> writeSections(const SectionsSpec& layout, FramePositions& frames,
                                      core::Progress& progress, RunResult& result,
                                      std::optional<std::int64_t>* analysedCount) {
    const core::Mp3FileRecord& input = *layout.input;
    SectionSink sink(layout, frames.index, progress, result);
    const std::int64_t count = core::analyseFrames(input, frames.index, progress, sink);
    frames.record = &input;
    frames.walkedWhole = true;
    if (analysedCount != nullptr) {
        *analysedCount = count;
    }
    sink.finish();

    std::vector<OutputFile> written;
    auto& sections = sink.sections();
    for (std::size_t k = 1; k <= layout.outputs.size(); ++k) {
        if (k > sections.size()) {
            // The section count came from the scan's estimate; the analysis found fewer frames.
            result.skipped.push_back({layout.outputs[k - 1], std::string(kEmptySection)});
            continue;
        }
        SectionSink::Section& section = sections[k - 1];
        if (!section.out) {
            continue;  // its name was taken
        }
        if (progress.cancelled()) {
            throw core::Cancelled();
        }
        const OutputSpec out = sink.layoutOf(static_cast<std::int64_t>(k), &frames);
        if (out.saySaving) {
            progress.status(std::string(kSavingStatus));
        }
        endOutput(out, *section.out, section.frameCountPosition, progress);
        written.push_back(std::move(*section.out));
    }
    return written;
}

void runSplitJob(const SplitJob& job, core::Progress& progress, RunResult& result) {
    SectionsSpec layout{&job.input, job.framesPerSection, job.outputs, newTag(job.tag)};
    FramePositions frames;
    std::vector<OutputFile> sections =
        writeSections(layout, frames, progress, result, &result.frameCount);
    commitAll(sections, result);
}

}  // namespace tarvolin::edit
