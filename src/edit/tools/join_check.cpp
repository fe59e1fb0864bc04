/*
 * Builds the warning shown before joining files that a decoder cannot play as one stream. Each
 * kProperties entry turns a record into display text. difference collects the distinct texts of
 * one property in first-seen order. listed joins the differing properties into one phrase, and
 * joinMismatch wraps that phrase in a sentence. joinQuestion turns the sentence into a question,
 * and confirmMixedJoin asks it only when there is a mismatch.
 */
#include "edit/tools/join_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/frame_header.h"
#include "edit/messages.h"

namespace tarvolin::edit {
namespace {

std::string versionText(const core::Mp3FileRecord& r) {
    // The index follows the MPEG header's two version bits: 3 is MPEG 1, 2 is MPEG 2, 0 is MPEG
    // 2.5, and 1 is reserved.
    switch (r.versionIndex) {
        case 3:
            return "MPEG 1";
        case 2:
            return "MPEG 2";
        case 0:
            return "MPEG 2.5";
        default:
            return "reserved";
    }
}

std::string layerText(const core::Mp3FileRecord& r) {
    // Clamping keeps any stored index within 0 to 3, so the lookup stays inside layerNames.
    const int index = std::clamp(r.layerIndex, 0, 3);
    return std::string(core::layerNames[static_cast<std::size_t>(index)]);
}

// Kilohertz with the decimals that matter: 44.1, 22.05, 11.025, 48.
std::string rateText(const core::Mp3FileRecord& r) {
    const int hz = core::sampleRateHz(r.versionIndex, r.sampleRateIndex);
    std::string text = std::to_string(hz / 1000);
    if (int rest = hz % 1000; rest != 0) {
        // Adding 1000 before dropping the first digit keeps leading zeros. For 22050 Hz, rest is
        // 50, 1050 gives "050", and trimming the trailing zero gives "05", so the text is "22.05
        // kHz".
        std::string decimals = std::to_string(1000 + rest).substr(1);
        // rest is not zero, so at least one digit is not '0' and find_last_not_of cannot return
        // npos here.
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += '.' + decimals;
    }
    return text + " kHz";
}

// Dual channel and joint stereo decode to two channels just like plain stereo.
std::string channelText(const core::Mp3FileRecord& r) {
    return r.channelMode == core::mpeg::singleChannel ? "mono" : "stereo";
}

struct Property {
    std::string_view name;
    std::string (*text)(const core::Mp3FileRecord&);
};

constexpr std::array<Property, 4> kProperties = {{
    {"MPEG version", versionText},
    {"layer", layerText},
    {"sampling rate", rateText},
    {"channel count", channelText},
}};

// "sampling rate (22.05 kHz, 48 kHz)", or empty when every file has the same value.
std::string difference(const Property& property, const std::vector<core::Mp3FileRecord>& files) {
    std::vector<std::string> values;
    for (const core::Mp3FileRecord& file : files) {
        std::string value = property.text(file);
        // Searching the values found so far keeps each text once, in the order the files first
        // show it.
        if (std::find(values.begin(), values.end(), value) == values.end()) {
            values.push_back(std::move(value));
        }
    }
    // A single distinct value, or no files at all, means this property does not differ.
    if (values.size() < 2) {
        return {};
    }
    std::string text = std::string(property.name) + " (" + values.front();
    for (std::size_t i = 1; i < values.size(); ++i) {
        text += ", " + values[i];
    }
    return text + ")";
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // Only the last separator is " and ", so two parts read "a and b" with no comma.
            text += i + 1 == parts.size() ? " and " : ", ";
        }
        text += parts[i];
    }
    return text;
}

}  // namespace

std::optional<std::string> joinMismatch(const std::vector<core::Mp3FileRecord>& files) {
    std::vector<std::string> parts;
    for (const Property& property : kProperties) {
        if (std::string part = difference(property, files); !part.empty()) {
            parts.push_back(std::move(part));
        }
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    return "These files differ in " + listed(parts) + "; the joined file will not play correctly.";
}

std::optional<std::string> joinQuestion(const std::vector<core::Mp3FileRecord>& files) {
    std::optional<std::string> mismatch = joinMismatch(files);
    if (mismatch) {
        *mismatch += " Join anyway?";
    }
    return mismatch;
}

bool confirmMixedJoin(const std::vector<core::Mp3FileRecord>& files, Prompter& prompter) {
    const std::optional<std::string> question = joinQuestion(files);
    // Without a question the files agree and the join goes on without asking the user.
    return !question || prompter.confirm(*question, messages::mixedJoinTitle);
}

}  // namespace tarvolin::edit
