/*
 * Reads the ID3v2 tag in front of an input's audio and prepares the tag each output starts with.
 * tagLength caps the header's claimed length, id3v2Bytes and id3v2Info read the tag within
 * kMaxId3v2Bytes, and changedTexts and allTexts turn the panel's fields into Id3v2Changes. A
 * FrontTag decides once per input whether the tag is kept, created, copied raw or dropped, adding
 * warnings to the RunResult. forOutput and forSection then hand out closures that build each
 * output's bytes when called, all sharing the one read copy.
 */
#include "edit/id3v2_tags.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "edit/file_info.h"
#include "edit/writer/files.h"

namespace tarvolin::edit {

namespace {

// The text stays unset while the field still shows what the panel was filled with, so that frame
// is left alone; an emptied field sets the empty string.
void setIfChanged(std::optional<std::string>& text, const std::string& now,
                  const std::string& shown) {
    if (now != shown) {
        text = now;
    }
}

// Empty fields stay unset, so a new tag gets no frame for them.
void setIfGiven(std::optional<std::string>& text, const std::string& given) {
    if (!given.empty()) {
        text = given;
    }
}

bool startsWithId3(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
}

std::string shownName(const core::Mp3FileRecord& record) {
    return record.path.filename().string();
}

}  // namespace

media::Id3v2Changes changedTexts(const core::Id3v1Fields& fields, const core::Id3v1Fields& shown) {
    media::Id3v2Changes c;
    setIfChanged(c.title, fields.title, shown.title);
    setIfChanged(c.artist, fields.artist, shown.artist);
    setIfChanged(c.album, fields.album, shown.album);
    setIfChanged(c.year, fields.year, shown.year);
    setIfChanged(c.comment, fields.comment, shown.comment);
    if (fields.genreItem != shown.genreItem) {
        c.genre = std::string(genreName(fields.genreItem));
    }
    return c;
}

media::Id3v2Changes allTexts(const core::Id3v1Fields& fields) {
    media::Id3v2Changes c;
    setIfGiven(c.title, fields.title);
    setIfGiven(c.artist, fields.artist);
    setIfGiven(c.album, fields.album);
    setIfGiven(c.year, fields.year);
    setIfGiven(c.comment, fields.comment);
    setIfGiven(c.genre, std::string(genreName(fields.genreItem)));
    return c;
}

namespace {

// The tag's length as the scan skipped it, up to the first frame.
std::int64_t tagLength(const InputFile& file, const core::Mp3FileRecord& record) {
    if (!record.hasId3v2 || file.size() < 10) {
        return 0;
    }
    std::uint8_t header[10];
    file.readAt(1, header, sizeof header);
    // The header's claim is capped by the bytes before the audio and by the file size: a header
    // claiming 5000 bytes with audio at 4097 gives 4096.
    return std::min({core::id3v2Length(header), record.audioStart - 1, file.size()});
}

}  // namespace

std::string coverArtText(const std::vector<media::Id3v2Picture>& pictures) {
    if (pictures.empty()) {
        return "None";
    }
    // "image/jpeg" -> "JPEG"; anything without a subtype (a link "-->", "PNG" of ID3v2.2) as it is.
    std::string kind = pictures.front().mimeType;
    kind = kind.substr(kind.find('/') == std::string::npos ? 0 : kind.find('/') + 1);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (kind == "JPG") {
        kind = "JPEG";
    }
    // The sizes of all pictures are added, though only the first one's kind is named; 34817 bytes
    // in all show as 35 KB.
    std::int64_t bytes = 0;
    for (const media::Id3v2Picture& p : pictures) {
        bytes += p.size;
    }
    const std::size_t n = pictures.size();
    return std::to_string(n) + (n == 1 ? " picture (" : " pictures (") +
           (kind.empty() ? "image" : kind) + ", " + std::to_string((bytes + 1023) / 1024) + " KB)";
}

std::vector<std::uint8_t> id3v2Bytes(const core::Mp3FileRecord& record) {
    if (!record.hasId3v2) {
        return {};
    }
    const InputFile file(record);
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min(tagLength(file, record), kMaxId3v2Bytes)));
    file.readAt(1, bytes.data(), bytes.size());
    return bytes;
}

std::optional<media::Id3v2Info> id3v2Info(const core::Mp3FileRecord& record) {
    if (!record.hasId3v2 || tagLength(InputFile(record), record) > kMaxId3v2Bytes) {
        return std::nullopt;
    }
    return media::readId3v2(id3v2Bytes(record));
}

FrontTag::FrontTag(const core::Mp3FileRecord& input, const Id3v2Choice& choice, RunResult& result) {
    if (!choice.keep) {
        return;
    }
    if (!input.hasId3v2) {
        startNew(choice);
        return;
    }
    // A tag that is too large is dropped with a warning, and no new tag replaces it.
    if (const std::int64_t length = tagLength(InputFile(input), input); length > kMaxId3v2Bytes) {
        result.warnings.push_back(shownName(input) + ": its ID3v2 tag of " +
                                  std::to_string(length) +
                                  " bytes is too large to copy; the outputs go without it");
        return;
    }
    // Held by shared_ptr, so every closure from forOutput and forSection shares this one copy.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(id3v2Bytes(input));
    if (!startsWithId3(*bytes)) {
        return;  // the scan skipped something that only starts like a tag
    }
    const auto info = media::readId3v2(*bytes);
    if (info && info->frameCount == 0) {
        startNew(choice);  // padding only: nothing to keep
        return;
    }
    bytes_ = std::move(bytes);
    changes_ = choice.changes;
    changes_.dropLength = true;
    // With a track number already there, forOutput puts in no trackIfNone and shares one
    // rendering.
    hasTrack_ = info && !info->track.empty();
    raw_ = !info.has_value();
    if (raw_) {
        result.warnings.push_back(shownName(input) +
                                  ": its ID3v2 tag cannot be read; copied as it is");
    }
}

// Without createIfNone, bytes_ stays null and the outputs get no ID3v2 tag.
void FrontTag::startNew(const Id3v2Choice& choice) {
    if (choice.createIfNone) {
        bytes_ = std::make_shared<const std::vector<std::uint8_t>>();
        changes_ = choice.created;
    }
}

std::function<std::vector<std::uint8_t>()> FrontTag::forOutput(std::string trackIfNone) const {
    if (!bytes_) {
        return {};
    }
    if (raw_) {
        return [bytes = bytes_] { return *bytes; };
    }
    // Read once already, so it renders; should it not, it goes as it came.
    const auto render = [](const std::vector<std::uint8_t>& bytes,
                           const media::Id3v2Changes& changes) {
        // A created tag starts from no bytes, so a rendering that fails gives no tag.
        return media::renderId3v2(bytes, changes).value_or(bytes);
    };
    // In these cases trackIfNone is not added to the changes, so every output renders the same and
    // same_ can serve all of them.
    if (trackIfNone.empty() || hasTrack_ || changes_.track) {
        // The same tag for every output: rendered for the first, copied for the others.
        return [bytes = bytes_, changes = changes_, same = same_, render] {
            // same_ is shared by every closure of this FrontTag: the first call renders, and later
            // calls copy the result.
            if (!*same) {
                *same = render(*bytes, changes);
            }
            return **same;
        };
    }
    // Each output otherwise gets its own trackIfNone, such as "2/5", and is rendered on every
    // call.
    media::Id3v2Changes changes = changes_;
    changes.trackIfNone = std::move(trackIfNone);
    return
        [bytes = bytes_, changes = std::move(changes), render] { return render(*bytes, changes); };
}

std::function<std::vector<std::uint8_t>()> FrontTag::forSection(
    const media::Id3v2Changes& texts) const {
    if (raw_) {
        return [bytes = bytes_] { return *bytes; };
    }
    media::Id3v2Changes changes = changes_;
    changes.setTextsFrom(texts);
    changes.dropLength = true;
    return [bytes = bytes_, changes] {
        const std::vector<std::uint8_t> none;
        // With bytes_ null (no kept tag), the section's texts are rendered from no bytes, which
        // gives a new tag.
        const std::vector<std::uint8_t>& tag = bytes ? *bytes : none;
        return media::renderId3v2(tag, changes).value_or(tag);
    };
}

}  // namespace tarvolin::edit
