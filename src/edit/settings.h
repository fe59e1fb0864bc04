#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "media/id3v2_tag.h"

// What the window reads from its controls (or the command line from its arguments) for a save.
// Milliseconds stay texts: each tool reads them itself at the moment of the save.
namespace tarvolin::edit {

// What outputs get of their inputs' ID3v2 tags. Off, every output starts with its audio.
struct Id3v2Choice {
    bool keep = false;              // each output starts with its input's tag, TLEN left out
    bool createIfNone = false;      // an input without one gets a new tag holding `created`
    media::Id3v2Changes changes{};  // texts set in a kept tag
    media::Id3v2Changes created{};  // texts of a new tag
};

// The tag panel: "Include ID3 Tag" and the fields a new tag is built from, and what becomes
// of the ID3v2 tags ("Keep ID3v2 Tag").
struct TagChoice {
    bool includeTag = true;
    core::Id3v1Fields fields;
    Id3v2Choice id3v2{};
};

struct TrimSettings {
    std::string startMsText = "0";  // "Trim From The Start:"
    std::string endMsText = "0";    // "Trim From The End:"
};

struct SplitSettings {
    std::string sectionMsText = "0";  // "Section Length:"
    // One name pattern for every section, asked once, instead of one dialog per section.
    bool namesByPattern = false;
};

struct JoinSettings {
    std::vector<core::Mp3FileRecord> files;  // the join list's records, top to bottom
};

struct PreviewSettings {
    std::string lengthMsText = "10000";  // "Length Of Preview:"
};

// The batch panel's tool list, by position.
enum class BatchTool { split = 0, join = 1, preview = 2 };

inline constexpr std::string_view kNothingChosen = "None";

struct BatchSettings {
    BatchTool tool = BatchTool::split;
    std::string sourceDirText{kNothingChosen};
    std::string outputDirText{kNothingChosen};
    std::string joinFileText{kNothingChosen};
    std::string splitMsText = "10000";
    std::string previewMsText = "10000";
    bool saveAllTags = false;  // "Save All ID3 Tag's"
};

}  // namespace tarvolin::edit
