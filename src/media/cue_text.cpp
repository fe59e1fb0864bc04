#include "media/cue_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "media/cue_sheet.h"

namespace tarvolin::media::cue {

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1. The five bytes it leaves undefined keep
// their Latin-1 (C1) meaning, as browsers read them.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::string_view kSpace = " \t\r";  // what libcue skips between words

// The length of the UTF-8 sequence at s[i], or 0 when no valid one starts there (overlong
// forms, UTF-16 surrogates and code points past U+10FFFF are not).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    unsigned char low = 0x80;  // the second byte's range, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (i + n > s.size() || at(i + 1) < low || at(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

// The length of s's longest prefix that is valid UTF-8.
std::size_t validUtf8Prefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) {
            break;
        }
        i += n;
    }
    return i;
}

void appendUtf8(std::string& out, std::uint16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

// "\r\n" and a lone "\r" (old Mac files) become "\n".
std::string withNewlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

// Calls f(line, number) for each line, numbered from 1, without its "\n".
template <typename F>
void forEachLine(std::string_view text, F f) {
    int number = 1;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        f(text.substr(0, end), number++);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::string_view skipSpace(std::string_view s) {
    s.remove_prefix(std::min(s.find_first_not_of(kSpace), s.size()));
    return s;
}

std::string_view firstWord(std::string_view s) {
    return s.substr(0, s.find_first_of(kSpace));
}

// The line from its first character that may start one of libcue's words: libcue skips, with no
// more than a message, anything else (lower case, most punctuation, bytes past ASCII such as a
// stray BOM), so "\xFF INDEX 01 0" is an INDEX line to it.
std::string_view lineStart(std::string_view line) {
    const auto skipped = [](char c) {
        return !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '"' && c != '\'' &&
               c != ':';
    };
    return line.substr(std::min<std::size_t>(
        std::find_if_not(line.begin(), line.end(), skipped) - line.begin(), line.size()));
}

// What follows keyword when the line starts with it (libcue reads "TRACK01" as TRACK 01).
std::optional<std::string_view> after(std::string_view line, std::string_view keyword) {
    line = lineStart(line);
    if (!line.starts_with(keyword)) {
        return std::nullopt;
    }
    return skipSpace(line.substr(keyword.size()));
}

// The number at s's start, digits only, as libcue takes it.
std::optional<int> leadingNumber(std::string_view s) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || s[0] < '0' || s[0] > '9' || error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

// Whether libcue's int arithmetic holds an INDEX line's time (minutes:seconds:frames or
// frames), given what follows the index number.
bool timeFits(std::string_view rest) {
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
    std::vector<std::int64_t> numbers;
    while (true) {
        rest.remove_prefix(std::min(rest.find_first_of("0123456789"), rest.size()));
        if (rest.empty()) {
            break;
        }
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc{} || value > kLimit) {
            return false;
        }
        numbers.push_back(value);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    }
    return numbers.size() != 3 || (numbers[0] * 60 + numbers[1]) * 75 + numbers[2] <= kLimit;
}

// A FILE line's last word is its type; libcue skips a line with any other, and its tracks then
// land in the file before without a word.
void checkFileType(std::string_view line, int number) {
    line = line.substr(0, line.find_last_not_of(kSpace) + 1);
    const std::string_view type = line.substr(line.find_last_of(kSpace) + 1);
    constexpr std::array<std::string_view, 6> kTypes = {"WAVE", "MP3",    "AIFF",
                                                        "FLAC", "BINARY", "MOTOROLA"};
    if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) {
        throw CueError("line " + std::to_string(number) +
                       ": a FILE line must end in a type libcue reads: WAVE, MP3, AIFF, FLAC, "
                       "BINARY or MOTOROLA");
    }
}

// Whether libcue is to see the line: REM lines are emptied but for REM DATE and REM GENRE.
bool keptForLibcue(std::string_view line) {
    const auto rem = after(line, "REM");
    return !rem || firstWord(*rem) == "DATE" || firstWord(*rem) == "GENRE";
}

// Reads the lines one by one into the tracks.
class LineScan {
public:
    void line(std::string_view text, int number) {
        if (const auto rest = after(text, "TRACK")) {
            track(*rest, number);
            return;
        }
        hasLines_ = hasLines_ || (!skipSpace(text).empty() && keptForLibcue(text));
        if (const auto rest = after(text, "INDEX")) {
            index(*rest, number);
        } else if (after(text, "FILE")) {
            checkFileType(text, number);
            fileLine_ = number;
        }
    }

    std::vector<TrackLines> tracks() {
        closeTrack();
        return std::move(tracks_);
    }

private:
    void track(std::string_view rest, int number) {
        const auto trackNumber = leadingNumber(rest);
        if (!trackNumber) {
            throw CueError("line " + std::to_string(number) + ": TRACK without a number");
        }
        closeTrack();
        tracks_.push_back({.number = *trackNumber, .trackLine = number});
        hasLines_ = false;
    }

    void index(std::string_view rest, int number) {
        if (!timeFits(rest.substr(std::min(rest.find_first_not_of("0123456789"), rest.size())))) {
            throw CueError("line " + std::to_string(number) +
                           ": an INDEX time too large for libcue");
        }
        if (!tracks_.empty() && leadingNumber(rest) == 1) {
            TrackLines& track = tracks_.back();
            track.fileLine = track.index01Line == 0 ? fileLine_ : track.fileLine;
            track.index01Line = number;
        }
    }

    // Ends the last track, if any; one without INDEX 01 gets the last FILE line before the next
    // TRACK. A track needs a line under it: libcue would take the next TRACK line for that line,
    // or fail at the end of the sheet.
    void closeTrack() {
        if (tracks_.empty()) {
            return;
        }
        TrackLines& last = tracks_.back();
        if (!hasLines_) {
            throw CueError("line " + std::to_string(last.trackLine) + ": TRACK " +
                           std::to_string(last.number) + " has no lines under it");
        }
        last.fileLine = last.index01Line == 0 ? fileLine_ : last.fileLine;
    }

    std::vector<TrackLines> tracks_;
    int fileLine_ = 0;       // the last FILE line so far
    bool hasLines_ = false;  // the last track has a line under it
};

}  // namespace

std::string utf8Text(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) {
        throw CueError(
            "it holds NUL bytes, which no CUE sheet in UTF-8 or Windows-1252 does (one saved as "
            "UTF-16 must be saved again as UTF-8)");
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (validUtf8Prefix(bytes) == bytes.size()) {
        return withNewlines(bytes);
    }
    return withNewlines(fromWindows1252(bytes));
}

std::string wholeUtf8(std::string_view s) {
    return std::string(s.substr(0, validUtf8Prefix(s)));
}

std::string libcueText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    forEachLine(text, [&](std::string_view line, int) {
        if (keptForLibcue(line)) {
            out += line;
        }
        out += '\n';
    });
    return out;
}

std::vector<TrackLines> scanLines(std::string_view text) {
    LineScan scan;
    forEachLine(text, [&](std::string_view line, int number) { scan.line(line, number); });
    return scan.tracks();
}

}  // namespace tarvolin::media::cue
