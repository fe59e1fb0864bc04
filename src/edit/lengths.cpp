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

}  // namespace tarvolin::edit
