#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/mp3_file.h"
#include "core/progress.h"
#include "core/side_info.h"

// Loudness over time: one value per step, in dB of full scale (a full-scale square wave is 0 dB,
// a full-scale sine about -3 dB).
namespace tarvolin::core {

inline constexpr double kSilenceDb = -90.0;  // the floor: digital silence and anything below

struct Levels {
    double stepSeconds = 0.1;
    double durationSeconds = 0;
    std::vector<float> dB;  // one per step; the last step may be shorter
};

// Sums signal power (mean square, full scale 1) over steps of time, from pieces of any length.
class LevelSteps {
public:
    explicit LevelSteps(double stepSeconds) : step_(stepSeconds) {}
    // The next seconds of audio, whose mean square was power.
    void add(double seconds, double power);
    // Seconds until the current step is full: a whole step when none is open.
    double toStepEnd() const;
    double seconds() const { return time_; }
    Levels levels() const;

private:
    double step_;
    double time_ = 0;
    double inStep_ = 0;           // seconds of the last step so far
    std::vector<double> energy_;  // power x seconds, per step begun
};

// A granule's level guessed from its side information alone: the quantiser step follows the
// level, a granule without data bits is silent. Rough (a loud sine can read quieter than
// noise), but it costs nothing beyond the walk.
double roughPower(const SideInfo& info);

// The rough levels of a scanned Layer III file, from a walk over its frames; frames of other
// layers count as silence. partial, when given, hears the levels so far every few minutes of
// audio. Throws Cancelled or IoError.
Levels roughLevels(const Mp3FileRecord& record, double stepSeconds, Progress& progress,
                   const std::function<void(const Levels&)>& partial = {});

}  // namespace tarvolin::core
