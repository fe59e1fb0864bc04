#include <algorithm>
#include <atomic>
#include <csignal>
#include <ostream>

#include "cli/cli.h"

namespace tarvolin::cli {

namespace {

constexpr int kBarWidth = 30;

// Ctrl-C, the closed terminal, Ctrl-\, a shutdown, and the two scripts send most (kill -USR1,
// an alarm): each asks the command to stop, and none should leave half a file behind.
constexpr std::array<int, 6> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM};

// The first of them to arrive; 0 while none has.
std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
}

}  // namespace

InterruptibleProgress::InterruptibleProgress(Io& io, bool quiet) : bar_(io, quiet) {
    static_assert(kStopSignals.size() == kSignals);
    arrived = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals; ++i) {
        sigaction(kStopSignals[i], &action, &previous_[i]);
    }
}

InterruptibleProgress::~InterruptibleProgress() {
    for (std::size_t i = 0; i < kSignals; ++i) {
        sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
}

bool InterruptibleProgress::cancelled() {
    return arrived != 0;
}

int InterruptibleProgress::stopSignal() {
    return arrived.load();
}

StderrProgress::~StderrProgress() {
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
