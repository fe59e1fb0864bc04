#pragma once

#include <string>
#include <vector>

#include "core/progress.h"

namespace tarvolin::core {

// Remembers what the work reported, and cancels once asked to after a number of polls.
class RecordingProgress final : public Progress {
public:
    void status(const std::string& text) override { statuses.push_back(text); }
    void fraction(std::int64_t done, std::int64_t total) override {
        lastDone = done;
        lastTotal = total;
        ++fractions;
    }
    bool cancelled() override { return cancelAfterPolls >= 0 && ++polls > cancelAfterPolls; }

    std::vector<std::string> statuses;
    std::int64_t lastDone = -1;
    std::int64_t lastTotal = -1;
    int fractions = 0;
    int polls = 0;
    int cancelAfterPolls = -1;  // never
};

}  // namespace tarvolin::core
