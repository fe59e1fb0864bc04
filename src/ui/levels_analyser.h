#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/levels.h"
#include "core/mp3_file.h"

namespace tarvolin::ui {

// Measures the open file's loudness on a thread of its own, as the file opens: first the rough
// levels of a walk over the side information (Layer III only; they come at the speed of the
// walk), then the decoded ones, which replace them. Each measure is told as it grows, a few
// times a second, so that a long file draws from the start.
class LevelsAnalyser : public QObject {
    Q_OBJECT
public:
    explicit LevelsAnalyser(QObject* parent = nullptr);
    ~LevelsAnalyser() override;  // stops every measure and waits for it

    // Measures record in steps of stepSeconds; decodedOnly skips the rough levels, for a caller
    // that waits for the decoded ones. A measure still going is cancelled first, and nothing
    // more is heard of it.
    void start(const core::Mp3FileRecord& record, double stepSeconds, bool decodedOnly = false);
    // Cancels the measure going on, as start does.
    void cancel();
    // Cancels every measure and waits until all have ended.
    void stop();
    bool busy() const { return !runs_.empty(); }

signals:
    // The levels so far. decoded: from the decoder, else the rough estimate; complete: the
    // measure has gone through the file. note: why decoded levels end early (a damaged frame,
    // a read error); empty when they do not.
    void measured(const tarvolin::core::Levels& levels, bool decoded, bool complete,
                  const QString& note);

private:
    struct Run;
    void runEnded(std::uint64_t id);

    std::vector<std::unique_ptr<Run>> runs_;  // cancelled ones until they end, then the current
    std::uint64_t lastId_ = 0;
};

}  // namespace tarvolin::ui
