#pragma once

// The ID3v2 tags of inputs and outputs: what an input's tag shows, and the tag each output
// starts with (the writer's bytes in front of the audio).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/settings.h"
#include "media/id3v2_tag.h"

namespace tarvolin::edit {

// A tag larger than this is not read: its outputs go without it (with a warning), so that
// memory stays bounded whatever a header claims. Covers of a few megabytes are common.
inline constexpr std::int64_t kMaxId3v2Bytes = std::int64_t{64} << 20;

// The texts of fields that differ from shown (the tag panel as the open file filled it), for a
// kept tag: a field left as the ID3v1 tag gave it does not cut a longer ID3v2 text down to 30
// Latin-1 characters. An emptied field removes its frame.
media::Id3v2Changes changedTexts(const core::Id3v1Fields& fields, const core::Id3v1Fields& shown);

// The texts of the fields that are not empty, for a new tag.
media::Id3v2Changes allTexts(const core::Id3v1Fields& fields);

// "1 picture (JPEG, 34 KB)": how many, the kind of the first, all their bytes in KB (rounded
// up); "None" for none.
std::string coverArtText(const std::vector<media::Id3v2Picture>& pictures);

// The bytes of the tag in front of record's audio; empty when it has none. Throws IoError.
std::vector<std::uint8_t> id3v2Bytes(const core::Mp3FileRecord& record);

// What record's ID3v2 tag holds; nullopt for none, one too large or one TagLib cannot read.
std::optional<media::Id3v2Info> id3v2Info(const core::Mp3FileRecord& record);

// The tag the outputs of one input start with: read once, rendered for each output as it is
// begun. A tag of padding only counts as none; one that cannot be read is copied as it is, one
// too large is left out, each with a warning in the run's result.
class FrontTag {
public:
    FrontTag() = default;
    FrontTag(const core::Mp3FileRecord& input, const Id3v2Choice& choice, RunResult& result);

    // The writer's bytes in front of an output's audio (see OutputLayout::front); a section of
    // a tag without a track number gets trackIfNone ("2/5"). Empty: no bytes.
    std::function<std::vector<std::uint8_t>()> forOutput(std::string trackIfNone = {}) const;
    // The bytes in front of a section with its own texts: the kept tag (or, when there is
    // none, a new one) with texts set over it. A tag that cannot be read goes as it came.
    std::function<std::vector<std::uint8_t>()> forSection(const media::Id3v2Changes& texts) const;

private:
    void startNew(const Id3v2Choice& choice);

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_{};
    media::Id3v2Changes changes_{};
    // The rendering every output shares when no section number goes in: a split of many
    // sections renders its tag once.
    std::shared_ptr<std::optional<std::vector<std::uint8_t>>> same_ =
        std::make_shared<std::optional<std::vector<std::uint8_t>>>();
    bool hasTrack_ = false;
    bool raw_ = false;  // bytes_ go as they are
};

}  // namespace tarvolin::edit
