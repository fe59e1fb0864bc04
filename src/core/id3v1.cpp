/*
 * Converts between Id3v1Fields and the fixed 128-byte ID3v1 tag. buildId3v1Tag lays the five text
 * fields and the genre byte into place, parseId3v1Tag reads them back, and writeId3v1Tag appends a
 * built tag to an existing file. Text is held as UTF-8 in the fields and as Latin-1 in the tag. On
 * the way out, utf8ToLatin1 and padRight shape each field; on the way in, withoutTrailingBlanks
 * and latin1ToUtf8 undo that. Both directions walk the same kTextFields layout table, so each
 * field's offset and width are stated once. Genres travel as item numbers one above the genre
 * byte, and genreItemNamed maps a name to such a number.
 */
#include "core/id3v1.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/file_writer.h"

namespace tarvolin::core {

// Entry i is the name of genre byte i, so the 148 names cover bytes 0 to kLastGenreByte. The genre
// item numbers in Id3v1Fields are one higher, which leaves item 0 for "no genre".
constexpr std::array<std::string_view, 148> genreNames = {"Blues",
                                                          "Classic Rock",
                                                          "Country",
                                                          "Dance",
                                                          "Disco",
                                                          "Funk",
                                                          "Grunge",
                                                          "Hip-Hop",
                                                          "Jazz",
                                                          "Metal",
                                                          "New Age",
                                                          "Oldies",
                                                          "Other",
                                                          "Pop",
                                                          "R&B",
                                                          "Rap",
                                                          "Reggae",
                                                          "Rock",
                                                          "Techno",
                                                          "Industrial",
                                                          "Alternative",
                                                          "Ska",
                                                          "Death Metal",
                                                          "Pranks",
                                                          "Soundtrack",
                                                          "Euro-Techno",
                                                          "Ambient",
                                                          "Trip Hop",
                                                          "Vocal",
                                                          "Jazz+Funk",
                                                          "Fusion",
                                                          "Trance",
                                                          "Classical",
                                                          "Instrumental",
                                                          "Acid",
                                                          "House",
                                                          "Game",
                                                          "Sound Clip",
                                                          "Gospel",
                                                          "Noise",
                                                          "Alt. Rock",
                                                          "Bass",
                                                          "Soul",
                                                          "Punk",
                                                          "Space",
                                                          "Meditative",
                                                          "Instrumental Pop",
                                                          "Instrumental Rock",
                                                          "Ethnic",
                                                          "Gothic",
                                                          "Darkwave",
                                                          "Techno-Industrial",
                                                          "Electronic",
                                                          "Pop-Folk",
                                                          "Eurodance",
                                                          "Dream",
                                                          "Southern Rock",
                                                          "Comedy",
                                                          "Cult",
                                                          "Gangsta Rap",
                                                          "Top 40",
                                                          "Christian Rap",
                                                          "Pop/Funk",
                                                          "Jungle",
                                                          "Native American",
                                                          "Cabaret",
                                                          "New Wave",
                                                          "Phychedelic",
                                                          "Rave",
                                                          "Showtunes",
                                                          "Trailer",
                                                          "Lo-Fi",
                                                          "Tribal",
                                                          "Acid Punk",
                                                          "Acid Jazz",
                                                          "Polka",
                                                          "Retro",
                                                          "Musical",
                                                          "Rock & Roll",
                                                          "Hard Rock",
                                                          "Folk",
                                                          "Folk/Rock",
                                                          "National Folk",
                                                          "Swing",
                                                          "Fast-Fusion",
                                                          "Bebob",
                                                          "Latin",
                                                          "Revival",
                                                          "Celtic",
                                                          "Bluegrass",
                                                          "Avantegarde",
                                                          "Gothic Rock",
                                                          "Progressive Rock",
                                                          "Psychedelic Rock",
                                                          "Symphonic Rock",
                                                          "Slow Rock",
                                                          "Big Band",
                                                          "Chorus",
                                                          "Easy Listening",
                                                          "Acoustic",
                                                          "Humour",
                                                          "Speech",
                                                          "Chanson",
                                                          "Opera",
                                                          "Chamber Music",
                                                          "Sonata",
                                                          "Symphony",
                                                          "Booty Bass",
                                                          "Primus",
                                                          "Porn Groove",
                                                          "Satire",
                                                          "Slow Jam",
                                                          "Club",
                                                          "Tango",
                                                          "Samba",
                                                          "Folklore",
                                                          "Ballad",
                                                          "Power Ballad",
                                                          "Rhythmic Soul",
                                                          "Freestyle",
                                                          "Duet",
                                                          "Punk Rock",
                                                          "Drum Solo",
                                                          "A Capella",
                                                          "Euro-House",
                                                          "Dance Hall",
                                                          "Goa",
                                                          "Drum & Bass",
                                                          "Club-House",
                                                          "Hardcore",
                                                          "Terror",
                                                          "indie",
                                                          "Brit Pop",
                                                          "Negerpunk",
                                                          "Polsk Punk",
                                                          "Beat",
                                                          "Christian Gangsta Rap",
                                                          "Heavy Metal",
                                                          "Black Metal",
                                                          "Crossover",
                                                          "Comteporary Christian",
                                                          "Christian Rock",
                                                          "Merengue",
                                                          "Salsa",
                                                          "Trash Metal",
                                                          "Anime",
                                                          "JPop",
                                                          "Synth Pop"};

namespace {

// Written to the genre byte when the item number has no name. Because it is above kLastGenreByte,
// it parses back as item 0.
constexpr std::uint8_t kNoGenre = 255;
constexpr int kLastGenreByte = 147;

// Field layout of the 128 tag bytes: offset and length of each text.
struct TextField {
    std::size_t offset;
    std::size_t length;
    // Pointer to the Id3v1Fields string this field fills, so building and parsing can share one
    // loop over the table.
    std::string Id3v1Fields::*member;
};
// "TAG" fills bytes 0 to 2. The fields then run back to back: title 3 to 32, artist 33 to 62,
// album 63 to 92, year 93 to 96, comment 97 to 126. The genre byte at 127 ends the 128 bytes.
constexpr std::array<TextField, 5> kTextFields = {{
    {3, 30, &Id3v1Fields::title},
    {33, 30, &Id3v1Fields::artist},
    {63, 30, &Id3v1Fields::album},
    {93, 4, &Id3v1Fields::year},
    {97, 30, &Id3v1Fields::comment},
}};
constexpr std::size_t kGenreOffset = 127;

// Appends the code point of the UTF-8 sequence at text[i] to out as one Latin-1 byte, or '?'.
// Returns the length of the sequence; a broken sequence counts as one byte.
std::size_t appendAsLatin1(std::string_view text, std::size_t i, std::string& out) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        out += static_cast<char>(lead);
        return 1;
    }
    // A lead byte from 0x80 to 0xBF is a continuation byte standing alone, so it gets length 0 and
    // becomes '?'.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A sequence cut off by the end of the text, or a lead byte of 0xF8 or above, also becomes a
    // single '?'. Only the lead byte is consumed, so each stray continuation byte after it becomes
    // its own '?' on the next calls.
    if (length == 0 || i + length > text.size() || lead >= 0xF8) {
        out += '?';
        return 1;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // A byte that is not of the form 10xxxxxx ends the sequence early. Only the lead is
        // consumed, so that byte is read again as a new lead on the next call.
        if ((next & 0xC0) != 0x80) {
            out += '?';
            return 1;
        }
        // Example: "é" is C3 A9. 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9, which is the Latin-1
        // byte for é.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // A character above U+00FF has no Latin-1 byte. Its whole sequence is consumed but becomes one
    // '?', so each such character takes one byte in the tag.
    out += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
    return length;
}

// Only spaces are stripped. A field that is all spaces gives an empty view.
std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

// genreItem 0 means no genre, so a default-constructed Id3v1Fields is empty.
bool Id3v1Fields::empty() const {
    return title.empty() && artist.empty() && album.empty() && year.empty() && comment.empty() &&
           genreItem == 0;
}

// Cuts text to length bytes or fills it out with spaces, so the result is always exactly length
// bytes. buildId3v1Tag calls it after conversion to Latin-1, where one byte is one character, so
// the cut never splits a character.
std::string padRight(std::string_view text, std::size_t length) {
    std::string out(text.substr(0, length));
    out.resize(length, ' ');
    return out;
}

std::string utf8ToLatin1(std::string_view utf8) {
    std::string out;
    // Each step appends one byte and consumes at least one, so the output is never longer than the
    // input and this reserve is enough.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        i += appendAsLatin1(utf8, i, out);
    }
    return out;
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    // Bytes from 0x80 up become two UTF-8 bytes; for example, 0xE9 becomes C3 A9. Twice the input
    // length is therefore the largest possible output.
    out.reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::array<std::uint8_t, kId3v1Size> buildId3v1Tag(const Id3v1Fields& fields) {
    // Zero-filled at the start. Every text field is then overwritten with its full padded width,
    // so only the genre byte is still to be set after the loop.
    std::array<std::uint8_t, kId3v1Size> tag{};
    std::memcpy(tag.data(), "TAG", 3);
    for (const auto& f : kTextFields) {
        const std::string bytes = padRight(utf8ToLatin1(fields.*f.member), f.length);
        std::memcpy(tag.data() + f.offset, bytes.data(), f.length);
    }
    const int item = fields.genreItem;
    // Items 1 to 148 become bytes 0 to 147; for example, item 18 becomes byte 17, "Rock". Item 0
    // and any out-of-range item become kNoGenre.
    tag[kGenreOffset] =
        item >= 1 && item <= kLastGenreByte + 1 ? static_cast<std::uint8_t>(item - 1) : kNoGenre;
    return tag;
}

// bytes must point at the 128 tag bytes. Without the "TAG" mark it returns false and leaves fields
// untouched.
bool parseId3v1Tag(const std::uint8_t* bytes, Id3v1Fields& fields) {
    if (std::memcmp(bytes, "TAG", 3) != 0) {
        return false;
    }
    for (const auto& f : kTextFields) {
        const std::string_view raw(reinterpret_cast<const char*>(bytes + f.offset), f.length);
        fields.*f.member = latin1ToUtf8(withoutTrailingBlanks(raw));
    }
    const int genre = bytes[kGenreOffset];
    // Any byte above 147, kNoGenre included, becomes item 0. A tag built with no genre therefore
    // parses back with no genre.
    fields.genreItem = genre <= kLastGenreByte ? genre + 1 : 0;
    return true;
}

bool writeId3v1Tag(const std::filesystem::path& path, const Id3v1Fields& fields) {
    // A tag with no text and no genre is not written at all. The false return tells the caller
    // that the file was left as it was.
    if (fields.empty()) {
        return false;
    }
    const auto tag = buildId3v1Tag(fields);
    // The caller has just written the file: append to it, never create one.
    FileWriter out(path, FileWriter::Mode::Append);
    out.write(tag.data(), tag.size());
    out.close();
    return true;
}

// Compares whole names case-insensitively. The four-iterator std::equal also requires equal
// lengths, so "Rock" does not match "Rock & Roll". The first match in table order wins. Example:
// "rock" matches entry 17 and returns item 18. A name not in the table returns 0, the same as no
// genre.
int genreItemNamed(std::string_view name) {
    const auto sameName = [name](std::string_view known) {
        return std::equal(known.begin(), known.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    };
    const auto it = std::find_if(genreNames.begin(), genreNames.end(), sameName);
    return it == genreNames.end() ? 0 : static_cast<int>(it - genreNames.begin()) + 1;
}

}  // namespace tarvolin::core
