#include "edit/frame_range_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "core/xing.h"
#include "edit/copy_range.h"

namespace tarvolin::edit {

std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields) {
    if (!fields || fields->empty()) {
        return std::nullopt;
    }
    return core::buildId3v1Tag(*fields);
}

std::int64_t OutputLayout::frames() const {
    std::int64_t n = 0;
    for (const FrameRange& r : ranges) {
        n += r.frames();
    }
    return n;
}

namespace {

// A range's bytes in its input, and where its frames land in the output.
struct Span {
    const FrameRange* range = nullptr;
    std::int64_t start = 0;  // input position of its first byte
    std::int64_t length = 0;
    std::int64_t framesBefore = 0;  // frames of the output in front of this range
    std::int64_t shift = 0;         // output position minus input position of its bytes
};

std::vector<Span> spansOf(const OutputLayout& layout) {
    std::vector<Span> spans;
    std::int64_t before = 0;
    for (const FrameRange& r : layout.ranges) {
        if (r.frames() == 0) {
            continue;
        }
        const std::int64_t start = r.input->rangeStart(r.first);
        spans.push_back({&r, start, r.input->rangeEnd(r.last) - start, before});
        before += r.frames();
    }
    return spans;
}

// The input file of the range being copied, opened again only when the input changes: a split
// copies many ranges of one file, a join one range of many.
class Inputs {
public:
    const InputFile& open(const core::Mp3FileRecord& record) {
        if (!file_ || file_->path() != record.path) {
            file_.reset();
            file_.emplace(record);  // checks that it is still the file the record describes
        }
        return *file_;
    }

private:
    std::optional<InputFile> file_;
};

// Frame count, byte count and table of the Xing frame, from the analysed positions of the
// frames the output holds.
void fillXing(const OutputFile& out, std::int64_t frameCountPosition,
              const std::vector<Span>& spans, std::int64_t frames, core::Progress& progress) {
    const auto frameAt = [&](std::int64_t k) {
        const auto it = std::prev(std::upper_bound(
            spans.begin(), spans.end(), k - 1,
            [](std::int64_t before, const Span& s) { return before < s.framesBefore; }));
        const FrameRange& r = *it->range;
        return (*r.input)[r.first + (k - 1 - it->framesBefore)] + it->shift;
    };
    core::completeXingFrame(out.tempPath(), frameCountPosition, frames, frameAt, progress);
}

OutputFile writeOne(const OutputLayout& layout, std::vector<Span>& spans,
                    const WriteOptions& options, Inputs& inputs, CopyMeter& meter,
                    core::Progress& progress) {
    OutputFile out(layout.target);
    out.write(layout.front.data(), layout.front.size());
    std::int64_t frameCountPosition = 0;
    if (layout.xingFrom != nullptr) {
        const core::XingFrame xing = core::buildXingFrame(*layout.xingFrom);
        if (!xing.bytes.empty()) {
            frameCountPosition = out.size() + xing.frameCountPosition;
            out.write(xing.bytes.data(), xing.bytes.size());
        }
    }
    for (Span& span : spans) {
        if (options.saySaving) {
            progress.status(std::string(kSavingStatus));
        }
        span.shift = out.size() + 1 - span.start;
        CopyRange(inputs.open(span.range->input->record), span.start, span.length, out, progress,
                  meter);
    }
    if (frameCountPosition > 0) {
        fillXing(out, frameCountPosition, spans, layout.frames(), progress);
    }
    if (layout.tag) {
        out.write(layout.tag->data(), layout.tag->size());
    }
    out.finish();  // whole now: its descriptor is not kept while the others are written
    return out;
}

}  // namespace

std::vector<OutputFile> writeOutputs(const std::vector<OutputLayout>& layouts,
                                     const WriteOptions& options, core::Progress& progress,
                                     RunResult& result) {
    std::vector<std::vector<Span>> spans;
    CopyMeter meter;
    for (const OutputLayout& layout : layouts) {
        spans.push_back(spansOf(layout));
        for (const Span& s : spans.back()) {
            meter.total += s.length;
        }
    }
    Inputs inputs;
    std::vector<OutputFile> written;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const OutputLayout& layout = layouts[i];
        if (spans[i].empty()) {
            result.skipped.push_back({layout.target, std::string(kEmptySection)});
        } else if (options.skipExisting && pathExists(layout.target)) {
            result.skipped.push_back({layout.target, std::string(kNameTaken)});
        } else {
            written.push_back(writeOne(layout, spans[i], options, inputs, meter, progress));
        }
    }
    return written;
}

void commitAll(std::vector<OutputFile>& outputs, const WriteOptions& options, RunResult& result) {
    std::vector<std::filesystem::path> named;
    try {
        for (OutputFile& out : outputs) {
            try {
                out.commit();
                named.push_back(out.target());
            } catch (const OutputExists&) {
                if (!options.skipExisting) {
                    throw;
                }
                result.skipped.push_back({out.target(), std::string(kNameTaken)});
            }
        }
    } catch (...) {
        for (const auto& path : named) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        throw;
    }
    result.written.insert(result.written.end(), named.begin(), named.end());
}

void writeAll(const std::vector<OutputLayout>& layouts, const WriteOptions& options,
              core::Progress& progress, RunResult& result) {
    std::vector<OutputFile> outputs = writeOutputs(layouts, options, progress, result);
    commitAll(outputs, options, result);
}

}  // namespace tarvolin::edit
