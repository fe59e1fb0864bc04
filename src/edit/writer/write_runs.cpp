// Around the writer: the inputs of a run, writing again when a walk shows the plan was made for
// the wrong kind of file, and naming the outputs together.
#include <array>
#include <system_error>

#include "core/frame_header.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

std::optional<TagBytes> newTag(const std::optional<core::Id3v1Fields>& fields) {
    if (!fields || fields->empty()) {
        return std::nullopt;
    }
    return core::buildId3v1Tag(*fields);
}

namespace {

// Whether the walk's first and last frames still start with a frame header: a rewrite that kept
// the size and the time (or on a file system that keeps no time) still shows there.
bool framesStillThere(const InputFile& file, const FramePositions& frames) {
    if (frames.count() == 0) {
        return true;
    }
    for (const std::optional<std::int64_t> pos :
         {frames.index.held(1), frames.index.held(frames.count())}) {
        std::array<std::uint8_t, 4> header{};
        if (pos && *pos + 3 <= file.size()) {
            file.readAt(*pos, header.data(), header.size());
            if (!core::isValidHeader(header.data())) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void checkInputsUnchanged(const std::vector<RunInput>& inputs) {
    for (const RunInput& input : inputs) {
        const InputFile file(recordOf(input));  // refuses another size or time
        if (input.frames && !framesStillThere(file, *input.frames)) {
            core::throwIoError("read", file.path(), "the file has changed since it was opened");
        }
    }
}

void commitAll(const std::vector<RunInput>& inputs, std::vector<OutputFile>& outputs,
               const WriteOptions& options, core::Progress& progress, RunResult& result) {
    if (progress.cancelled()) {
        throw core::Cancelled();
    }
    if (!outputs.empty()) {
        // An input rewritten while its outputs were written leaves them made of two files.
        checkInputsUnchanged(inputs);
    }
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

const core::Mp3FileRecord& recordOf(const RunInput& input) {
    return input.frames ? input.frames->record : input.record;
}

std::vector<RunInput> runInputs(const std::vector<core::Mp3FileRecord>& records,
                                const Analysis& known) {
    std::vector<RunInput> inputs;
    for (const core::Mp3FileRecord& record : records) {
        const bool same = known && known->walkedWhole && known->record.path == record.path &&
                          known->record.fileSize == record.fileSize &&
                          known->record.modifiedNs == record.modifiedNs;
        inputs.push_back({record, same ? known : nullptr});
    }
    return inputs;
}

std::vector<OutputFile> writeRuns(std::vector<RunInput>& inputs, const LayoutsOf& layoutsOf,
                                  const WriteOptions& options, core::Progress& progress,
                                  RunResult& result) {
    std::vector<bool> vbr;
    for (const RunInput& input : inputs) {
        vbr.push_back(recordOf(input).isVbr());
    }
    const std::size_t skippedBefore = result.skipped.size();
    std::vector<OutputLayout> layouts = layoutsOf(inputs);
    std::vector<OutputFile> written = writeOutputs(inputs, layouts, options, progress, result);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (recordOf(inputs[i]).isVbr() != vbr[i]) {
            written.clear();
            result.skipped.resize(skippedBefore);
            layouts = layoutsOf(inputs);
            return writeOutputs(inputs, layouts, options, progress, result);
        }
    }
    return written;
}

}  // namespace tarvolin::edit
