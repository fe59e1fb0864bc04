#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/frame_analysis.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/prompter.h"

// "Auto Fit To Floppy Disk (1.44Mb)": sections about the size of a floppy disk.
namespace tarvolin::edit {

inline constexpr std::int64_t kFloppyBytes = 1'440'000;

// What a click of the check box leads to, before any analysis.
struct AutoSplitClick {
    bool checked = false;       // the box's state afterwards
    bool fieldsEnabled = true;  // the three length fields of the Split panel
    bool analyse = false;       // run runAutoSplit and show its values
};
AutoSplitClick autoSplitClicked(const core::Mp3FileRecord& open, bool nowChecked,
                                Prompter& prompter);

// The texts for SplitTextFrames, SplitTextSec and SplitTextTotal.
struct AutoSplitValues {
    std::int64_t frames = 0;  // k: the first frame that starts beyond kFloppyBytes
    std::string framesText;
    std::string secText;
    std::string totalText;
};
// Sections of k frames in a file of count (frames + 1): floor(count / k + 1), the total auto split
// shows.
std::int64_t autoSplitTotal(std::int64_t count, std::int64_t k);

// From the analysis of the open file: count = frames + 1, frameAt(k) the position of frame k
// (1..frames, rising with k). Nothing when no frame starts beyond kFloppyBytes (the fields then
// keep their texts).
std::optional<AutoSplitValues> autoSplitValues(
    std::int64_t count, const std::function<std::int64_t(std::int64_t)>& frameAt);

struct AutoSplitResult {
    bool ok = false;  // false: cancelled or failed (error names the file; empty when cancelled)
    std::string error;
    std::optional<std::int64_t> frameCount;  // for the open record
    std::optional<AutoSplitValues> values;
};
// The analysis and the values; ends with the status "Ready". Safe on a worker thread.
AutoSplitResult runAutoSplit(core::Mp3FileRecord open, core::Progress& progress);

}  // namespace tarvolin::edit
