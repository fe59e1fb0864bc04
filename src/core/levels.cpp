#include "core/levels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/byte_reader.h"
#include "core/frame_analysis.h"

namespace tarvolin::core {

namespace {
// Rounding may leave a step a hair short of full: that much is no step of its own.
constexpr double kHair = 1e-9;
}  // namespace

void LevelSteps::add(double seconds, double power) {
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

double LevelSteps::toStepEnd() const {
    return energy_.empty() || inStep_ >= step_ - kHair ? step_ : step_ - inStep_;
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

namespace {

// A decoded value v comes out as v^(4/3) times the quantiser step, 2^((global_gain - 210)/4),
// before the scale factors take it down: the largest value the granule's Huffman tables can
// code, at its step, bounds its peak. The offset brings that bound near the RMS a decoder
// measures (fitted on tones, noise and music from lame at 22 to 48 kHz). As powers, the two
// factors come from tables: this runs for every granule of every channel.
constexpr double kDbPerGainStep = 1.505;
constexpr int kUnityGain = 210;
constexpr double kDbPerLog10Value = 20.0 * 4 / 3;
constexpr double kOffsetDb = -6.5;

double powerOfDb(double dB) {
    return std::pow(10.0, dB / 10);
}

double gainPower(int globalGain) {
    static const auto table = [] {
        std::array<double, 256> t{};
        for (std::size_t g = 0; g < t.size(); ++g) {
            t[g] = powerOfDb(kDbPerGainStep * (static_cast<int>(g) - kUnityGain) + kOffsetDb);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(std::clamp(globalGain, 0, 255))];
}

// 0 for a table that codes nothing above 0 (or none at all).
double valuePower(int tableSelect) {
    static const auto table = [] {
        std::array<double, 32> t{};
        for (std::size_t s = 0; s < t.size(); ++s) {
            const int largest = largestValue(static_cast<int>(s));
            t[s] = largest > 0 ? powerOfDb(kDbPerLog10Value * std::log10(largest)) : 0;
        }
        return t;
    }();
    return tableSelect >= 0 && tableSelect < 32 ? table[static_cast<std::size_t>(tableSelect)] : 0;
}

}  // namespace

double roughPower(const SideInfo& info) {
    double power = 0;
    const int parts = info.granules * info.channels;
    for (int i = 0; i < parts; ++i) {
        const GranuleChannel& g = info.parts[static_cast<std::size_t>(i)];
        const double largest = std::max({valuePower(g.tableSelect[0]), valuePower(g.tableSelect[1]),
                                         valuePower(g.tableSelect[2])});
        if (g.part23Length == 0 || g.bigValues == 0 || largest == 0) {
            continue;  // nothing but zeros and ones in the count1 region: near silence
        }
        power += std::min(1.0, gainPower(g.globalGain) * largest);  // never above full scale
    }
    return parts > 0 ? power / parts : 0;
}

namespace {

// Frames' levels, laid out where a decoder's output holds them. A granule's transform block
// covers it and the next granule (the blocks overlap by half), so what its side information says
// is heard half a granule (288 samples) after its place in the stream. The levels start that
// late, and the last frame gives up as much, so that they last as long as the frames.
class LaggedSteps {
public:
    explicit LaggedSteps(double stepSeconds) : steps_(stepSeconds) {}
    void add(double seconds, double power, int rateHz) {
        if (!started_) {
            started_ = true;
            lag_ = kLagSamples / rateHz;
            steps_.add(lag_, 0.0);
        }
        steps_.add(held_.seconds, held_.power);
        held_ = {seconds, power};
    }
    // The levels up to the frame before the last one added.
    Levels sofar() const { return steps_.levels(); }
    Levels levels() {
        steps_.add(held_.seconds - lag_, held_.power);
        held_ = {};
        return steps_.levels();
    }

private:
    static constexpr double kLagSamples = 576 / 2;
    struct Piece {
        double seconds = 0;
        double power = 0;
    };
    LevelSteps steps_;
    bool started_ = false;
    double lag_ = 0;
    Piece held_;
};

}  // namespace

Levels roughLevels(const Mp3FileRecord& record, double stepSeconds, Progress& progress,
                   const std::function<void(const Levels&)>& partial) {
    LaggedSteps steps(stepSeconds);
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
        const int rate = sampleRateHz(h.versionIndex, h.sampleRateIndex);
        steps.add(static_cast<double>(samplesPerFrame(h.versionIndex, h.layerIndex)) / rate,
                  info ? roughPower(*info) : 0.0, rate);
        pos += std::max(frameLength(h), 1);
        if ((k & 0xFFF) == 0) {
            progress.fraction(pos - record.audioStart, record.audioEnd - record.audioStart + 1);
            if (progress.cancelled()) {
                throw Cancelled();
            }
        }
        if (partial && (k & 0x3FFF) == 0x3FFF) {
            partial(steps.sofar());
        }
    }
    return steps.levels();
}

}  // namespace tarvolin::core
