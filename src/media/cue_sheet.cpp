#include "media/cue_sheet.h"

#include <libcue.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "core/errors.h"
#include "media/cue_text.h"

namespace tarvolin::media {

namespace {

constexpr std::size_t kMaxTracks = 99;  // libcue folds any more into the 99th
constexpr std::uintmax_t kMaxSheetBytes = 4 << 20;
constexpr std::size_t kMaxMessageBytes = 4096;

struct CdDelete {
    void operator()(Cd* cd) const { cd_delete(cd); }
};
using CdPtr = std::unique_ptr<Cd, CdDelete>;

// libcue tells what it skips on stderr. While it parses, stderr is this stream instead, which
// keeps the start for an error message. Another thread that writes to stderr in that moment
// loses its line to it, but writes to a stream that stays valid: this one is never closed.
class LibcueMessages {
public:
    static LibcueMessages& instance() {
        static LibcueMessages messages;
        return messages;
    }
    FILE* stream() const { return stream_; }
    // What was written since the last call.
    std::string take() {
        if (stream_ == nullptr) {
            return {};
        }
        flockfile(stream_);
        std::string text = std::move(text_);
        text_.clear();
        funlockfile(stream_);
        return text;
    }

private:
    LibcueMessages() {
        cookie_io_functions_t io{};
        io.write = &LibcueMessages::write;
        stream_ = fopencookie(this, "w", io);
        if (stream_ != nullptr) {
            std::setvbuf(stream_, nullptr, _IONBF, 0);
        }
    }
    static ssize_t write(void* cookie, const char* data, std::size_t n) {
        std::string& text = static_cast<LibcueMessages*>(cookie)->text_;
        text.append(data, std::min(n, kMaxMessageBytes - std::min(kMaxMessageBytes, text.size())));
        return static_cast<ssize_t>(n);
    }

    FILE* stream_ = nullptr;
    std::string text_;
};

// stderr is glibc's plain variable, which it documents as assignable.
class StderrTo {
public:
    explicit StderrTo(FILE* stream) : saved_(stderr) {
        if (stream != nullptr) {
            stderr = stream;
        }
    }
    ~StderrTo() { stderr = saved_; }
    StderrTo(const StderrTo&) = delete;
    StderrTo& operator=(const StderrTo&) = delete;

private:
    FILE* saved_;
};

// libcue leaks what it built of a sheet it fails on, so a line and a track after the sheet keep
// it from failing wherever the sheet left it. The line ends any statement left half done (on an
// error libcue skips to the next line break) and any start condition of libcue's scanner, which
// would outlast the parse: after a sheet that ends in a bare TITLE, the next sheet's first word
// would be that title. No quote in them can close one the sheet left open. A sheet whose end
// libcue cannot read swallows the track instead, which shows in the count of tracks. INDEX 99
// marks it.
constexpr std::string_view kEndLine = "x\n";
constexpr std::string_view kEndTrack = "TRACK 99 AUDIO\nINDEX 99 12345\n";
constexpr long kEndMark = 12345;

// libcue parses with the global state of bison and flex, so one sheet at a time. messages gets
// what it reported.
CdPtr parseWithLibcue(const std::string& text, std::string& messages) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    LibcueMessages& sink = LibcueMessages::instance();
    const StderrTo redirect(sink.stream());
    CdPtr cd(cue_parse_string(text.c_str()));
    messages = sink.take();
    return cd;
}

// libcue's messages, each once, without its line numbers (they are off) and the stray
// characters it skipped. A line cut off at the end of what was kept is left out.
std::string reasons(std::string_view messages) {
    std::string out;
    for (std::size_t end = messages.find('\n'); end != std::string_view::npos;
         end = messages.find('\n')) {
        std::string_view line = messages.substr(0, end);
        messages.remove_prefix(end + 1);
        line.remove_prefix(std::min(line.find_first_not_of("0123456789: "), line.size()));
        if (!line.empty() && !line.starts_with("bad character") &&
            out.find(line) == std::string::npos) {
            out += (out.empty() ? "" : "; ") + std::string(line);
        }
    }
    return out;
}

std::string text(const char* s) {
    return s == nullptr ? std::string{} : cue::wholeUtf8(s);
}

std::string lineText(int line) {
    return "line " + std::to_string(line);
}

CueTrack trackOf(const Track& track, const cue::TrackLines& lines) {
    CueTrack out;
    out.number = lines.number;
    out.title = text(cdtext_get(PTI_TITLE, track_get_cdtext(&track)));
    out.performer = text(cdtext_get(PTI_PERFORMER, track_get_cdtext(&track)));
    out.file = text(track_get_filename(&track));
    out.index01 = track_get_index(&track, 1);
    out.line = out.index01 != -1 && lines.index01Line != 0 ? lines.index01Line : lines.trackLine;
    if (out.index01 < -1) {  // an INDEX line the scan did not check overflowed libcue's int
        throw CueError(lineText(out.line) + ": an INDEX time too large for libcue");
    }
    return out;
}

// A FILE line between a track's TRACK and INDEX 01 lines (which keeps its pregap at the end of
// the file before) gives that track its file in libcue, but not the tracks after it under the
// same FILE line: libcue gives them the file before.
void fixFiles(std::vector<CueTrack>& tracks, const std::vector<cue::TrackLines>& lines) {
    bool underInTrackFile = false;  // the track before stands under such a FILE line
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const bool sameFile = i > 0 && lines[i].fileLine == lines[i - 1].fileLine;
        if (sameFile && underInTrackFile) {
            tracks[i].file = tracks[i - 1].file;
        }
        underInTrackFile = lines[i].fileLine > lines[i].trackLine || (sameFile && underInTrackFile);
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].file.empty()) {
            throw CueError(lineText(lines[i].trackLine) + ": TRACK " +
                           std::to_string(tracks[i].number) + " comes before any FILE line");
        }
    }
}

CueSheet sheetOf(const Cd& cd, const std::vector<cue::TrackLines>& lines, bool endTrack) {
    int count = cd_get_ntrack(&cd);
    if (endTrack && (count == 0 || track_get_index(cd_get_track(&cd, count), 99) != kEndMark)) {
        throw CueError("libcue cannot read it as a CUE sheet");
    }
    count -= endTrack ? 1 : 0;
    if (count != static_cast<int>(lines.size())) {
        throw CueError("libcue read " + std::to_string(count) + " tracks where the sheet has " +
                       std::to_string(lines.size()) + " TRACK lines: look for a quote left open");
    }
    CueSheet sheet;
    const Cdtext* album = cd_get_cdtext(&cd);
    sheet.title = text(cdtext_get(PTI_TITLE, album));
    sheet.performer = text(cdtext_get(PTI_PERFORMER, album));
    sheet.date = text(rem_get(REM_DATE, cd_get_rem(&cd)));
    sheet.genre = text(cdtext_get(PTI_GENRE, album));  // where libcue files REM GENRE
    for (int i = 0; i < count; ++i) {
        sheet.tracks.push_back(trackOf(*cd_get_track(&cd, i + 1), lines[i]));
    }
    fixFiles(sheet.tracks, lines);
    return sheet;
}

}  // namespace

// libcue 2.2.1 leaks the few KB it built of every sheet it fails to parse, out of our reach. The
// end track keeps that rare; the sanitizers' leak check is told of it, for builds with it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcue.so\n";
}

CueSheet parseCueSheet(std::string_view bytes) {
    const std::string text = cue::utf8Text(bytes);
    const std::vector<cue::TrackLines> lines = cue::scanLines(text);
    if (lines.empty()) {
        throw CueError("it has no TRACK line (in capitals, as libcue reads them)");
    }
    if (lines.size() > kMaxTracks) {
        throw CueError(lineText(lines[kMaxTracks].trackLine) + ": more than " +
                       std::to_string(kMaxTracks) + " tracks, the most libcue reads");
    }
    // With 99 tracks there is no room for the end track: libcue would fold it into the 99th.
    const bool endTrack = lines.size() < kMaxTracks;
    const std::string sheet =
        cue::libcueText(text).append(kEndLine).append(endTrack ? kEndTrack : "");
    std::string messages;
    const CdPtr cd = parseWithLibcue(sheet, messages);
    if (!cd) {
        const std::string why = reasons(messages);
        throw CueError("libcue cannot read it as a CUE sheet" +
                       (why.empty() ? std::string{} : " (" + why + ")"));
    }
    return sheetOf(*cd, lines, endTrack);
}

CueSheet readCueSheet(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        throw CueError(core::ioErrorText("read", path, error.message()));
    }
    if (size > kMaxSheetBytes) {
        throw CueError(core::ioErrorText("read", path, "it is too large for a CUE sheet"));
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (in) {
        in.read(bytes.data(), static_cast<std::streamsize>(size));
    }
    if (!in && !in.eof()) {
        throw CueError(core::ioErrorText("read", path, std::strerror(errno)));
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    try {
        return parseCueSheet(bytes);
    } catch (const CueError& e) {
        throw CueError(core::ioErrorText("read", path, e.what()));
    }
}

}  // namespace tarvolin::media
