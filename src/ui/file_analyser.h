#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/writer/frame_positions.h"

namespace tarvolin::ui {

// Walks the open file once, as it is opened, on a thread of its own beside any save: the window
// learns what only the walk can tell (a count the Xing frame left out, a bit rate that changes
// from frame to frame), and a save of the file need not walk it again.
class FileAnalyser : public QObject {
    Q_OBJECT
public:
    explicit FileAnalyser(QObject* parent = nullptr);
    ~FileAnalyser() override;  // stops every walk and waits for it

    // What walks a file on the worker thread: edit::analyse unless replaced (tests hold a walk
    // at a point of their choosing this way).
    using AnalyseFunction =
        std::function<edit::FramePositions(const core::Mp3FileRecord&, core::Progress&)>;
    void setAnalyseFunction(AnalyseFunction analyse) { analyse_ = std::move(analyse); }

    // Starts the walk of record. A walk still going is cancelled first; should its result come
    // all the same, it is dropped.
    void start(const core::Mp3FileRecord& record);
    // Cancels the walk going on, as start does.
    void cancel();
    // Cancels every walk and waits until all have ended, so that none outlives the window. Each
    // walk looks at its Cancel flag every few thousand frames, so this is quick even for a long
    // file.
    void stop();
    // Some walk, current or cancelled, has not ended yet.
    bool busy() const { return !walks_.empty(); }

signals:
    // The current walk went through the whole file. A walk that failed (the file is gone,
    // changed or unreadable) or was cancelled says nothing: a save finds that out for itself.
    void analysed(const edit::Analysis& analysis);

private:
    struct Walk;
    void walkEnded(std::uint64_t id);

    AnalyseFunction analyse_;
    std::vector<std::unique_ptr<Walk>> walks_;  // cancelled ones until they end, then the current
    std::uint64_t lastId_ = 0;
};

}  // namespace tarvolin::ui
