#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/prompter.h"
#include "edit/settings.h"
#include "edit/writer/frame_positions.h"

// A job is everything a run needs, decided by a plan on the caller's thread. Runs take nothing
// else, so a job can be handed to a worker thread as it is.
namespace tarvolin::edit {

// Frames startFrames + 1 to N - endFrames of input.
struct TrimJob {
    core::Mp3FileRecord input{};
    std::int64_t startFrames = 0;
    std::int64_t endFrames = 0;
    std::filesystem::path output{};
    std::optional<core::Id3v1Fields> tag{};  // appended when set and not empty
    Analysis analysed{};  // the input's walk when one was made already; else the run walks it
    Id3v2Choice id3v2{};
};

// Sections of framesPerSection frames, one per output; the last runs to the end of the audio.
struct SplitJob {
    core::Mp3FileRecord input{};
    std::int64_t framesPerSection = 0;
    std::vector<std::filesystem::path> outputs{};  // one per section, in order
    std::optional<core::Id3v1Fields> tag{};
    Analysis analysed{};
    // Names sections by number when the walk shows the file holds more of them than its scan
    // said (a bit rate that changes without a Xing frame); without it the last named section
    // runs to the end.
    std::function<std::filesystem::path(std::int64_t)> nameOf{};
    Id3v2Choice id3v2{};  // a section of a tag without a track number is "k/n"
};

// A section of its own frames, name and tag texts (a track of a CUE sheet, the music between
// two silences).
struct Section {
    std::int64_t first = 1;  // frames first..last of the input, 1-based, inclusive;
    std::int64_t last = 0;   // last may be kLastFrame: to the end of the audio
    std::filesystem::path output{};
    media::Id3v2Changes texts{};  // the section's own tag texts, UTF-8
};

// Sections of one input at frames of the caller's choosing, each with its own tags: an ID3v2 tag
// (the input's kept one with the section's texts, or a new one of them) and an ID3v1 tag of the
// same texts after the ID3v1 rule.
struct SectionsJob {
    core::Mp3FileRecord input{};
    std::vector<Section> sections{};  // in the order of their frames, not overlapping
    bool id3v1 = true;
    bool id3v2 = true;
    bool keepInputTag = true;  // the input's ID3v2 tag (cover art and all) under the texts
    Analysis analysed{};
};

// The whole audio of every input, one after another.
struct JoinJob {
    std::vector<core::Mp3FileRecord> inputs{};
    std::filesystem::path output{};
    bool vbr = false;  // a Xing frame built from inputs[0] goes first
    std::optional<core::Id3v1Fields> tag{};
    Id3v2Choice id3v2{};  // of inputs[0]
};

// Frames 1 to frames of input.
struct PreviewJob {
    core::Mp3FileRecord input{};
    std::int64_t frames = 0;
    std::filesystem::path output{};
    std::optional<core::Id3v1Fields> tag{};
    // Walk the whole file, for the open record's frameCount (RunResult::frameCount). Without
    // it the run walks only as far as the kept frames reach, which for a short preview of a
    // long file is most of the work saved; the command line keeps no record.
    bool countAllFrames = true;
    Analysis analysed{};
    Id3v2Choice id3v2{};
};

// One file of the source directory and the name its outputs are based on.
struct BatchItem {
    std::filesystem::path source{};
    std::string outputName{};  // the source's name, or "Tarvolin" + it when that name was taken
};

struct BatchJob {
    BatchTool tool = BatchTool::split;
    std::vector<BatchItem> items{};  // *.mp3 of the source directory, sorted by name
    std::filesystem::path outputDir{};
    std::filesystem::path joinFile{};
    std::int64_t splitFrames = 0;    // split: frames per section (> 0)
    double previewMs = 0;            // preview: the length as typed, for the too-big test
    std::int64_t previewFrames = 0;  // preview: frames kept
    bool copySourceTags = false;     // split/preview: each output ends with its source's tag
    std::optional<core::Id3v1Fields> joinTag{};  // join: the tag panel's tag
    Id3v2Choice id3v2{};  // split/preview: each source's tag kept as it is; join: the first's
    // split/preview: when above 0, the length in seconds, taken for each file in its own frames
    // (nearest whole frame) instead of splitFrames/previewFrames (the command line's times).
    double lengthSeconds = 0;
    // Files worked on at once; each file's outputs are the same whatever the number.
    int jobs = 1;
};

using Job = std::variant<TrimJob, SplitJob, JoinJob, PreviewJob, BatchJob, SectionsJob>;

enum class Outcome {
    done,       // everything asked for is written (see skipped)
    refused,    // a check that needed the full analysis failed; refusal holds the message
    cancelled,  // Progress::cancelled() said so
    failed,     // an I/O error; error names the file and the system's reason
};

// An output (or for Batch a source file) left out, and why.
struct Skipped {
    std::filesystem::path path{};
    std::string reason{};
};

struct RunResult {
    Outcome outcome = Outcome::done;
    std::optional<Message> refusal{};
    std::string error{};
    // The analysed count (frames + 1) of the open file, for its record's frameCount. Set once
    // the analysis finished, even when the run then stopped.
    std::optional<std::int64_t> frameCount{};
    std::vector<std::filesystem::path> written{};  // outputs now in place, in order
    std::vector<Skipped> skipped{};
    // Batch: the source files dealt with so far (written or listed in skipped), so that a run
    // that stops can say how far it came.
    std::size_t sourcesDone = 0;
    std::vector<std::string> warnings{};  // what was written otherwise than asked, and why
};

// Hands an analysis already made of the open file (when it was opened, or by the command line
// before its plan) to a Trim, Split or Preview job, so that its run does not walk the file
// again. The run uses it only while the file is unchanged since.
void attachAnalysis(Job& job, const Analysis& analysis);

// Runs a job: full analysis, Xing frame, frame copies, Xing completion, tag. Each output is
// written to a temporary file beside it and gets its name only when whole, never replacing a
// file; a stopped run leaves no temporary file and no partial output. Reports through
// progress, ends with the status "Ready". Safe on any thread; touches nothing but its files.
RunResult runJob(const Job& job, core::Progress& progress);

}  // namespace tarvolin::edit
