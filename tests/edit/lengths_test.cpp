/*
 * Tests converting between milliseconds and frames at 38.5 frames per second, reading and showing
 * clock times, and what the length and split fields show when they lose focus. msToFrames
 * truncates and framesToMs returns whole milliseconds, so a round trip can lose a frame.
 * fieldMsForFrames closes that gap by finding the smallest millisecond value that still gives the
 * frame count.
 */
#include "edit/lengths.h"

#include <gtest/gtest.h>

namespace tarvolin::edit {
namespace {

TEST(Lengths, MillisecondsBecomeFramesAtThirtyEightAndAHalfPerSecond) {
    struct Case {
        double ms;
        std::int64_t frames;
    };
    // Frames are ms × 0.0385 rounded down: 25 ms is 0.9625 → 0, 26 ms is 1.001 → 1, 25974 ms is
    // 999.999 → 999.
    constexpr Case cases[] = {
        {0, 0},       {25, 0},      {26, 1},           {1000, 38},
        {10000, 385}, {25974, 999}, {3600000, 138600}, {kMaxMilliseconds, 38'500'000'000'000}};
    for (const Case& c : cases) {
        EXPECT_EQ(msToFrames(c.ms), c.frames) << c.ms;
    }
}

TEST(Lengths, FramesBecomeMillisecondsAndTheTwoAreNotInverse) {
    EXPECT_EQ(framesToMs(385), 10000);
    EXPECT_EQ(framesToMs(1000), 25974);
    // 1000 frames are 25974.03 ms, stored as 25974, which reads back as 999.999 and truncates to
    // 999 frames.
    EXPECT_EQ(msToFrames(static_cast<double>(framesToMs(1000))), 999);
    EXPECT_EQ(framesToMs(77), 2000);
    // 77 frames are exactly 2000 ms, so this round trip holds.
    EXPECT_EQ(msToFrames(static_cast<double>(framesToMs(77))), 77);
}

// A marker dragged to a frame sets its field to these milliseconds; a save must then cut at that
// very frame, and a field one ms shorter would cut a frame earlier.
TEST(Lengths, FieldMillisecondsForFramesAreTheFewestThatGiveThem) {
    EXPECT_EQ(fieldMsForFrames(0), 0);
    // One frame needs 26 ms, because 25 ms gives only 0.9625 of a frame.
    EXPECT_EQ(fieldMsForFrames(1), 26);
    EXPECT_EQ(fieldMsForFrames(385), 10000);
    for (const std::int64_t frames :
         {std::int64_t{2}, std::int64_t{77}, std::int64_t{999}, std::int64_t{138'600},
          std::int64_t{123'456'789}, std::int64_t{38'500'000'000'000}}) {
        const std::int64_t ms = fieldMsForFrames(frames);
        EXPECT_EQ(msToFrames(static_cast<double>(ms)), frames) << frames;
        EXPECT_LT(msToFrames(static_cast<double>(ms - 1)), frames) << frames;
    }
}

TEST(Lengths, ClockTextsRoundToHundredthsAndShowHoursOnceThereAreAny) {
    EXPECT_EQ(clockText(0), "00:00.00");
    // 59.999 s rounds to 60.00, which carries over into the minutes.
    EXPECT_EQ(clockText(59.999), "01:00.00");
    EXPECT_EQ(clockText(3599.994), "59:59.99");
    // Hours take no leading zero, while minutes and seconds always take two digits.
    EXPECT_EQ(clockText(3723.456), "1:02:03.46");
}

TEST(Lengths, ClockTimesReadAsSeconds) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // At most three colon-separated fields; a lone number may exceed 59, but trailing minutes and
    // seconds must be below 60. Only the last field may have decimals, and a sign, an exponent, a
    // space or a trailing dot is refused.
    const Case cases[] = {
        {"75", 75},  {"1:15", 75}, {"2:30.5", 150.5}, {"1:02:03.25", 3723.25},
        {"0:00", 0}, {"90.", {}},  {"1:75", {}},      {"1:02:60", {}},
        {"", {}},    {":30", {}},  {"1:2:3:4", {}},   {"1.5:30", {}},
        {"-1", {}},  {"1e3", {}},  {" 1", {}},        {"1:30 ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseClock(c.text), c.seconds) << c.text;
    }
}

TEST(Lengths, CommandLineTimesTakeEveryForm) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // A bare whole number is milliseconds, while one with decimals or an s suffix is seconds. A
    // suffix never follows a clock form or a space, and a 13-digit value is refused.
    const Case cases[] = {
        {"1500", 1.5},    {"1500ms", 1.5}, {"90s", 90}, {"1.5s", 1.5},   {"1:30", 90},
        {"90.25", 90.25}, {"0", 0},        {"s", {}},   {"ms", {}},      {"1:30s", {}},
        {"1:30ms", {}},   {"1.5.5", {}},   {"-1", {}},  {"1500 ms", {}}, {"9999999999999", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTimeText(c.text), c.seconds) << c.text;
    }
}

TEST(Lengths, FieldTextsReadAsNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    // Reads leading digits with one decimal point and ignores the rest. A sign or no digits gives
    // 0, leading spaces are skipped, exponents are not read, and values too large stop at
    // kMaxMilliseconds.
    constexpr Case cases[] = {
        {"", 0},
        {"0", 0},
        {"10000", 10000},
        {"007", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-5", 0},
        {"+5", 0},
        {".", 0},
        {"1.5", 1.5},
        {" 42", 42},
        {"1e3", 1},
        {"99999999999999999999999999999999999999999999999999", kMaxMilliseconds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readMilliseconds(c.text), c.value) << '"' << c.text << '"';
    }
    const std::string huge(400, '9');  // beyond what a double holds
    EXPECT_EQ(readMilliseconds(huge), kMaxMilliseconds);
}

TEST(Lengths, TooBigUsesTheUnroundedFrames) {
    EXPECT_TRUE(reachesFrameCount(10000, 385));  // exactly 385
    // The comparison uses the fraction: 9999 ms is 384.96 frames, which does not reach 385 even
    // though it would round up to it.
    EXPECT_FALSE(reachesFrameCount(9999, 385));  // 384.96...
    EXPECT_TRUE(reachesFrameCount(0, 0));        // nothing fits an empty count
    EXPECT_TRUE(reachesFrameCount(5000 + 5000, 385));
    EXPECT_FALSE(reachesFrameCount(5000 + 4999, 385));
}

TEST(Lengths, SplitFieldShowsFramesAndTotal) {
    // The total is sections of the given frames plus one: 1000 / 385 = 2 gives 3, and an empty
    // file still has 1.
    EXPECT_EQ(splitTotal(1000, 385), 3);
    EXPECT_EQ(splitTotal(0, 385), 1);
    EXPECT_EQ(splitTotal(770, 385), 3);  // an exact multiple still counts one more

    // 10000 ms becomes 385 frames per section, which splits 1000 frames into 3 sections.
    const LengthFieldTexts texts = splitFieldLostFocus("10000", 1000);
    EXPECT_EQ(texts.framesText, "385");
    EXPECT_EQ(texts.totalText, "3");
    EXPECT_EQ(splitFieldLostFocus("10000", 0).totalText, "1");
    // Fields worth less than one frame show 0 frames and leave the total text empty.
    for (const char* zeroFrames : {"0", "25", ""}) {
        const LengthFieldTexts zero = splitFieldLostFocus(zeroFrames, 1000);
        EXPECT_EQ(zero.framesText, "0");
        EXPECT_EQ(zero.totalText, "") << "the total keeps its text";
    }
    // 1000 ms shows as 38 frames, truncated from 38.5.
    EXPECT_EQ(lengthFieldLostFocus("1000").framesText, "38");
    EXPECT_EQ(lengthFieldLostFocus("").framesText, "0");
}

}  // namespace
}  // namespace tarvolin::edit
