#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lengths are typed in milliseconds and counted in frames at one fixed rate for every file.
namespace tarvolin::edit {

inline constexpr double kFramesPerSecond = 38.5;
// Larger texts read as this: about 31,700 years, far beyond any file, and every frame count
// derived from it still fits an int64.
inline constexpr double kMaxMilliseconds = 1e15;

// A milliseconds field's text as a number. Empty text reads as 0 and digits as their decimal
// value. Pasted text reads as the number it starts with (leading blanks skipped, digits with an
// optional fraction), so "12abc" is 12 and "abc", "-5" or "." are 0; values above
// kMaxMilliseconds read as kMaxMilliseconds.
double readMilliseconds(std::string_view text);

// floor(ms / 1000 * 38.5): 10000 -> 385, 1000 -> 38, 26 -> 1, 25 -> 0.
std::int64_t msToFrames(double ms);
// floor(frames / 38.5 * 1000): 385 -> 10000, 1000 -> 25974.
std::int64_t framesToMs(std::int64_t frames);

// The fewest milliseconds that msToFrames turns into frames (>= 0): what a length field shows
// for a length set in frames, so that the field and what it saves agree. 1 -> 26, 385 -> 10000.
std::int64_t fieldMsForFrames(std::int64_t frames);

// The "too big" test of Trim and Preview: the unrounded frames of ms reach frameCount.
bool reachesFrameCount(double ms, std::int64_t frameCount);

// Number of sections of framesPerSection frames (> 0): floor(frameCount / F + 1).
std::int64_t splitTotal(std::int64_t frameCount, std::int64_t framesPerSection);

// A time as "mm:ss.cc", with hours in front once there are any: 3723.456 -> "1:02:03.46".
std::string clockText(double seconds);

// A time written "[[hh:]mm:]ss[.fff]" ("75", "1:15", "1:02:03.5"), in seconds; nothing for any
// other text, or minutes or seconds of 60 and more after the first part ("1:75").
std::optional<double> parseClock(std::string_view text);

// A time or length as the command line takes it, in seconds: "[[hh:]mm:]ss[.fff]" ("1:30",
// "90.5"), "90s", "1.5s", "1500ms", or digits alone, which count milliseconds as the window's
// fields do ("1500"). Nothing for any other text.
std::optional<double> parseTimeText(std::string_view text);

// A number as a field shows it: plain decimal digits.
std::string digitsText(std::int64_t value);

// What a milliseconds field does when it loses the focus: the frames text for its frames field,
// and for the Split panel the new total text (empty: the total keeps its text).
struct LengthFieldTexts {
    std::string framesText;
    std::string totalText;
};
LengthFieldTexts lengthFieldLostFocus(std::string_view msText);
LengthFieldTexts splitFieldLostFocus(std::string_view msText, std::int64_t frameCount);

}  // namespace tarvolin::edit
