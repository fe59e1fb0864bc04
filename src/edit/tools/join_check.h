#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/mp3_file.h"
#include "edit/prompter.h"

namespace tarvolin::edit {

// Why the files cannot be joined into one that plays: the stream properties a decoder fixes from
// the first frame (MPEG version, layer, sampling rate, channel count) that differ between them,
// with their values in order of first appearance. Nothing when they all agree. Bit rates may
// differ: that is what a VBR file is.
std::optional<std::string> joinMismatch(const std::vector<core::Mp3FileRecord>& files);

// The mismatch put as a yes/no question; nothing when the files agree.
std::optional<std::string> joinQuestion(const std::vector<core::Mp3FileRecord>& files);

// Whether the join may go on: files that agree do; files that differ only when the user says so.
bool confirmMixedJoin(const std::vector<core::Mp3FileRecord>& files, Prompter& prompter);

}  // namespace tarvolin::edit
