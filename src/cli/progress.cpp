/*
 * Draws a one-line progress bar on stderr and redraws it in place. status sets the step's text and
 * restarts the bar; fraction redraws only when the whole percent changes.
 */
#include <algorithm>
#include <ostream>

#include "cli/cli.h"

namespace tarvolin::cli {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

StderrProgress::~StderrProgress() {
    // This ends the drawn line, so later output on stderr starts on a fresh line.
    if (drawn_) {
        io_.err << '\n' << std::flush;
    }
}

void StderrProgress::status(const std::string& text) {
    text_ = text;
    percent_ = -1;  // a new step starts its bar afresh
    draw();
}

void StderrProgress::fraction(std::int64_t done, std::int64_t total) {
    if (total <= 0) {
        return;
    }
    // For example, 150 done of 600 gives 25; the clamp keeps a done above total at 100.
    const int percent = static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
    if (percent != percent_) {
        percent_ = percent;
        draw();
    }
}

void StderrProgress::draw() {
    if (quiet_ || !io_.errIsTerminal) {
        return;
    }
    // The carriage return goes back to the start of the line and ESC[K erases the rest of it, so a
    // shorter line leaves no old characters behind.
    std::string line = "\r\x1b[K" + text_;
    if (percent_ >= 0) {
        const int filled = percent_ * kBarWidth / 100;
        line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                std::to_string(percent_) + "%";
    }
    io_.err << line << std::flush;
    drawn_ = true;
}

}  // namespace tarvolin::cli
