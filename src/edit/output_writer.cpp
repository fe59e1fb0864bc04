#include "edit/output_writer.h"

#include <algorithm>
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

OutputFile writeOutput(const OutputSpec& spec, core::Progress& progress) {
    OutputFile out(spec.target);
    std::int64_t frameCountPosition = 0;
    if (spec.xingFrom != nullptr) {
        const core::XingFrame xing = core::buildXingFrame(*spec.xingFrom);
        out.write(xing.bytes.data(), xing.bytes.size());
        frameCountPosition = xing.frameCountPosition;
    }
    CopyMeter meter;
    for (const Piece& piece : spec.pieces) {
        meter.total += std::max<std::int64_t>(piece.length, 0);
    }
    for (const Piece& piece : spec.pieces) {
        if (spec.saySaving) {
            progress.status(std::string(kSavingStatus));
        }
        const InputFile input(*piece.record);
        CopyRange(input, piece.start, piece.length, out, progress, meter);
    }
    if (frameCountPosition > 0) {
        // The completion reads and patches the file through its own handle; everything written
        // so far went straight to the system, so it sees all of it.
        core::completeXingFrame(out.tempPath(), frameCountPosition, progress);
    }
    if (spec.tag) {
        out.write(spec.tag->data(), spec.tag->size());
    }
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

FramePositions analyse(const core::Mp3FileRecord& record, core::Progress& progress) {
    // The walk follows the record's positions: a file changed since its scan would give frames
    // of some other file, and a refusal ("Trim Is Too Big") instead of the real reason.
    { const InputFile unchanged(record); }
    FramePositions positions;
    const std::int64_t count = core::analyseFrames(record, positions.index, progress);
    positions.frames = count - 1;
    positions.index.resize(static_cast<std::size_t>(count));
    positions.index.push_back(record.audioEnd + 1);
    return positions;
}

std::optional<std::int64_t> frameStart(const core::Mp3FileRecord& record, std::int64_t k,
                                       core::Progress& progress) {
    core::FrameIndex index;
    const std::int64_t count = core::analyseFrames(record, index, progress, k);
    if (count > k) {
        return index[static_cast<std::size_t>(k)];
    }
    if (count == k) {
        return record.audioEnd + 1;  // the audio holds k - 1 frames: the end of the last one
    }
    return std::nullopt;
}

std::int64_t audioLength(const core::Mp3FileRecord& record) {
    return std::max<std::int64_t>(record.audioEnd - record.audioStart + 1, 0);
}

}  // namespace tarvolin::edit
