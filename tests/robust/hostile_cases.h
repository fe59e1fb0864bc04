#pragma once

// The hostile inputs every way in is tried with: the command line and the window's open command.

#include <filesystem>
#include <functional>
#include <ostream>
#include <span>

#include "support/mp3_fixture.h"

namespace tarvolin::robust {

enum class Expect {
    works,      // taken as MPEG audio
    refused,    // refused with the message
    eitherWay,  // random bytes may hold something frame-like: taken or refused, nothing else
};

struct HostileCase {
    const char* name;
    // Makes the input in dir and returns its path.
    std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
    Expect expect;
    const char* message;    // part of the command line's message when refused
    bool asNobody = false;  // the case needs an ordinary user (root reads every file)
    // Qt holds file names as Unicode text: a name that is not UTF-8 does not survive the trip
    // through the open dialog, so the window cannot open that file at all.
    bool qtCanName = true;
};

std::span<const HostileCase> hostileCases();

// 200 frames, about 5 s: long enough for every command the cases are tried with.
test::Bytes goodMp3();

inline void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace tarvolin::robust
