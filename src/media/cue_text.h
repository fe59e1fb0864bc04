#pragma once

// The text side of a CUE sheet, which libcue leaves to its callers: the sheet's encoding, the
// lines libcue must not see, and where the TRACK, INDEX 01 and FILE lines stand (libcue tells
// neither line numbers nor the numbers of TRACK lines). Used by cue_sheet.cpp only.

#include <string>
#include <string_view>
#include <vector>

namespace tarvolin::media::cue {

// The sheet's bytes as UTF-8 with "\n" line breaks: a BOM dropped, bytes that are not valid
// UTF-8 read as Windows-1252, "\r\n" and a lone "\r" made "\n". Throws CueError for NUL bytes,
// which no text of a sheet holds (UTF-16 does).
std::string utf8Text(std::string_view bytes);

// s without an incomplete UTF-8 sequence at its end: libcue cuts long texts at a byte count.
std::string wholeUtf8(std::string_view s);

// The text as libcue is to read it. libcue finds its REM keywords anywhere in a REM line (the
// DATE in REM COMMENT "UPDATED" derails the rest of the sheet), so REM lines other than REM DATE
// and REM GENRE are emptied; and it needs a line break after the last line.
std::string libcueText(std::string_view text);

struct TrackLines {
    int number = 0;       // the TRACK line's number
    int trackLine = 0;    // 1-based
    int index01Line = 0;  // the last INDEX 01 line under it; 0 for none
    int fileLine = 0;     // the last FILE line before its first INDEX 01 (with none, before the
                          // next TRACK); 0 for none
};

// The TRACK lines in order, as libcue sees them: keywords in capitals at the start of a line.
// Throws CueError for a TRACK line without a number or without a line under it, a FILE line of a
// type libcue refuses and an INDEX time that would overflow libcue's arithmetic.
std::vector<TrackLines> scanLines(std::string_view text);

}  // namespace tarvolin::media::cue
