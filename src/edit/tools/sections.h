#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/id3v1.h"
#include "edit/job.h"

// Sections at frames of the caller's choosing (given times, a CUE sheet, silences): the checks
// before anything is written, and the ID3v1 tag of a section's texts.
namespace tarvolin::edit {

// Why sections cannot be written, before any is: none at all, one without frames, out of order
// or overlapping, beginning past the input's frames, a name given twice or already taken on
// disk. Nothing when they can.
std::optional<std::string> checkSections(const std::vector<Section>& sections, std::int64_t frames);

// The tag texts of section k of n: base (the texts given for every output) under the section's
// own non-empty texts, numbered "k/n" unless its own texts give a track.
media::Id3v2Changes sectionTexts(const media::Id3v2Changes& base, const media::Id3v2Changes& own,
                                 std::int64_t k, std::int64_t n);

// The ID3v1 fields of a section's texts; a genre the ID3v1 list lacks is left out.
core::Id3v1Fields id3v1Fields(const media::Id3v2Changes& texts);

}  // namespace tarvolin::edit
