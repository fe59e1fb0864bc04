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
                             const std::filesystem::path& outPath) {
    const InputFile input(record);
    OutputFile out(outPath);
    core::NoProgress quiet;
    CopyMeter meter;
    if (hasLeadingData(record)) {
        CopyRange(input, record.leadingDataStart,
                  record.leadingDataEnd - record.leadingDataStart + 1, out, quiet, meter);
    }
    if (hasTrailingData(record)) {
        CopyRange(input, record.lastAudioByte + 1, record.trailingDataEnd - record.lastAudioByte,
                  out, quiet, meter);
    }
    out.commit();
    return out.size();
}

}  // namespace tarvolin::edit
