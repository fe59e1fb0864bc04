/*
 * Holds the fixed table of commands in the order --help lists them; findCommand walks that table
 * comparing names exactly and returns null for a name that is not there.
 */
#include <algorithm>
#include <array>

#include "cli/cli.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<const Command*, 8> kCommands = {
    &infoCommand,    &trimCommand,  &splitCommand,    &joinCommand,
    &previewCommand, &batchCommand, &dumpDataCommand, &levelsCommand,
};

}  // namespace

std::span<const Command* const> commands() {
    return kCommands;
}

const Command* findCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const Command* c) { return c->name == name; });
    return it == kCommands.end() ? nullptr : *it;
}

}  // namespace tarvolin::cli
