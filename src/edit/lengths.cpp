#include "edit/lengths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tarvolin::edit {

double readMilliseconds(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
    }
    const std::string number(text.substr(i, end - i));
    if (number.empty() || number == ".") {
        return 0;
    }
    // strtod: the text holds only digits and one point here, and it saturates to HUGE_VAL
    // instead of failing on a number too long for a double.
    const double value = std::strtod(number.c_str(), nullptr);
    return std::min(value, kMaxMilliseconds);
}

std::int64_t msToFrames(double ms) {
    return static_cast<std::int64_t>(std::floor(ms / 1000.0 * kFramesPerSecond));
}

std::int64_t framesToMs(std::int64_t frames) {
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(frames) / kFramesPerSecond * 1000.0));
}

std::int64_t fieldMsForFrames(std::int64_t frames) {
    // frames / 38.5 seconds is 2000 * frames / 77 ms; the smallest whole ms at or above it.
    std::int64_t ms = (2000 * frames + 76) / 77;
    // Step back while the rounding of msToFrames still reaches frames (floating point may err by
    // one ms either way on huge values).
    while (ms > 0 && msToFrames(static_cast<double>(ms - 1)) >= frames) {
        --ms;
    }
    while (msToFrames(static_cast<double>(ms)) < frames) {
        ++ms;
    }
    return ms;
}

bool reachesFrameCount(double ms, std::int64_t frameCount) {
    return ms / 1000.0 * kFramesPerSecond >= static_cast<double>(frameCount);
}

std::int64_t splitTotal(std::int64_t frameCount, std::int64_t framesPerSection) {
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(frameCount) / static_cast<double>(framesPerSection) + 1.0));
}

std::string digitsText(std::int64_t value) {
    return std::to_string(value);
}

LengthFieldTexts lengthFieldLostFocus(std::string_view msText) {
    return {digitsText(msToFrames(readMilliseconds(msText))), {}};
}

LengthFieldTexts splitFieldLostFocus(std::string_view msText, std::int64_t frameCount) {
    const std::int64_t frames = msToFrames(readMilliseconds(msText));
    LengthFieldTexts texts{digitsText(frames), {}};
    if (frames > 0) {
        texts.totalText = digitsText(splitTotal(frameCount, frames));
    }
    return texts;
}

// "mm:ss.cc", with hours in front once there are any.
std::string clockText(double seconds) {
    const auto centis = static_cast<long long>(std::llround(seconds * 100));
    const long long hours = centis / 360000;
    // Digit by digit: the levels of an hour are 36000 of these, and snprintf costs several times
    // as much.
    std::string text = hours > 0 ? std::to_string(hours) + ':' : std::string();
    const auto twoDigits = [&text](long long part) {
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    };
    twoDigits(centis / 6000 % 60);
    text += ':';
    twoDigits(centis / 100 % 60);
    text += '.';
    twoDigits(centis % 100);
    return text;
}

std::optional<double> parseTimeText(std::string_view text) {
    const auto digitsOnly = [](std::string_view s) {
        return !s.empty() && s.size() <= 12 && std::all_of(s.begin(), s.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
    };
    if (digitsOnly(text)) {
        return std::strtod(std::string(text).c_str(), nullptr) / 1000;
    }
    if (text.ends_with("ms")) {
        const std::optional<double> ms = parseClock(text.substr(0, text.size() - 2));
        return ms && text.find(':') == std::string_view::npos ? std::optional(*ms / 1000)
                                                              : std::nullopt;
    }
    if (text.ends_with("s")) {
        text.remove_suffix(1);
        return text.find(':') == std::string_view::npos ? parseClock(text) : std::nullopt;
    }
    return parseClock(text);
}

std::optional<double> parseClock(std::string_view text) {
    double seconds = 0;
    int parts = 0;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        const bool last = colon == std::string_view::npos;
        // Whole digits in every part; a fraction only in the last.
        const std::size_t point = last ? part.find('.') : std::string_view::npos;
        const std::string_view whole = part.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view{} : part.substr(point + 1);
        const auto digits = [](std::string_view s) {
            return std::all_of(s.begin(), s.end(),
                               [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        };
        if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) ||
            (point != std::string_view::npos && fraction.empty()) || ++parts > 3) {
            return std::nullopt;
        }
        const double value = std::strtod(std::string(part).c_str(), nullptr);
        if (parts > 1 && value >= 60) {
            return std::nullopt;
        }
        seconds = seconds * 60 + value;
        if (last) {
            return seconds;
        }
        text.remove_prefix(colon + 1);
    }
}

}  // namespace tarvolin::edit
