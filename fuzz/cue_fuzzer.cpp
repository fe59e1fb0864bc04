// The CUE sheet reader on any bytes: it reads them or throws CueError, and a sheet it reads
// keeps its promises: 1 to 99 tracks, each with a FILE, INDEX 01 at -1 or later, a line inside
// the sheet and after the track before; every text UTF-8. libcue keeps global state from one
// parse to the next, so the same bytes must read the same twice, and a fixed sheet read after
// them must read as it always does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "media/cue_sheet.h"
#include "scratch_file.h"

namespace {

using namespace tarvolin::media;

constexpr std::string_view kKnown = "FILE \"a.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:01:05\n";
// No album texts, the one track, no track texts.
constexpr std::string_view kKnownRead = "\n\n\n\n1 a.mp3 80 @3\n\n\n";

// Whether s is UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// past U+10FFFF.
bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

// Lines of the bytes, with "\r\n", "\n" and a lone "\r" each ending one.
int lineCount(std::string_view bytes) {
    int lines = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        lines += bytes[i] == '\n' ||
                 (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    }
    return lines;
}

std::string tracksText(const CueSheet& sheet) {
    std::string out;
    for (const CueTrack& t : sheet.tracks) {
        out += std::to_string(t.number) + " " + t.file + " " + std::to_string(t.index01) + " @" +
               std::to_string(t.line) + "\n";
    }
    return out;
}

void checkSheet(const CueSheet& sheet, int lines) {
    FUZZ_CHECK(!sheet.tracks.empty() && sheet.tracks.size() <= 99);
    FUZZ_CHECK(isUtf8(sheet.title) && isUtf8(sheet.performer) && isUtf8(sheet.date) &&
               isUtf8(sheet.genre));
    int line = 0;
    for (const CueTrack& t : sheet.tracks) {
        FUZZ_CHECK(!t.file.empty() && isUtf8(t.file) && isUtf8(t.title) && isUtf8(t.performer));
        FUZZ_CHECK(t.index01 >= -1);
        FUZZ_CHECK(t.line > line && t.line <= lines);
        line = t.line;
    }
}

// Everything read, or the error, as one text to compare; a sheet read is checked first.
std::string outcome(std::string_view bytes) {
    try {
        const CueSheet sheet = parseCueSheet(bytes);
        checkSheet(sheet, lineCount(bytes));
        std::string out = sheet.title + "\n" + sheet.performer + "\n" + sheet.date + "\n" +
                          sheet.genre + "\n" + tracksText(sheet);
        for (const CueTrack& t : sheet.tracks) {
            out += t.title + "\n" + t.performer + "\n";
        }
        return out;
    } catch (const CueError& e) {
        FUZZ_CHECK(*e.what() != '\0');
        return std::string("error: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string first = outcome(bytes);
    FUZZ_CHECK(outcome(bytes) == first);
    FUZZ_CHECK(outcome(kKnown) == kKnownRead);
    return 0;
}
