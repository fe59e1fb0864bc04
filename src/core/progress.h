#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"

namespace tarvolin::core {

// How long-running work reports back to whoever drives it (the window, the command line, a
// test). Implementations must be cheap: the engine calls them between chunks of work.
class Progress {
public:
    virtual ~Progress() = default;
    // The status-bar text: "Saving...", "Full MP3 Analysis - May take some time...", ...
    virtual void status(const std::string& text) = 0;
    // Share of the current step that is done, for a progress bar.
    virtual void fraction(std::int64_t done, std::int64_t total) = 0;
    // Polled between chunks; true stops the work with Cancelled.
    virtual bool cancelled() = 0;
};

// A Progress that shows nothing and never cancels.
class NoProgress final : public Progress {
public:
    void status(const std::string&) override {}
    void fraction(std::int64_t, std::int64_t) override {}
    bool cancelled() override { return false; }
};

}  // namespace tarvolin::core
