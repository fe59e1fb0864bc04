/*
 * Copies an MP3 file's non-audio bytes, the stretch before the audio and the stretch after it,
 * into a new file. The record's inclusive byte positions decide both stretches, and one meter
 * spans both copies so progress runs once from 0 to the total.
 */
#include "edit/non_mpeg_data.h"

#include "core/progress.h"
#include "edit/writer/copy_range.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

bool hasLeadingData(const core::Mp3FileRecord& record) {
    return record.leadingDataEnd >= record.leadingDataStart;
}

bool hasTrailingData(const core::Mp3FileRecord& record) {
    return record.trailingDataEnd > record.lastAudioByte;
}

std::int64_t dumpNonMpegData(const core::Mp3FileRecord& record,
                             const std::filesystem::path& outPath, core::Progress& progress) {
    const InputFile input(record);
    OutputFile out(outPath);
    const std::int64_t leading =
        hasLeadingData(record) ? record.leadingDataEnd - record.leadingDataStart + 1 : 0;
    const std::int64_t trailing =
        hasTrailingData(record) ? record.trailingDataEnd - record.lastAudioByte : 0;
    CopyMeter meter{.total = leading + trailing};
    CopyRange(input, record.leadingDataStart, leading, out, progress, meter);
    CopyRange(input, record.lastAudioByte + 1, trailing, out, progress, meter);
    if (progress.cancelled()) {
        throw core::Cancelled();  // asked for during the last chunk
    }
    // The output gets its name only after the cancel check. A cancel therefore never leaves a
    // half-written file under outPath.
    out.commit();
    return out.size();
}

std::int64_t dumpNonMpegData(const core::Mp3FileRecord& record,
                             const std::filesystem::path& outPath) {
    core::NoProgress quiet;
    return dumpNonMpegData(record, outPath, quiet);
}

}  // namespace tarvolin::edit
