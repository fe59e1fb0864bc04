/*
 * Turns a parsed CUE sheet into frame sections of one audio file and refuses sheets that do not
 * fit it. Each matching track's INDEX 01 time is converted to the nearest frame boundary with
 * boundaryAt. Each section runs from that boundary to the frame before the next track's boundary,
 * and carries tag texts from the track and the sheet. Every refusal is a CueRefused that names the
 * track's sheet line.
 */
#include "edit/tools/cue_split.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "edit/lengths.h"
#include "edit/tools/cut_points.h"
#include "edit/writer/frame_range_writer.h"

namespace tarvolin::edit {
namespace {

constexpr double kCueFramesPerSecond = 75.0;

// "mm:ss:ff", as the sheet writes its times.
std::string cueTime(std::int64_t cueFrames) {
    // Example: 4530 CUE frames gives 1 minute, 0 seconds and 30 frames, "01:00:30". Minutes above
    // 99 just print more digits.
    char text[32];
    std::snprintf(
        text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(cueFrames / 75 / 60),
        static_cast<long long>(cueFrames / 75 % 60), static_cast<long long>(cueFrames % 75));
    return text;
}

[[noreturn]] void refuse(const media::CueTrack& track, const std::string& why) {
    throw CueRefused("line " + std::to_string(track.line) + ": track " +
                     std::to_string(track.number) + " " + why);
}

media::Id3v2Changes trackTexts(const media::CueSheet& sheet, const media::CueTrack& track) {
    const auto text = [](const std::string& s) {
        // An empty sheet text becomes an empty optional, so that field is left unset rather than
        // set to "".
        return s.empty() ? std::nullopt : std::optional(s);
    };
    return {.title = text(track.title),
            .artist = text(track.performer.empty() ? sheet.performer : track.performer),
            .album = text(sheet.title),
            .year = text(sheet.date),
            .genre = text(sheet.genre),
            .track = std::to_string(track.number) + "/" + std::to_string(sheet.tracks.size())};
}

}  // namespace

CueSplit cueSections(const media::CueSheet& sheet, std::string_view fileName, double frameSeconds,
                     std::int64_t frames) {
    const double duration = static_cast<double>(frames) * frameSeconds;
    CueSplit split;
    const media::CueTrack* before = nullptr;
    for (const media::CueTrack& track : sheet.tracks) {
        // Only the file-name part of FILE is compared, so a directory written in the sheet does
        // not matter.
        if (std::filesystem::path(track.file).filename() != fileName) {
            continue;
        }
        // A negative index01 means the track has no INDEX 01.
        if (track.index01 < 0) {
            refuse(track, "has no INDEX 01");
        }
        // before is the previous matching track, so order is checked only among tracks of this
        // file.
        if (before != nullptr && track.index01 <= before->index01) {
            refuse(track, "begins at " + cueTime(track.index01) + ", not after track " +
                              std::to_string(before->number) + " (" + cueTime(before->index01) +
                              ")");
        }
        const double seconds = static_cast<double>(track.index01) / kCueFramesPerSecond;
        if (seconds >= duration) {
            refuse(track, "begins at " + cueTime(track.index01) + ", past the end of the audio (" +
                              clockText(duration) + ")");
        }
        // Two tracks can round to one boundary, which would leave the earlier section empty.
        // Example with 0.026 s frames: INDEX 01 at 74 and 75 CUE frames gives 37.95 and 38.46,
        // both 38. The first section starts at 39, and 38 < 39 refuses the second track.
        const std::int64_t boundary = boundaryAt(seconds, frameSeconds);
        if (!split.sections.empty() && boundary < split.sections.back().first) {
            refuse(track, "begins less than a frame after the track before it");
        }
        // Sections are 1-based and start just after the boundary. Frames before the first track's
        // boundary belong to no section.
        split.sections.push_back({.first = boundary + 1, .texts = trackTexts(sheet, track)});
        split.numbers.push_back(track.number);
        before = &track;
    }
    if (split.sections.empty()) {
        throw CueRefused("the sheet has no track of FILE \"" + std::string(fileName) + "\"" +
                         (sheet.tracks.empty()
                              ? std::string()
                              : "; its first track (line " +
                                    std::to_string(sheet.tracks.front().line) + ") is of \"" +
                                    sheet.tracks.front().file + "\""));
    }
    for (std::size_t i = 0; i < split.sections.size(); ++i) {
        // Each last is one before the next first, so the sections touch. The final one runs to the
        // end with kLastFrame.
        split.sections[i].last =
            i + 1 < split.sections.size() ? split.sections[i + 1].first - 1 : kLastFrame;
    }
    return split;
}

}  // namespace tarvolin::edit
