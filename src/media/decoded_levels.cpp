#include "media/decoded_levels.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/errors.h"

namespace tarvolin::media {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle openDecoder(const std::filesystem::path& path, std::string& note) {
    static const int initialised = mpg123_init();  // needed once by older versions of the library
    static_cast<void>(initialised);
    int error = MPG123_OK;
    Handle h(mpg123_new(nullptr, &error));
    if (!h) {
        note = mpg123_plain_strerror(error);
        return nullptr;
    }
    // Samples as floats, no messages on stderr, and every frame's samples kept: the encoder's
    // delay is not cut, so that times match the frames a cut counts.
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
    mpg123_param(h.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) {
        note = mpg123_strerror(h.get());
        return nullptr;
    }
    return h;
}

double meanSquare(const float* samples, std::size_t n) {
    // Eight running sums, which the compiler keeps in vector registers: one chain of additions
    // would wait on itself at every sample. A frame's few thousand squares lose nothing that
    // shows in a level in single precision.
    constexpr std::size_t kLanes = 8;
    std::array<float, kLanes> lanes{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            lanes[k] += samples[i + k] * samples[i + k];
        }
    }
    double sum = 0;
    for (; i < n; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    for (const float lane : lanes) {
        sum += lane;
    }
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

// Adds a frame's samples step by step: each step gets the power of its own samples, not the
// frame's average (one frame can hold the end of a loud part and the start of a silence). The
// sample that straddles a step's end, LevelSteps shares out by time.
void addSamples(core::LevelSteps& steps, const float* samples, std::size_t count, int channels,
                long rate) {
    const auto perSample = static_cast<std::size_t>(channels);
    const auto hz = static_cast<double>(rate);
    constexpr double kRounding = 1e-6;
    for (std::size_t done = 0; done < count;) {
        const auto room = static_cast<std::size_t>(std::ceil(steps.toStepEnd() * hz - kRounding));
        const std::size_t n = std::min(count - done, std::max<std::size_t>(room, 1));
        steps.add(static_cast<double>(n) / hz,
                  meanSquare(samples + done * perSample, n * perSample));
        done += n;
    }
}

}  // namespace

DecodedLevels decodedLevels(const std::filesystem::path& path, double stepSeconds,
                            core::Progress& progress,
                            const std::function<void(const core::Levels&)>& partial) {
    DecodedLevels out;
    core::LevelSteps steps(stepSeconds);
    Handle h = openDecoder(path, out.note);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    constexpr double kPartialEverySeconds = 30;
    double nextPartial = kPartialEverySeconds;
    const off_t total = mpg123_length(h.get());
    for (long frames = 0; h; ++frames) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int rc = mpg123_decode_frame(h.get(), &number, &audio, &bytes);
        if (rc == MPG123_NEW_FORMAT) {
            mpg123_getformat(h.get(), &rate, &channels, &encoding);
            continue;
        }
        if (rc == MPG123_DONE) {
            break;
        }
        if (rc != MPG123_OK) {
            out.note = mpg123_strerror(h.get());
            break;
        }
        if (rate <= 0 || channels <= 0 || encoding != MPG123_ENC_FLOAT_32) {
            continue;
        }
        addSamples(steps, reinterpret_cast<const float*>(audio),
                   bytes / sizeof(float) / static_cast<std::size_t>(channels), channels, rate);
        if ((frames & 0xFF) == 0) {
            if (progress.cancelled()) {
                throw core::Cancelled();
            }
            if (total > 0) {
                progress.fraction(mpg123_tell(h.get()), total);
            }
        }
        if (partial && steps.seconds() >= nextPartial) {
            partial(steps.levels());
            nextPartial += kPartialEverySeconds;
        }
    }
    out.levels = steps.levels();
    return out;
}

}  // namespace tarvolin::media
