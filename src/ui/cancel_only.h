#pragma once

#include <atomic>
#include <string>

#include "core/progress.h"

namespace tarvolin::ui {

// The Progress of work the window does on its own behalf (walks and measures of the open
// file): the status bar belongs to saves, so it shows nothing; it only listens for Cancel.
class CancelOnly final : public core::Progress {
public:
    void status(const std::string&) override {}
    void fraction(std::int64_t, std::int64_t) override {}
    bool cancelled() override { return cancel_.load(); }

    void cancel() { cancel_.store(true); }

private:
    std::atomic<bool> cancel_{false};
};

}  // namespace tarvolin::ui
