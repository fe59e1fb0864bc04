#pragma once

// The runs every fault is tried on: one of each tool, on inputs big enough that a run reads and
// writes several chunks and reports progress many times.

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "robust/robust_support.h"
#include "support/mp3_fixture.h"

namespace tarvolin::robust {

// previewFirstFrames: a preview that walks only as far as it keeps (the command line's).
enum class Tool { trim, trimVbr, split, join, preview, previewFirstFrames, batchSplit, batchJoin };

inline constexpr Tool kAllTools[] = {Tool::trim,       Tool::trimVbr,  Tool::split,
                                     Tool::join,       Tool::preview,  Tool::previewFirstFrames,
                                     Tool::batchSplit, Tool::batchJoin};

std::string toolName(Tool tool);
inline void PrintTo(Tool tool, std::ostream* out) {
    *out << toolName(tool);
}

// Two MP3s in their own directory: cbr.mp3 (CBR, ID3v1 tag) and vbr.mp3 (Xing, VBR), each a few
// MB, scanned.
class Inputs {
public:
    Inputs();
    const std::filesystem::path& dir() const { return dir_.path(); }
    const core::Mp3FileRecord& cbr() const { return cbr_; }
    const core::Mp3FileRecord& vbr() const { return vbr_; }
    // Every input with its fingerprint now; unchanged() compares.
    std::map<std::filesystem::path, Fingerprint> fingerprints() const;

private:
    test::TempDir dir_;
    core::Mp3FileRecord cbr_;
    core::Mp3FileRecord vbr_;
};

// The job of tool on the inputs, writing into outDir (which must exist).
edit::Job makeJob(Tool tool, const Inputs& inputs, const std::filesystem::path& outDir);

// The part of a run the faults are judged by.
struct Observed {
    edit::Outcome outcome = edit::Outcome::done;
    std::string error;
    std::vector<std::string> skipped;  // "path: reason"
    std::vector<std::string> outDir;   // listTree of the output directory afterwards
};

std::string outcomeName(edit::Outcome outcome);

Observed runAndObserve(const edit::Job& job, const std::filesystem::path& outDir,
                       core::Progress& progress);
// The same in a forked child (under options: a file-size limit, as nobody).
Observed runAndObserveInChild(const edit::Job& job, const std::filesystem::path& outDir,
                              const ChildOptions& options);

}  // namespace tarvolin::robust
