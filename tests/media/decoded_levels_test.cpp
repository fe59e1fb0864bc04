// Levels of the decoded samples, checked against the samples the mpg123 program writes and
// against ffmpeg's levels of the loudness fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/levels.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "media/decoded_levels.h"
#include "support/mp3_fixture.h"

namespace tarvolin::media {
namespace {

const std::filesystem::path kData = TARVOLIN_TEST_DATA;

// The file decoded by the mpg123 program, every sample of every channel, full scale 1.
std::vector<float> decodedByMpg123(const std::filesystem::path& file, int& channels) {
    const std::string command =
        "mpg123 -q --no-gapless -e f32 -s \"" + file.string() + "\" 2>/dev/null";
    std::vector<float> samples;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        float buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, sizeof(float), 4096, pipe)) > 0;) {
            samples.insert(samples.end(), buffer, buffer + n);
        }
        ::pclose(pipe);
    }
    const std::string probe = "mpg123 -q -t -v \"" + file.string() + "\" 2>&1 | grep -c Stereo";
    channels = 2;
    if (FILE* pipe = ::popen(probe.c_str(), "r")) {
        int stereoLines = 0;
        if (std::fscanf(pipe, "%d", &stereoLines) == 1 && stereoLines == 0) {
            channels = 1;
        }
        ::pclose(pipe);
    }
    return samples;
}

TEST(DecodedLevels, EqualTheRmsOfTheSamplesPerStep) {
    if (std::system("mpg123 --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the mpg123 program is not installed (scripts/setup installs it)";
    }
    for (const char* name : {"lame_cbr128_44k_stereo.mp3", "lame_vbr_v4_48k_stereo.mp3",
                             "lame_cbr64_44k_mono_crc.mp3", "twolame_l2_64k_24k_mpeg2.mp2"}) {
        SCOPED_TRACE(name);
        int channels = 0;
        const std::vector<float> samples = decodedByMpg123(kData / name, channels);
        ASSERT_FALSE(samples.empty());
        core::NoProgress progress;
        const DecodedLevels found = decodedLevels(kData / name, 0.25, progress);
        EXPECT_EQ(found.note, "");
        const core::Levels& levels = found.levels;
        // Both decoders keep every frame's samples: the counts agree, and give the rate.
        const double rate = static_cast<double>(samples.size()) / channels / levels.durationSeconds;
        const auto perStep = static_cast<std::size_t>(std::lround(rate * levels.stepSeconds));
        ASSERT_GT(levels.dB.size(), 4u);
        for (std::size_t step = 0; step + 1 < levels.dB.size(); ++step) {
            double sum = 0;
            const std::size_t first = step * perStep * static_cast<std::size_t>(channels);
            const std::size_t n = perStep * static_cast<std::size_t>(channels);
            for (std::size_t i = first; i < first + n && i < samples.size(); ++i) {
                sum += static_cast<double>(samples[i]) * samples[i];
            }
            const double expected = std::max(-90.0, 10 * std::log10(sum / static_cast<double>(n)));
            // Far down the fade the two builds of the synthesis differ in their last bits.
            EXPECT_NEAR(levels.dB[step], expected, expected > -60 ? 0.2 : 3) << "step " << step;
        }
    }
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0;
    double mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i] / static_cast<double>(n);
        mb += b[i] / static_cast<double>(n);
    }
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The estimate from the side information follows the decoded levels closely enough to see the
// shape of a file and its silences at once: on every Layer III fixture (sweeps and noise fading
// out, 8 to 48 kHz, CBR and VBR, mono and stereo).
TEST(RoughLevels, FollowTheDecodedOnes) {
    for (const char* name :
         {"lame_cbr128_44k_stereo.mp3", "lame_vbr_v2_44k_stereo.mp3", "lame_vbr_v4_48k_stereo.mp3",
          "lame_cbr64_44k_mono_crc.mp3", "lame_cbr64_22k_mpeg2.mp3", "lame_vbr_11k_mpeg25.mp3",
          "lame_cbr16_8k_mpeg25_mono.mp3", "ffmpeg_cbr96_id3v2.mp3"}) {
        SCOPED_TRACE(name);
        core::Mp3FileRecord record;
        ASSERT_TRUE(core::scanMp3File(kData / name, record));
        core::NoProgress progress;
        const core::Levels rough = core::roughLevels(record, 0.1, progress);
        const core::Levels decoded = decodedLevels(kData / name, 0.1, progress).levels;
        EXPECT_NEAR(rough.durationSeconds, decoded.durationSeconds, 0.03);
        EXPECT_GT(correlation(rough.dB, decoded.dB), 0.95);
        double difference = 0;
        for (std::size_t i = 0; i < decoded.dB.size() && i < rough.dB.size(); ++i) {
            difference += (rough.dB[i] - decoded.dB[i]) / static_cast<double>(decoded.dB.size());
        }
        EXPECT_LT(std::abs(difference), 7.0);
    }
}

// A row of levels_reference.tsv: what the signal holds when, and ffmpeg's levels of it.
struct Part {
    std::string kind;  // silence, sound (a steady tone or noise) or fade
    double start = 0;
    double end = 0;
};
struct Reference {
    std::vector<Part> parts;
    std::vector<float> dB;
};

Reference referenceOf(const std::string& file) {
    std::ifstream in(kData / "levels_reference.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(file + '\t', 0) != 0) {
            continue;
        }
        Reference out;
        std::istringstream fields(line.substr(file.size() + 1));
        std::string parts;
        std::getline(fields, parts, '\t');
        for (float v; fields >> v;) {
            out.dB.push_back(v);
        }
        std::istringstream words(parts);
        for (std::string w; words >> w;) {
            const auto colon = w.find(':');
            const auto dash = w.find('-', colon);
            out.parts.push_back({w.substr(0, colon), std::stod(w.substr(colon + 1, dash)),
                                 std::stod(w.substr(dash + 1))});
        }
        return out;
    }
    ADD_FAILURE() << file << " is not in levels_reference.tsv";
    return {};
}

// The kind of the part a step lies wholly inside ("" when it straddles two); a silence of half a
// second or less counts as none.
std::string kindOfStep(const std::vector<Part>& parts, double start, double end) {
    constexpr double kRounding = 1e-6;
    for (const Part& p : parts) {
        if (start >= p.start - kRounding && end <= p.end + kRounding) {
            return p.kind == "silence" && p.end - p.start <= 0.5 ? "" : p.kind;
        }
    }
    return "";
}

// Every step inside a silence of more than half a second is quieter than every step inside a
// steady tone or noise (the quietest at -40 dB); fades, which end near silence, are left out.
void expectSilencesQuietest(const Reference& reference, const core::Levels& levels) {
    std::vector<std::size_t> silent;
    std::vector<std::size_t> sounding;
    for (std::size_t i = 0; i < levels.dB.size(); ++i) {
        const double start = static_cast<double>(i) * levels.stepSeconds;
        const std::string kind = kindOfStep(reference.parts, start, start + levels.stepSeconds);
        if (kind == "silence") {
            silent.push_back(i);
        } else if (kind == "sound") {
            sounding.push_back(i);
        }
    }
    ASSERT_FALSE(silent.empty());
    ASSERT_FALSE(sounding.empty());
    const auto quieter = [&](std::size_t a, std::size_t b) { return levels.dB[a] < levels.dB[b]; };
    const std::size_t loudestSilent = *std::max_element(silent.begin(), silent.end(), quieter);
    const std::size_t quietestSounding =
        *std::min_element(sounding.begin(), sounding.end(), quieter);
    EXPECT_LT(levels.dB[loudestSilent], levels.dB[quietestSounding])
        << "silent step " << loudestSilent << ", sounding step " << quietestSounding;
}

// The loudness fixtures (silences, tones and noise at -40, -20 and -6 dB, fades; lame CBR and
// VBR at 16 kHz) against ffmpeg's decode of them, step by step from the first frame: the
// decoded levels follow it closely, the rough ones loosely, and both find the silences.
TEST(LevelsOfLoudnessFixtures, FollowFfmpegsAndFindTheSilences) {
    struct Case {
        const char* file;
        bool fast;
        double correlation;
    };
    constexpr std::array<Case, 4> kCases = {{
        {"lame_levels_cbr16_16k_mono.mp3", false, 0.98},
        {"lame_levels_cbr16_16k_mono.mp3", true, 0.8},
        {"lame_levels_vbr6_16k_mono.mp3", false, 0.98},
        {"lame_levels_vbr6_16k_mono.mp3", true, 0.8},
    }};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + (c.fast ? " --fast" : ""));
        const Reference reference = referenceOf(c.file);
        core::NoProgress progress;
        core::Levels levels;
        if (c.fast) {
            core::Mp3FileRecord record;
            ASSERT_TRUE(core::scanMp3File(kData / c.file, record));
            levels = core::roughLevels(record, 0.1, progress);
        } else {
            levels = decodedLevels(kData / c.file, 0.1, progress).levels;
        }
        ASSERT_EQ(levels.dB.size(), reference.dB.size());
        EXPECT_GE(correlation(levels.dB, reference.dB), c.correlation);
        expectSilencesQuietest(reference, levels);
    }
}

// Bytes that are not audio, or audio cut off in a frame: the levels end there, never a crash.
TEST(DecodedLevels, DamagedInputEndsTheLevels) {
    test::TempDir dir;
    const test::Bytes good = test::readFile(kData / "lame_cbr128_44k_stereo.mp3");
    const test::Bytes cut(good.begin(),
                          good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    test::Bytes noise(50000);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    for (const auto& [name, bytes] : {std::pair{"cut.mp3", cut}, std::pair{"noise.mp3", noise}}) {
        SCOPED_TRACE(name);
        core::NoProgress progress;
        const DecodedLevels found = decodedLevels(dir.write(name, bytes), 0.1, progress);
        EXPECT_LT(found.levels.durationSeconds, 1.1);
        for (const float dB : found.levels.dB) {
            EXPECT_TRUE(dB >= -90 && dB <= 0.1) << dB;
        }
    }
    core::NoProgress progress;
    EXPECT_NE(decodedLevels(dir.file("missing.mp3"), 0.1, progress).note, "");
}

}  // namespace
}  // namespace tarvolin::media
