#pragma once

// ID3v2 tags through TagLib: what a tag holds, for the information shown about a file, and a
// tag rendered into memory with some frames changed, for the bytes in front of an output's
// audio. Nothing of TagLib shows here, so it can be replaced in id3v2_tag.cpp alone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvolin::media {

struct Id3v2Picture {
    std::string type{};      // "Front Cover", "Back Cover", "Other", ...
    std::string mimeType{};  // "image/jpeg"
    std::int64_t size = 0;   // bytes of the picture itself
};

// The texts of the frames most programs show, in UTF-8 (empty for a frame the tag lacks).
struct Id3v2Info {
    int version = 0;                       // 2, 3 or 4: ID3v2.2, 2.3, 2.4
    std::int64_t size = 0;                 // the whole tag as its header gives it, header included
    std::string title{};                   // TIT2
    std::string artist{};                  // TPE1
    std::string album{};                   // TALB
    std::string year{};                    // TDRC (TYER in 2.3)
    std::string track{};                   // TRCK
    std::string genre{};                   // TCON, with "(17)" style numbers turned into names
    std::string comment{};                 // the first COMM
    std::vector<Id3v2Picture> pictures{};  // every APIC, in order
    std::size_t frameCount = 0;            // frames of every kind; 0 for a tag of padding only
};

// Reads the ID3v2 tag that starts at tag[0] ("ID3..."); nullopt when these bytes do not
// start with a tag TagLib can read (no "ID3", a header it refuses).
std::optional<Id3v2Info> readId3v2(std::span<const std::uint8_t> tag);

// What a rendered tag changes. A text set replaces the frame's texts (written in UTF-8, which
// makes the tag an ID3v2.4 one); an empty text removes the frame; nullopt leaves it alone.
struct Id3v2Changes {
    std::optional<std::string> title{};
    std::optional<std::string> artist{};
    std::optional<std::string> album{};
    std::optional<std::string> year{};
    std::optional<std::string> comment{};
    std::optional<std::string> genre{};
    std::optional<std::string> track{};
    std::string trackIfNone{};  // TRCK when the tag has none and track is not set
    bool dropLength = false;    // remove TLEN: the length of another file
    // Whether anything is set in UTF-8 (and so the tag is written as ID3v2.4).
    bool setsText() const;
    // Every text that over sets, set here too; with keepOnEmpty, an empty text of over leaves
    // this one's as it is instead of removing the frame.
    void setTextsFrom(const Id3v2Changes& over, bool keepOnEmpty = false);
};

// The tag at tag[0] (none when tag is empty: a new tag) with changes made, rendered as the
// version it had where TagLib writes that one (2.3, 2.4), else as 2.4, and as 2.4 whenever
// changes set a text. Empty when the tag ends up without frames (a tag of nothing but
// padding is not worth keeping); nullopt when readId3v2 would refuse tag.
std::optional<std::vector<std::uint8_t>> renderId3v2(std::span<const std::uint8_t> tag,
                                                     const Id3v2Changes& changes);

}  // namespace tarvolin::media
