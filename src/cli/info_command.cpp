#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>

#include "cli/cli.h"
#include "cli/edit_support.h"
#include "cli/text.h"
#include "core/errors.h"
#include "core/frame_header.h"
#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "edit/file_info.h"
#include "edit/id3v2_tags.h"
#include "edit/lengths.h"
#include "edit/writer/frame_positions.h"

namespace tarvolin::cli {

namespace {

using edit::ByteStretch;
using edit::InfoRow;
constexpr std::array<Option, 2> kOptions = {{
    {.name = "--json"},
    {.name = "--exact"},
}};

// Wide enough for the longest caption, "Length of Song:", and a space.
constexpr std::size_t kCaptionWidth = 17;

void printRow(std::ostream& out, std::string_view caption, std::string_view value) {
    out << caption;
    if (!value.empty()) {
        out << std::string(kCaptionWidth - std::min(caption.size(), kCaptionWidth - 1), ' ')
            << printable(value);
    }
    out << '\n';
}

std::string stretchText(const ByteStretch& s, std::string_view where) {
    return "bytes " + std::to_string(s.first) + "-" + std::to_string(s.last) + " (" +
           std::to_string(s.size()) + (s.size() == 1 ? " byte) " : " bytes) ") + std::string(where);
}

std::string nonMpegDataText(const core::Mp3FileRecord& record) {
    const auto leading = edit::leadingData(record);
    const auto trailing = edit::trailingData(record);
    if (!leading && !trailing) {
        return "None";
    }
    std::string text = leading ? stretchText(*leading, "before the audio") : "";
    if (trailing) {
        text += (leading ? "; " : "") + stretchText(*trailing, "after the audio");
    }
    return text;
}

// What info shows of one file: its record, or why there is none.
struct Inspected {
    core::Mp3FileRecord record{};
    std::string error{};  // empty: the file is MPEG audio
    bool countExact = false;
    std::int64_t frames = 0;  // the audio frames, as far as the scan or the walk knows them
    std::optional<media::Id3v2Info> id3v2{};

    double durationSeconds() const {
        return static_cast<double>(frames) * core::frameSeconds(record);
    }
};

// "59:59.98", or "about 59:59.98" while the count is the scan's estimate.
std::string durationText(const Inspected& found) {
    return (found.countExact ? "" : "about ") + edit::clockText(found.durationSeconds());
}

std::string pictureText(const media::Id3v2Picture& p) {
    return p.type + ", " + p.mimeType + ", " + std::to_string(p.size) + " bytes";
}

// Only for a file that has a tag, under captions of their own.
void printId3v2(std::ostream& out, const Inspected& found) {
    if (!found.record.hasId3v2) {
        return;
    }
    const auto& tag = found.id3v2;
    if (!tag) {
        printRow(out, "ID3v2 Tag:", "not readable");
        return;
    }
    printRow(
        out, "ID3v2 Tag:",
        "version 2." + std::to_string(tag->version) + ", " + std::to_string(tag->size) + " bytes");
    const std::pair<std::string_view, const std::string*> rows[] = {
        {"ID3v2 Title:", &tag->title},     {"ID3v2 Artist:", &tag->artist},
        {"ID3v2 Album:", &tag->album},     {"ID3v2 Year:", &tag->year},
        {"ID3v2 Track:", &tag->track},     {"ID3v2 Genre:", &tag->genre},
        {"ID3v2 Comment:", &tag->comment},
    };
    for (const auto& [caption, text] : rows) {
        printRow(out, caption, *text);
    }
    for (const media::Id3v2Picture& p : tag->pictures) {
        printRow(out, "Picture:", pictureText(p));
    }
}

void printText(std::ostream& out, std::string_view file, const Inspected& found) {
    const core::Mp3FileRecord& record = found.record;
    printRow(out, "File:", quotedPath(file));
    for (const InfoRow& row : edit::mpegInfoRows(record)) {
        printRow(out, row.caption, row.value);
        if (row.caption == "Length of Song:") {
            printRow(out, "Duration:", durationText(found));
        }
    }
    for (const InfoRow& row : edit::tagRows(record)) {
        printRow(out, row.caption, row.value);
    }
    printRow(out, "Non-Mpeg Data:", nonMpegDataText(record));
    printId3v2(out, found);
}

// The tag as an object; null for none (or one that cannot be read).
std::string id3v2Json(const std::optional<media::Id3v2Info>& tag) {
    if (!tag) {
        return "null";
    }
    JsonObject o;
    o.addNumber("version", tag->version);
    o.addNumber("size", tag->size);
    o.addString("title", tag->title);
    o.addString("artist", tag->artist);
    o.addString("album", tag->album);
    o.addString("year", tag->year);
    o.addString("track", tag->track);
    o.addString("genre", tag->genre);
    o.addString("comment", tag->comment);
    std::string pictures = "[";
    for (const media::Id3v2Picture& p : tag->pictures) {
        JsonObject picture;
        picture.addString("type", p.type);
        picture.addString("mimeType", p.mimeType);
        picture.addNumber("size", p.size);
        pictures += (pictures.size() > 1 ? "," : "") + picture.text();
    }
    o.addJson("pictures", pictures + "]");
    return o.text();
}

// A scan takes the count from a Xing or VBRI frame; without one it divides the audio's size by
// the first frame's length, which misses frames of other bit rates and junk between frames.
bool countFromHeader(const core::Mp3FileRecord& scanned) {
    return scanned.isVbr() && scanned.frameCount != 0;
}

// The record the writing commands plan on, which takes the analysed count (the frames found and
// one more, as a save leaves it) where the scan had none or a wrong one (see analysedRecord). A
// file of one bit rate keeps the scan's way of counting, but the frames found replace the
// estimate, which junk between frames or a cut-off stream would throw out. frames: the frames
// found.
core::Mp3FileRecord walked(const core::Mp3FileRecord& scanned, Io& io, std::int64_t& frames) {
    InterruptibleProgress progress(io, false);
    const edit::FramePositions positions = edit::analyse(scanned, progress);
    core::Mp3FileRecord record = positions.record;
    frames = positions.count();
    if (!record.isVbr()) {
        record.frameCount = frames;
    }
    return record;
}

Inspected inspect(const std::string& file, bool exact, Io& io) {
    Inspected found;
    try {
        if (!core::scanMp3File(file, found.record)) {
            found.error = notMpegReason(file);
        } else if (exact) {
            found.record = walked(found.record, io, found.frames);
            found.countExact = true;
        } else {
            found.countExact = countFromHeader(found.record);
            found.frames = found.record.frameCount;
        }
        if (found.error.empty()) {
            found.id3v2 = edit::id3v2Info(found.record);
        }
    } catch (const core::Cancelled&) {
        throw;                               // stopped by a signal: the whole command ends
    } catch (const std::runtime_error& e) {  // IoError, or a path the system rejects
        found.record = {};
        found.error = e.what();
    }
    return found;
}

// A tag text as it reads: the NUL padding of the ID3v1 field cut off.
std::string_view unpadded(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// The fields a script wants rather than the record's indexes: rates in Hz and kb/s, the length
// in seconds, the genre's name, the ID3v1 texts without their padding.
void addTypedFields(JsonObject& o, const Inspected& found) {
    const core::Mp3FileRecord& r = found.record;
    if (!found.error.empty()) {
        return;
    }
    o.addNumber("sampleRateHz", core::sampleRateHz(r.versionIndex, r.sampleRateIndex));
    if (r.isVbr()) {
        o.addNull("bitrateKbps");
    } else {
        o.addNumber("bitrateKbps", std::atoi(r.bitRateText.c_str()));
    }
    o.addReal("durationSeconds", found.durationSeconds(), 3);
    const bool hasGenre = r.genreItem > 0 && r.genreItem <= std::ssize(core::genreNames);
    if (hasGenre) {
        o.addString("genre", core::genreNames[static_cast<std::size_t>(r.genreItem - 1)]);
    } else {
        o.addNull("genre");
    }
    if (!r.hasId3v1) {
        o.addNull("id3v1");
        return;
    }
    JsonObject tag;
    tag.addString("title", unpadded(r.title));
    tag.addString("artist", unpadded(r.artist));
    tag.addString("album", unpadded(r.album));
    tag.addString("year", unpadded(r.year));
    tag.addString("comment", unpadded(r.comment));
    o.addJson("id3v1", tag.text());
}

// Every field of the record under its own name, in the record's order.
void printJson(std::ostream& out, std::string_view file, const Inspected& found) {
    const core::Mp3FileRecord& r = found.record;
    JsonObject o;
    const std::string path = r.isOpen() ? r.path.string() : std::string(file);
    o.addString("path", path);
    if (!isValidUtf8(path)) {
        o.addString("pathBytes", hexBytes(path));  // "path" cannot hold these bytes
    }
    o.addBool("accepted", found.error.empty());
    if (!found.error.empty()) {
        o.addString("error", found.error);
    }
    o.addNumber("fileSize", r.fileSize);
    o.addNumber("versionIndex", r.versionIndex);
    o.addNumber("layerIndex", r.layerIndex);
    o.addString("bitRateText", r.bitRateText);
    o.addNumber("sampleRateIndex", r.sampleRateIndex);
    o.addNumber("channelMode", r.channelMode);
    o.addNumber("emphasis", r.emphasis);
    o.addNumber("copyrightBit", r.copyrightBit);
    o.addNumber("originalBit", r.originalBit);
    o.addNumber("privateBit", r.privateBit);
    o.addNumber("protectionBit", r.protectionBit);
    o.addNumber("modeExtension", r.modeExtension);
    o.addNumber("audioStart", r.audioStart);
    o.addNumber("audioEnd", r.audioEnd);
    o.addBool("hasId3v1", r.hasId3v1);
    o.addBool("hasId3v2", r.hasId3v2);
    o.addString("title", r.title);
    o.addString("artist", r.artist);
    o.addString("album", r.album);
    o.addString("year", r.year);
    o.addString("comment", r.comment);
    o.addNumber("genreItem", r.genreItem);
    o.addNumber("frameCount", r.frameCount);
    o.addBool("frameCountExact", found.countExact);
    o.addNumber("leadingDataStart", r.leadingDataStart);
    o.addNumber("leadingDataEnd", r.leadingDataEnd);
    o.addNumber("lastAudioByte", r.lastAudioByte);
    o.addNumber("trailingDataEnd", r.trailingDataEnd);
    o.addJson("id3v2", id3v2Json(found.id3v2));
    addTypedFields(o, found);
    out << o.text() << '\n';
}

int runInfo(const Args& args, Io& io) {
    const ParsedArgs parsed = parseArgs(args, kOptions);
    if (parsed.positionals().empty()) {
        throw UsageError("no file given");
    }
    const bool json = parsed.has("--json");
    const bool exact = parsed.has("--exact");
    int status = kExitOk;
    bool first = true;
    for (const std::string& file : parsed.positionals()) {
        const Inspected found = inspect(file, exact, io);
        if (!found.error.empty()) {
            io.err << kProgramName << ": " << quotedPath(file) << ": " << found.error << '\n';
            status = kExitFailure;
        }
        if (json) {
            printJson(io.out, file, found);
        } else if (found.error.empty()) {
            io.out << (first ? "" : "\n");
            printText(io.out, file, found);
            first = false;
        }
    }
    return status;
}

}  // namespace

const Command infoCommand = {
    "info",
    "show what the program sees in MP3 files: header, frames, tag, non-MPEG data",
    "Usage: tarvolin-cli info [--json] [--exact] FILE...\n"
    "Shows, for each FILE, the MPEG information (size, type, bit rate, sampling rate, frame\n"
    "count, length, the duration from the frames and the file's own frame length (\"about\"\n"
    "while the count is estimated), channel mode, emphasis, mode extension, copyright, original, "
    "private and\n"
    "check-sum flags), the ID3v1 tag texts and genre, where bytes that are not MPEG audio\n"
    "lie, and for a file with an ID3v2 tag its version, size, texts and pictures (rows of\n"
    "their own: \"ID3v2 Title:\", \"Picture:\"). A file that is not MPEG audio is reported on\n"
    "stderr as \"Not An MPEG File\"; the other files are still shown and the exit status\n"
    "is 1. A name holding control characters\n"
    "or bytes that are not UTF-8 is shown as the shell's $'...' quoting gives it back.\n"
    "\n"
    "Options:\n"
    "  --json   print one JSON object per line and file, holding every field of the scan\n"
    "           (1-based byte positions), \"accepted\": whether the file is MPEG audio, and\n"
    "           \"frameCountExact\": false when the frame count is estimated from the first\n"
    "           frame's bit rate (a file without a Xing or VBRI frame giving the count);\n"
    "           for a name that is not UTF-8, \"pathBytes\" holds its bytes in hexadecimal;\n"
    "           \"id3v2\" is the ID3v2 tag (version, size, texts, pictures) or null;\n"
    "           then typed fields: \"sampleRateHz\", \"bitrateKbps\" (null for VBR),\n"
    "           \"durationSeconds\" (frames times the file's own frame length), \"genre\"\n"
    "           (the ID3v1 genre's name, or null) and \"id3v1\" (its texts without padding,\n"
    "           or null). docs/info-json.md describes every field\n"
    "  --exact  walk every frame of each file, as the writing commands do before they plan:\n"
    "           a file whose bit rate changes without a Xing frame shows as VBR; it and a file\n"
    "           whose Xing frame holds no count take the frames found plus one (as a save\n"
    "           counts them), any other file without a Xing or VBRI frame the frames found.\n"
    "           Slower: it reads each file whole\n",
    runInfo,
};

}  // namespace tarvolin::cli
