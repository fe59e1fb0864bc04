/*
 * Reads and rewrites ID3v2 tags held in memory, through TagLib. Each public call first silences
 * TagLib's messages and checks that the bytes start with "ID3". It then parses them through
 * Parsed, which chains a byte stream, a MemoryFile and an id3::Tag over one copy of the buffer.
 * readId3v2 copies the common texts, the pictures and the frame count out of the tag. renderId3v2
 * runs applyChanges, which edits frames through setText and setComment, then renders the tag as
 * ID3v2.3 or 2.4 bytes.
 */
#include "media/id3v2_tag.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include <array>
#include <memory>
#include <string_view>

namespace tarvolin::media {

namespace {

using TagLib::ByteVector;
using TagLib::String;
namespace id3 = TagLib::ID3v2;

// The picture types of APIC frames, by their number.
constexpr std::array<std::string_view, 21> kPictureTypes = {
    "Other",
    "File Icon",
    "Other File Icon",
    "Front Cover",
    "Back Cover",
    "Leaflet Page",
    "Media",
    "Lead Artist",
    "Artist",
    "Conductor",
    "Band",
    "Composer",
    "Lyricist",
    "Recording Location",
    "During Recording",
    "During Performance",
    "Movie Screen Capture",
    "Coloured Fish",
    "Illustration",
    "Band Logo",
    "Publisher Logo",
};

// TagLib reports what it skips in a damaged tag on stderr; a damaged input is no news to the
// user of a command that copes with it.
class Silent final : public TagLib::DebugListener {
public:
    void printMessage(const String&) override {}
};

// The listener is installed on the first call only: the static bool's initializer runs once, even
// when several threads arrive together, and silent is static so the pointer TagLib keeps stays
// valid for the whole run.
void silenceTagLib() {
    static Silent silent;
    static const bool once = (TagLib::setDebugListener(&silent), true);
    (void)once;
}

// TagLib reads a tag through a File; this one is the tag's bytes in memory.
class MemoryFile final : public TagLib::File {
public:
    // The stream is all the id3::Tag below reads; these overrides give no tag and no audio
    // properties, and saving always fails.
    explicit MemoryFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// A tag parsed from bytes, with the stream and file it was read through.
struct Parsed {
    // Members are built in declaration order (stream, file, tag), and each takes the address of
    // the one before, so that order must not change. The bytes are copied into the ByteVector with
    // their size narrowed to unsigned int, and the tag is read from offset 0.
    explicit Parsed(std::span<const std::uint8_t> bytes)
        : stream(ByteVector(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<unsigned int>(bytes.size()))),
          file(&stream),
          tag(&file, 0) {}

    // TagLib keeps an empty tag for a header it refuses: no "ID3", a version beyond 2.4, size
    // bytes that are not syncsafe.
    bool valid() const {
        const id3::Header& h = *tag.header();
        return h.tagSize() > 0 && h.majorVersion() >= 2 && h.majorVersion() <= 4;
    }

    TagLib::ByteVectorStream stream;
    MemoryFile file;
    id3::Tag tag;
};

bool startsWithId3(std::span<const std::uint8_t> bytes) {
    // Ten bytes is the length of an ID3v2 header; shorter input, or any other first three bytes,
    // is refused before TagLib sees it.
    return bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
}

std::string utf8(const String& s) {
    return s.to8Bit(true);
}

std::string firstText(const id3::Tag& tag, const char* id) {
    const id3::FrameList& frames = tag.frameList(id);
    return frames.isEmpty() ? std::string() : utf8(frames.front()->toString());
}

std::vector<Id3v2Picture> pictures(const id3::Tag& tag) {
    std::vector<Id3v2Picture> found;
    for (const id3::Frame* frame : tag.frameList("APIC")) {
        const auto* apic = dynamic_cast<const id3::AttachedPictureFrame*>(frame);
        if (apic == nullptr) {
            continue;
        }
        // Type numbers past the table, 21 and up, are reported as "Other"; size counts the picture
        // data alone.
        const auto type = static_cast<std::size_t>(apic->type());
        found.push_back(
            {.type = std::string(type < kPictureTypes.size() ? kPictureTypes[type] : "Other"),
             .mimeType = utf8(apic->mimeType()),
             .size = apic->picture().size()});
    }
    return found;
}

// nullopt does nothing. Any set value first removes every frame with this ID, so an empty text
// leaves none and a non-empty one leaves exactly one UTF-8 frame, owned by the tag once released
// to addFrame.
void setText(id3::Tag& tag, const char* id, const std::optional<std::string>& text) {
    if (!text) {
        return;
    }
    tag.removeFrames(id);
    if (!text->empty()) {
        auto frame = std::make_unique<id3::TextIdentificationFrame>(ByteVector(id), String::UTF8);
        frame->setText(String(*text, String::UTF8));
        tag.addFrame(frame.release());
    }
}

// The first comment gets the new text; the others (other languages, descriptions) stay.
void setComment(id3::Tag& tag, const std::optional<std::string>& text) {
    if (!text) {
        return;
    }
    // An empty text removes every COMM frame, not only the first. Otherwise the first COMM takes
    // the text and UTF-8 and keeps its language and description. A new English COMM is added when
    // the tag has none, or when its first does not cast to a CommentsFrame.
    const id3::FrameList& comments = tag.frameList("COMM");
    if (text->empty()) {
        tag.removeFrames("COMM");
        return;
    }
    auto* first =
        comments.isEmpty() ? nullptr : dynamic_cast<id3::CommentsFrame*>(comments.front());
    if (first == nullptr) {
        auto frame = std::make_unique<id3::CommentsFrame>(String::UTF8);
        frame->setLanguage("eng");
        first = frame.get();
        tag.addFrame(frame.release());
    }
    first->setTextEncoding(String::UTF8);
    first->setText(String(*text, String::UTF8));
}

void applyChanges(id3::Tag& tag, const Id3v2Changes& changes) {
    setText(tag, "TIT2", changes.title);
    setText(tag, "TPE1", changes.artist);
    setText(tag, "TALB", changes.album);
    setText(tag, "TDRC", changes.year);
    setText(tag, "TCON", changes.genre);
    setText(tag, "TRCK", changes.track);
    setComment(tag, changes.comment);
    // This runs after the track change and only when track is nullopt, so the frame is added only
    // if no TRCK is left. It is written in the default encoding, and setsText ignores trackIfNone,
    // so it alone never forces ID3v2.4. Example: with trackIfNone "3" and no TRCK, the tag gains
    // TRCK "3"; a tag with TRCK "7" keeps "7".
    if (!changes.track && !changes.trackIfNone.empty() && tag.frameList("TRCK").isEmpty()) {
        auto frame = std::make_unique<id3::TextIdentificationFrame>(ByteVector("TRCK"));
        frame->setText(String(changes.trackIfNone));
        tag.addFrame(frame.release());
    }
    if (changes.dropLength) {
        tag.removeFrames("TLEN");
    }
}

std::vector<std::uint8_t> bytesOf(const ByteVector& v) {
    return {reinterpret_cast<const std::uint8_t*>(v.data()),
            reinterpret_cast<const std::uint8_t*>(v.data()) + v.size()};
}

}  // namespace

bool Id3v2Changes::setsText() const {
    return title || artist || album || year || comment || genre || track;
}

void Id3v2Changes::setTextsFrom(const Id3v2Changes& over, bool keepOnEmpty) {
    // Walks the seven text fields through pointers to members; a nullopt in over never changes
    // this. Example: when over.title is "", keepOnEmpty leaves this title as it is, while without
    // it this title becomes "" and so removes TIT2.
    for (auto field :
         {&Id3v2Changes::title, &Id3v2Changes::artist, &Id3v2Changes::album, &Id3v2Changes::year,
          &Id3v2Changes::comment, &Id3v2Changes::genre, &Id3v2Changes::track}) {
        if (over.*field && !(keepOnEmpty && (over.*field)->empty())) {
            this->*field = over.*field;
        }
    }
}

std::optional<Id3v2Info> readId3v2(std::span<const std::uint8_t> bytes) {
    silenceTagLib();
    if (!startsWithId3(bytes)) {
        return std::nullopt;
    }
    const Parsed parsed(bytes);
    if (!parsed.valid()) {
        return std::nullopt;
    }
    const id3::Tag& tag = parsed.tag;
    return Id3v2Info{.version = static_cast<int>(tag.header()->majorVersion()),
                     .size = tag.header()->completeTagSize(),
                     .title = utf8(tag.title()),
                     .artist = utf8(tag.artist()),
                     .album = utf8(tag.album()),
                     .year = firstText(tag, "TDRC"),
                     .track = firstText(tag, "TRCK"),
                     .genre = utf8(tag.genre()),
                     .comment = utf8(tag.comment()),
                     .pictures = pictures(tag),
                     .frameCount = tag.frameList().size()};
}

std::optional<std::vector<std::uint8_t>> renderId3v2(std::span<const std::uint8_t> bytes,
                                                     const Id3v2Changes& changes) {
    silenceTagLib();
    // No input means a new tag. If the changes add no frame to it, the result is an empty vector,
    // not nullopt.
    if (bytes.empty()) {
        id3::Tag tag;
        applyChanges(tag, changes);
        return tag.frameList().isEmpty() ? std::vector<std::uint8_t>{}
                                         : bytesOf(tag.render(id3::v4));
    }
    if (!startsWithId3(bytes)) {
        return std::nullopt;
    }
    Parsed parsed(bytes);
    if (!parsed.valid()) {
        return std::nullopt;
    }
    applyChanges(parsed.tag, changes);
    if (parsed.tag.frameList().isEmpty()) {
        return std::vector<std::uint8_t>{};  // nothing left to keep
    }
    // A 2.3 tag stays 2.3 only when no text is set, for example when the changes only drop TLEN.
    // An engaged empty text counts as set, and a 2.3 tag with a title set, like any 2.2 tag, is
    // written as 2.4.
    const bool keepV3 = parsed.tag.header()->majorVersion() == 3 && !changes.setsText();
    return bytesOf(parsed.tag.render(keepV3 ? id3::v3 : id3::v4));
}

}  // namespace tarvolin::media
