#include <atomic>
#include <csignal>

#include "cli/cli.h"

namespace tarvolin::cli {

namespace {

// Ctrl-C, the closed terminal, Ctrl-\, a shutdown, and the two scripts send most (kill -USR1,
// an alarm): each asks the command to stop, and none should leave half a file behind.
constexpr std::array<int, 6> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM};

// The first of them to arrive during work; 0 while none has.
std::atomic<int> arrived{0};
// Set once the command's outputs are named: a stop signal is too late from then on.
std::atomic<bool> workDone{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used from a signal handler");

extern "C" void onStopSignal(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
}

// Outside work a stop signal ends the process as the system would, which is harmless there
// since no output is open; after the work it is ignored.
extern "C" void onStopSignalOutsideWork(int signal) {
    if (workDone) {
        return;
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    std::raise(signal);  // delivered once this handler returns
}

void handleStopSignals(void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        sigaction(kStopSignals[i], &action, previous != nullptr ? &previous[i] : nullptr);
    }
}

}  // namespace

void catchLateStopSignals() {
    handleStopSignals(onStopSignalOutsideWork, nullptr);
}

InterruptibleProgress::InterruptibleProgress(Io& io, bool quiet) : bar_(io, quiet) {
    static_assert(kStopSignals.size() == kSignals);
    arrived = 0;
    handleStopSignals(onStopSignal, previous_.data());
}

InterruptibleProgress::~InterruptibleProgress() {
    for (std::size_t i = 0; i < kSignals; ++i) {
        sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
}

bool InterruptibleProgress::cancelled() {
    return arrived != 0;
}

void InterruptibleProgress::finished() {
    workDone = true;
}

int InterruptibleProgress::stopSignal() {
    return arrived.load();
}

}  // namespace tarvolin::cli
