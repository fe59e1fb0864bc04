#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "edit/job.h"
#include "media/cue_sheet.h"

// The sections a CUE sheet gives one audio file: its tracks, each from its INDEX 01 to the next,
// with the sheet's texts for its tags.
namespace tarvolin::edit {

// A sheet that does not fit the file: the message names the line of the sheet to look at.
struct CueRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CueSplit {
    std::vector<Section> sections;      // outputs left to the caller
    std::vector<std::int64_t> numbers;  // each section's TRACK number
};

// The tracks of sheet whose FILE is fileName (a multi-file sheet gives the others to their
// own files), cut at the frame boundary nearest each INDEX 01 (75 CD frames a second) of a file
// of `frames` frames of frameSeconds each. Texts: the track's title, its performer (else the
// album's), the album's title, "n/N" (TRACK number over the sheet's tracks), REM DATE and
// REM GENRE. Throws CueRefused for a sheet that names no track of the file, a track without
// INDEX 01, times that go backwards or lie past the end of the audio.
CueSplit cueSections(const media::CueSheet& sheet, std::string_view fileName, double frameSeconds,
                     std::int64_t frames);

}  // namespace tarvolin::edit
