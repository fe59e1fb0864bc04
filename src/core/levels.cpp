#include "core/levels.h"

#include <algorithm>
#include <cmath>

#include "core/byte_reader.h"
#include "core/frame_analysis.h"

namespace tarvolin::core {

void LevelSteps::add(double seconds, double power) {
    // Rounding may leave a step a hair short of full: that much is no step of its own.
    constexpr double kHair = 1e-9;
    while (seconds > kHair) {
        if (energy_.empty() || inStep_ >= step_ - kHair) {
            energy_.push_back(0.0);
            inStep_ = 0;
        }
        const double take = std::min(seconds, step_ - inStep_);
        energy_.back() += power * take;
        inStep_ += take;
        time_ += take;
        seconds -= take;
    }
}

Levels LevelSteps::levels() const {
    Levels out{.stepSeconds = step_, .durationSeconds = time_, .dB = {}};
    out.dB.reserve(energy_.size());
    for (std::size_t i = 0; i < energy_.size(); ++i) {
        const double length = i + 1 < energy_.size() ? step_ : inStep_;
        const double power = length > 0 ? energy_[i] / length : 0;
        out.dB.push_back(static_cast<float>(power > 0 ? std::max(kSilenceDb, 10 * std::log10(power))
                                                      : kSilenceDb));
    }
    return out;
}

double roughPower(const SideInfo& info) {
    // A decoded value v comes out as v^(4/3) times the quantiser step, 2^((global_gain - 210)/4),
    // before the scale factors take it down: the largest value the granule's Huffman tables can
    // code, at its step, bounds its peak. The offset brings that bound near the RMS a decoder
    // measures (fitted on tones, noise and music from lame at 22 to 48 kHz).
    constexpr double kDbPerGainStep = 1.505;
    constexpr int kUnityGain = 210;
    constexpr double kDbPerLog10Value = 20.0 * 4 / 3;
    constexpr double kOffsetDb = -6.5;
    double power = 0;
    const int parts = info.granules * info.channels;
    for (int i = 0; i < parts; ++i) {
        const GranuleChannel& g = info.parts[static_cast<std::size_t>(i)];
        const int largest =
            std::max({largestValue(g.tableSelect[0]), largestValue(g.tableSelect[1]),
                      largestValue(g.tableSelect[2])});
        if (g.part23Length == 0 || g.bigValues == 0 || largest == 0) {
            continue;  // nothing but zeros and ones in the count1 region: near silence
        }
        const double dB = kDbPerGainStep * (g.globalGain - kUnityGain) +
                          kDbPerLog10Value * std::log10(largest) + kOffsetDb;
        power += std::pow(10.0, std::min(0.0, dB) / 10);  // never above full scale
    }
    return parts > 0 ? power / parts : 0;
}

Levels roughLevels(const Mp3FileRecord& record, double stepSeconds, Progress& progress,
                   const std::function<void(const Levels&)>& partial) {
    LevelSteps steps(stepSeconds);
    ByteReader reader(record.path);
    constexpr std::size_t kLongestSideInfo = 4 + 2 + 32;
    const std::int64_t last = record.audioEnd - 3;
    std::int64_t pos = record.audioStart;
    for (std::int64_t k = 0;; ++k) {
        pos = findFrame(reader, pos, last, &progress);
        if (pos > last) {
            break;
        }
        const std::uint8_t* bytes = reader.bytesAt(pos, kLongestSideInfo);
        const FrameHeader h = decodeHeader(bytes);
        const auto info = readSideInfo(bytes, kLongestSideInfo);
        const double seconds = static_cast<double>(samplesPerFrame(h.versionIndex, h.layerIndex)) /
                               sampleRateHz(h.versionIndex, h.sampleRateIndex);
        steps.add(seconds, info ? roughPower(*info) : 0.0);
        pos += std::max(frameLength(h), 1);
        if ((k & 0xFFF) == 0) {
            progress.fraction(pos - record.audioStart, record.audioEnd - record.audioStart + 1);
            if (progress.cancelled()) {
                throw Cancelled();
            }
        }
        if (partial && (k & 0x3FFF) == 0x3FFF) {
            partial(steps.levels());
        }
    }
    return steps.levels();
}

}  // namespace tarvolin::core
