#pragma once

// Stand-ins for the window: a Prompter that answers from a script and a Progress that records
// what the engine reported.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/prompter.h"
#include "support/byte_helpers.h"
#include "support/mp3_fixture.h"

namespace tarvolin::edit::test {

using tarvolin::test::bigEndianAt;
using tarvolin::test::Bytes;
using tarvolin::test::concat;
using tarvolin::test::listing;
using tarvolin::test::slice;

struct Shown {
    std::string text;
    std::string title;
    Icon icon;

    friend bool operator==(const Shown&, const Shown&) = default;
};

struct Question {
    std::string text;
    std::string title;

    friend bool operator==(const Question&, const Question&) = default;
};

inline Shown shown(const Message& m) {
    return {std::string(m.text), std::string(m.title), m.icon};
}

class FakePrompter final : public Prompter {
public:
    FakePrompter() = default;
    explicit FakePrompter(std::vector<std::filesystem::path> answers)
        : answers_(answers.begin(), answers.end()) {}

    // The dialog answers in order; once they run out it is cancelled.
    std::filesystem::path askSaveFileName() override {
        ++asked;
        if (answers_.empty()) {
            return {};
        }
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // Section dialogs and the pattern dialog take their answers from the same script.
    std::filesystem::path askSectionFileName(const SaveRequest& request) override {
        requests.push_back(request);
        return askSaveFileName();
    }
    std::filesystem::path askNamePattern(const SaveRequest& request) override {
        requests.push_back(request);
        return askSaveFileName();
    }
    void message(std::string_view text, std::string_view title, Icon icon) override {
        messages.push_back({std::string(text), std::string(title), icon});
    }
    void explain(const Message& m, std::string_view detail) override {
        show(m);
        details.emplace_back(detail);
    }
    // Answers in order from confirmAnswers; once they run out the answer is No.
    bool confirm(std::string_view text, std::string_view title) override {
        questions.push_back({std::string(text), std::string(title)});
        if (confirmAnswers.empty()) {
            return false;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }

    int asked = 0;
    std::vector<SaveRequest> requests;  // what each section or pattern dialog was for
    std::vector<Shown> messages;
    std::vector<std::string> details;  // the second lines of explained messages
    std::deque<bool> confirmAnswers;
    std::vector<Question> questions;

private:
    std::deque<std::filesystem::path> answers_;
};

class RecordingProgress final : public core::Progress {
public:
    // Cancels at the poll after cancelAfter polls; never when negative.
    explicit RecordingProgress(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}

    void status(const std::string& text) override { statuses.push_back(text); }
    void fraction(std::int64_t done, std::int64_t total) override {
        ++fractions;
        if (done > total || done < 0) {
            badFractions = true;
        }
    }
    bool cancelled() override { return cancelAfter_ >= 0 && polls++ >= cancelAfter_; }

    std::vector<std::string> statuses;
    int fractions = 0;
    bool badFractions = false;
    int polls = 0;

private:
    int cancelAfter_;
};

// Scans path; fails the test when it is not taken as MPEG audio.
core::Mp3FileRecord scanned(const std::filesystem::path& path);

// What follows the Xing frame an output starts with; empty when it starts with none.
Bytes behindXingFrame(const Bytes& out);

// Whether the Xing fields of the output at path are what a scan of the file itself gives (the
// writer fills them from the input's analysis and never reads an output back).
void expectXingAsScanned(const std::filesystem::path& path);

// Where a real encoder-made fixture lies; empty when the data directory is missing.
std::filesystem::path dataFile(const std::string& name);

// Whether mpg123 decodes the file without complaint (true when mpg123 is not installed).
bool decodesCleanly(const std::filesystem::path& path);
// The audio frames ffprobe reads in the file; -1 when ffprobe is not installed.
std::int64_t independentFrameCount(const std::filesystem::path& path);

}  // namespace tarvolin::edit::test
