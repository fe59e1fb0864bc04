/*
 * Handles the auto-split option: it decides how a click on its check box resolves for the open
 * file, and it finds, from a full frame analysis, the first frame index whose position passes
 * kFloppyBytes along with the texts derived from it.
 */
#include "edit/auto_split.h"

#include <cmath>

#include "edit/lengths.h"
#include "edit/messages.h"
#include "edit/output_writer.h"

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

std::optional<AutoSplitValues> autoSplitValues(const core::FrameIndex& frameIndex,
                                               std::int64_t count) {
    // Bounded by both the analysed count and the index size, so a short index is never read past
    // its end.
    const std::int64_t frames =
        std::min<std::int64_t>(count - 1, static_cast<std::int64_t>(frameIndex.size()) - 1);
    for (std::int64_t k = 1; k <= frames; ++k) {
        if (frameIndex[static_cast<std::size_t>(k)] > kFloppyBytes) {
            const auto total = static_cast<std::int64_t>(
                std::floor(static_cast<double>(count) / static_cast<double>(k) + 1.0));
            return AutoSplitValues{k, digitsText(k), digitsText(framesToMs(k)), digitsText(total)};
        }
    }
    return std::nullopt;
}

AutoSplitResult runAutoSplit(core::Mp3FileRecord open, core::Progress& progress) {
    AutoSplitResult result;
    try {
        core::FrameIndex index;
        const std::int64_t count = core::analyseFrames(open, index, progress);
        result.frameCount = count;
        result.values = autoSplitValues(index, count);
        result.ok = true;
    } catch (const core::Cancelled&) {
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    progress.status(std::string(kReadyStatus));
    return result;
}

}  // namespace tarvolin::edit
