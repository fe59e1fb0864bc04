#include "edit/output_writer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/xing.h"
#include "edit/copy_range.h"

namespace tarvolin::edit {

std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields) {
    if (!fields || fields->empty()) {
        return std::nullopt;
    }
    return core::buildId3v1Tag(*fields);
}

namespace {

// The completion's scan of the output would meet exactly the analysed frames that a single
// piece copied when the piece starts at its first frame (the walks then step alike) and the
// header of its last frame lies whole inside the piece (the scan looks at no header that runs
// past the end of the file, where the analysis may have read on into bytes not copied). Then
// the fields come from the analysis and the output is not read again.
bool completeFromCopiedFrames(const OutputSpec& layout, const OutputFile& out,
                              std::int64_t frameCountPosition, core::Progress& progress) {
    const CopiedFrames& c = layout.copied;
    if (c.frames == nullptr || layout.pieces.size() != 1 || c.first < 1 || c.last < c.first ||
        c.last > c.frames->count()) {
        return false;
    }
    const Piece& piece = layout.pieces.front();
    const FramePositions& frames = *c.frames;
    if (frames[c.first] != piece.start || frames[c.last] + 4 > piece.start + piece.length) {
        return false;
    }
    // Output position of input position p: the piece follows the Xing frame.
    const std::int64_t shift = out.size() - piece.length + 1 - piece.start;
    core::completeXingFrame(
        out.tempPath(), frameCountPosition, c.last - c.first + 1,
        [&](std::int64_t k) { return frames[c.first + k - 1] + shift; }, progress);
    return true;
}

}  // namespace

std::int64_t beginOutput(const OutputSpec& layout, OutputFile& out) {
    if (layout.xingFrom == nullptr) {
        return 0;
    }
    const core::XingFrame xing = core::buildXingFrame(*layout.xingFrom);
    out.write(xing.bytes.data(), xing.bytes.size());
    return xing.frameCountPosition;
}

void endOutput(const OutputSpec& layout, OutputFile& out, std::int64_t frameCountPosition,
               core::Progress& progress) {
    if (frameCountPosition > 0) {
        // The completion reads and patches the file through its own handle; everything written
        // so far went straight to the system, so it sees all of it.
        if (!completeFromCopiedFrames(layout, out, frameCountPosition, progress)) {
            core::completeXingFrame(out.tempPath(), frameCountPosition, progress);
        }
    }
    if (layout.tag) {
        out.write(layout.tag->data(), layout.tag->size());
    }
}

OutputFile writeOutput(const OutputSpec& layout, core::Progress& progress) {
    OutputFile out(layout.target);
    const std::int64_t frameCountPosition = beginOutput(layout, out);
    CopyMeter meter;
    for (const Piece& piece : layout.pieces) {
        meter.total += std::max<std::int64_t>(piece.length, 0);
    }
    for (const Piece& piece : layout.pieces) {
        if (layout.saySaving) {
            progress.status(std::string(kSavingStatus));
        }
        const InputFile input(*piece.record);
        CopyRange(input, piece.start, piece.length, out, progress, meter);
    }
    endOutput(layout, out, frameCountPosition, progress);
    return out;
}

void commitAll(std::vector<OutputFile>& outputs, RunResult& result) {
    std::vector<std::filesystem::path> named;
    try {
        for (OutputFile& out : outputs) {
            out.commit();
            named.push_back(out.target());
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

std::int64_t FramePositions::operator[](std::int64_t k) const {
    if (walkedWhole && k == count() + 1) {
        return record->audioEnd + 1;
    }
    if (const auto pos = index.held(k)) {
        return *pos;
    }
    if (!reader_) {
        // Look-ups step a few frames on from a kept position: a small window reads little.
        reader_ = std::make_shared<core::ByteReader>(record->path, 16 << 10);
    }
    return index.at(k, *reader_);
}

FramePositions analyse(const core::Mp3FileRecord& record, core::Progress& progress) {
    // The walk follows the record's positions: a file changed since its scan would give frames
    // of some other file, and a refusal ("Trim Is Too Big") instead of the real reason.
    { const InputFile unchanged(record); }
    FramePositions positions{&record};
    core::analyseFrames(record, positions.index, progress);
    positions.walkedWhole = true;
    return positions;
}

namespace {

// Writes the input's bytes from `next` to the end of its audio to out as the walk reads them;
// stretches the walk jumped over (the rest of a frame that ran past a window) come from the file.
class CopyingSink final : public core::FrameSink {
public:
    // Opening the input checks that it is still the file its record describes.
    CopyingSink(const core::Mp3FileRecord& input, std::int64_t from, OutputFile& out,
                core::Progress& progress)
        : file_(input), next_(from), last_(input.audioEnd), out_(out), progress_(progress) {}

    void take(std::int64_t pos, const std::uint8_t* bytes, std::size_t n) override {
        if (progress_.cancelled()) {
            throw core::Cancelled();
        }
        const std::int64_t end = std::min(pos + static_cast<std::int64_t>(n), last_ + 1);
        if (end <= next_) {
            return;
        }
        copyFromFile(pos);
        const std::int64_t begin = std::max(pos, next_);
        out_.write(bytes + (begin - pos), static_cast<std::size_t>(end - begin));
        next_ = end;
    }

    void frame(std::int64_t, std::int64_t) override {}

    // Whatever of the audio the walk did not read.
    void finish() { copyFromFile(last_ + 1); }

private:
    void copyFromFile(std::int64_t upTo) {
        if (upTo <= next_) {
            return;
        }
        core::NoProgress quiet;
        CopyMeter meter;
        CopyRange(file_, next_, upTo - next_, out_, quiet, meter);
        next_ = upTo;
    }

    const InputFile file_;
    std::int64_t next_;
    std::int64_t last_;
    OutputFile& out_;
    core::Progress& progress_;
};

}  // namespace

FramePositions analyseCopying(const core::Mp3FileRecord& record, std::int64_t from, OutputFile& out,
                              core::Progress& progress) {
    CopyingSink sink(record, from, out, progress);
    FramePositions positions{&record};
    core::analyseFrames(record, positions.index, progress, sink);
    positions.walkedWhole = true;
    sink.finish();
    return positions;
}

FramePositions analyseFirst(const core::Mp3FileRecord& record, std::int64_t count,
                            core::Progress& progress) {
    { const InputFile unchanged(record); }  // as analyse does
    FramePositions positions{&record};
    core::analyseFrames(record, positions.index, progress, count);
    positions.walkedWhole = positions.count() < count;
    return positions;
}

std::int64_t audioLength(const core::Mp3FileRecord& record) {
    return std::max<std::int64_t>(record.audioEnd - record.audioStart + 1, 0);
}

}  // namespace tarvolin::edit
