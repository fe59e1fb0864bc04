/*
 * Handles a click of the auto-fit check box and, once the file is analysed, finds the section
 * length that fits a floppy disk. autoSplitClicked reads only the open record and may show a
 * message. When it asks for analysis, runAutoSplit analyses the file and passes the frame
 * positions to autoSplitValues, which finds the first frame past kFloppyBytes.
 */
#include "edit/tools/auto_split.h"

#include <cmath>

#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {

AutoSplitClick autoSplitClicked(const core::Mp3FileRecord& open, bool nowChecked,
                                Prompter& prompter) {
    if (!open.isOpen()) {
        if (nowChecked) {
            prompter.show(messages::pleaseOpenAnMp3);
        }
        return {nowChecked, true, false};
    }
    if (open.fileSize < kFloppyBytes) {
        prompter.show(messages::willAlreadyFit);
        return {false, true, false};
    }
    if (!nowChecked) {
        return {false, true, false};
    }
    return {true, false, true};
}

std::optional<AutoSplitValues> autoSplitValues(
    std::int64_t count, const std::function<std::int64_t(std::int64_t)>& frameAt) {
    // Positions rise with k, so the first frame beyond the disk is found by halving.
    std::int64_t low = 1;
    std::int64_t high = count;  // frame `count` stands for "none"
    // Only frames 1..count-1 are probed, since mid stays below high. Example: count 5 with
    // positions 400000, 900000, 1500000, 2000000: mid 3 is past (high 3), mid 2 is not (low 3), so
    // k is 3.
    while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (frameAt(mid) > kFloppyBytes) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    const std::int64_t k = low;
    if (k >= count) {
        return std::nullopt;
    }
    return AutoSplitValues{k, digitsText(k), digitsText(framesToMs(k)),
                           digitsText(autoSplitTotal(count, k))};
}

std::int64_t autoSplitTotal(std::int64_t count, std::int64_t k) {
    // Example: count 5, k 3 gives floor(2.67) = 2.
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(count) / static_cast<double>(k) + 1.0));
}

AutoSplitResult runAutoSplit(core::Mp3FileRecord open, core::Progress& progress) {
    AutoSplitResult result;
    try {
        const FramePositions frames = analyse(open, progress);
        const std::int64_t count = frames.count() + 1;
        result.frameCount = count;
        result.values = autoSplitValues(count, [&](std::int64_t k) { return frames[k]; });
        result.ok = true;
    } catch (const core::Cancelled&) {
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    progress.status(std::string(kReadyStatus));
    return result;
}

}  // namespace tarvolin::edit
