// Where sections start and end: at given times, and between silences found in levels per frame.
#include "edit/tools/cut_points.h"

#include <gtest/gtest.h>

#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {
namespace {

constexpr double kFrame = 1152.0 / 44100;  // 26.12 ms

// 0-based [first, end) of each section, with kLastFrame shown as frames.
std::vector<std::pair<std::int64_t, std::int64_t>> spans(const std::vector<Section>& sections,
                                                         std::int64_t frames) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const Section& s : sections) {
        out.emplace_back(s.first - 1, s.last == kLastFrame ? frames : s.last);
    }
    return out;
}

TEST(CutPoints, TimesGoToTheNearestFrameBoundaryAndSectionsMeetThere) {
    EXPECT_EQ(boundaryAt(60.0, kFrame), 2297);  // 60 s = 2296.9 frames
    EXPECT_EQ(boundaryAt(0.013, kFrame), 0);
    EXPECT_EQ(boundaryAt(0.014, kFrame), 1);
    EXPECT_EQ(boundaryAt(-5, kFrame), 0);
    // Boundaries at the very start, at the end or beyond, or repeated start no section.
    EXPECT_EQ(spans(sectionsBetween({0, 10, 10, 25, 100, 250}, 100), 100),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 10}, {10, 25}, {25, 100}}));
    EXPECT_EQ(sectionsBetween({}, 100).back().last, kLastFrame);
}

// Levels per frame: runs of (frames, dB).
std::vector<float> levels(std::initializer_list<std::pair<int, float>> runs) {
    std::vector<float> out;
    for (const auto& [n, dB] : runs) {
        out.insert(out.end(), static_cast<std::size_t>(n), dB);
    }
    return out;
}

TEST(CutPoints, SilencesAreLongEnoughStretchesBelowTheThreshold) {
    const auto dB = levels({{10, -50}, {5, -10}, {3, -70}, {5, -10}, {8, -90}});
    const std::vector<FrameStretch> found = findSilences(dB, -48, 4);
    ASSERT_EQ(found.size(), 2u);  // the 3-frame dip is too short
    EXPECT_EQ(found[0].first, 0);
    EXPECT_EQ(found[0].end, 10);
    EXPECT_EQ(found[1].first, 23);
    EXPECT_EQ(found[1].end, 31);
}

TEST(CutPoints, ACutGoesInTheQuietestPartNearestTheMiddle) {
    // Even digital silence and even hiss: the middle.
    EXPECT_EQ(cutInSilence(levels({{5, 0}, {40, -90}, {5, 0}}), {5, 45}), 25);
    EXPECT_EQ(cutInSilence(levels({{40, -60}}), {0, 40}), 20);
    // A fade into digital silence: in the digital silence, as near the middle as it reaches.
    EXPECT_EQ(cutInSilence(levels({{30, -55}, {10, -90}}), {0, 40}), 30);
}

TEST(CutPoints, SectionsBetweenSilencesCutOnlyBetweenSounds) {
    // Silence, music, 2 s of silence, music, 2 s of hiss, music, silence.
    const int second = 38;
    const auto dB = levels({{second, -90},
                            {10 * second, -20},
                            {2 * second, -90},
                            {10 * second, -15},
                            {2 * second, -60},
                            {10 * second, -25},
                            {second, -90}});
    const auto frames = static_cast<std::int64_t>(dB.size());
    SilenceSettings settings;
    const auto cut = spans(sectionsBetweenSilences(dB, settings, 1.0 / second, frames), frames);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0].first, 0);  // the leading silence stays with the first track
    EXPECT_EQ(cut[0].second, 12 * second);
    EXPECT_EQ(cut[1].second, 24 * second);
    EXPECT_EQ(cut[2].second, frames);

    settings.trimSilence = true;
    const auto margin = static_cast<std::int64_t>(kSilenceMargin * second + 0.5);
    const auto trimmed = spans(sectionsBetweenSilences(dB, settings, 1.0 / second, frames), frames);
    ASSERT_EQ(trimmed.size(), 3u);
    EXPECT_EQ(trimmed[0].first, second - margin);
    EXPECT_EQ(trimmed[0].second, 11 * second + margin);
    EXPECT_EQ(trimmed[1].first, 13 * second - margin);
    EXPECT_EQ(trimmed[2].second, 35 * second + margin);

    // A track shorter than --min-track joins its shorter neighbour: 12 s, 6 s, 12 s -> 12, 18.
    const auto short6 = levels({{10 * second, -20},
                                {2 * second, -90},
                                {4 * second, -20},
                                {2 * second, -90},
                                {10 * second, -20}});
    const auto all = static_cast<std::int64_t>(short6.size());
    settings = {};
    settings.minTrack = 10;
    EXPECT_EQ(
        spans(sectionsBetweenSilences(short6, settings, 1.0 / second, all), all),
        (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 11 * second}, {11 * second, all}}));
}

TEST(CutPoints, AllSilenceOrNoSilenceGivesOneSectionOrNone) {
    SilenceSettings settings;
    EXPECT_EQ(sectionsBetweenSilences(levels({{100, -20}}), settings, 0.026, 100).size(), 1u);
    settings.trimSilence = true;
    EXPECT_TRUE(sectionsBetweenSilences(levels({{100, -90}}), settings, 0.026, 100).empty());
}

}  // namespace
}  // namespace tarvolin::edit
