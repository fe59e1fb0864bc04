/*
 * Turns an opened Mp3FileRecord into the caption and value texts of the information and tag
 * panels, and locates any non-audio bytes before or after the audio. Index fields go through
 * nameAt, so an out-of-range value yields empty text. Tag texts are cut at their first NUL, the
 * way a text box would show them.
 */
#include "edit/file_info.h"

#include "core/frame_header.h"
#include "core/id3v1.h"

namespace tarvolin::edit {

namespace {

// Name tables are indexed by two-bit fields; an empty record holds zeros, never anything larger,
// but a stray value must not read outside the table.
std::string_view nameAt(const std::array<std::string_view, 4>& table, int index) {
    return index >= 0 && index < 4 ? table[static_cast<std::size_t>(index)] : std::string_view{};
}

std::string yesNo(bool yes) {
    return yes ? "Yes" : "No";
}

}  // namespace

std::string samplingRateText(int hertz) {
    std::string text = std::to_string(hertz / 1000);
    // Adding 1000 keeps the remainder's leading zeros, and the first digit is then dropped: 44100
    // gives "100", trimmed to "1", so "44.1 kHz"; 48000 gives "000", trimmed to nothing, so "48
    // kHz".
    std::string fraction = std::to_string(1000 + hertz % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    if (!fraction.empty()) {
        text += "." + fraction;
    }
    return text + " kHz";
}

std::string_view genreName(int genreItem) {
    // Item 0 and anything past the list give empty text; item i shows name i - 1.
    if (genreItem < 1 || genreItem > static_cast<int>(core::genreNames.size())) {
        return {};
    }
    return core::genreNames[static_cast<std::size_t>(genreItem - 1)];
}

std::string_view shownText(std::string_view text) {
    // Without a NUL, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

core::Id3v1Fields shownFields(const core::Mp3FileRecord& r) {
    return {std::string(shownText(r.title)),   std::string(shownText(r.artist)),
            std::string(shownText(r.album)),   std::string(shownText(r.year)),
            std::string(shownText(r.comment)), r.genreItem};
}

std::array<InfoRow, kMpegInfoRowCount> mpegInfoRows(const core::Mp3FileRecord& r) {
    const std::string type = std::string(nameAt(core::versionNames, r.versionIndex)) + " " +
                             std::string(nameAt(core::layerNames, r.layerIndex));
    // A VBR text is shown as stored, without the kbps unit.
    const std::string bitRate = r.isVbr() ? r.bitRateText : r.bitRateText + " kbps";
    return {{
        {"Size:", std::to_string(r.fileSize) + " bytes"},
        {"Type:", type},
        {"Bit Rate:", bitRate},
        {"Sampling Rate:", samplingRateText(core::sampleRateHz(r.versionIndex, r.sampleRateIndex))},
        {"No. Frames:", std::to_string(r.frameCount)},
        {"Length of Song:", std::to_string(core::songSeconds(r.frameCount)) + " secs"},
        {"Channel Mode:", std::string(nameAt(core::channelModeNames, r.channelMode))},
        {"Emphasis:", std::string(nameAt(core::emphasisNames, r.emphasis))},
        {"Mode Extension:", std::string(nameAt(core::modeExtensionNames, r.modeExtension))},
        {"Copyrighted:", yesNo(r.copyrightBit != 0)},
        {"Original:", yesNo(r.originalBit != 0)},
        {"Private:", yesNo(r.privateBit != 0)},
        {"Check Sum:", yesNo(r.protectionBit == 0)},
    }};
}

std::array<InfoRow, kTagRowCount> tagRows(const core::Mp3FileRecord& r) {
    core::Id3v1Fields shown = shownFields(r);
    return {{
        {"Title:", std::move(shown.title)},
        {"Artist:", std::move(shown.artist)},
        {"Album:", std::move(shown.album)},
        {"Year:", std::move(shown.year)},
        {"Comment:", std::move(shown.comment)},
        {"Genre:", std::string(genreName(shown.genreItem))},
    }};
}

std::optional<ByteStretch> leadingData(const core::Mp3FileRecord& r) {
    // Both ends are included, so a start equal to the end is a one-byte stretch; an end before the
    // start means there is none.
    if (!r.isOpen() || r.leadingDataEnd < r.leadingDataStart) {
        return std::nullopt;
    }
    return ByteStretch{r.leadingDataStart, r.leadingDataEnd};
}

std::optional<ByteStretch> trailingData(const core::Mp3FileRecord& r) {
    // Trailing bytes begin just after the last audio byte; an end at or before it means there are
    // none.
    if (!r.isOpen() || r.trailingDataEnd <= r.lastAudioByte) {
        return std::nullopt;
    }
    return ByteStretch{r.lastAudioByte + 1, r.trailingDataEnd};
}

bool hasNonMpegData(const core::Mp3FileRecord& r) {
    return leadingData(r).has_value() || trailingData(r).has_value();
}

}  // namespace tarvolin::edit
