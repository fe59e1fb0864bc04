#pragma once

#include <QObject>

#include <functional>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/tools/auto_split.h"

class QProgressBar;
class QPushButton;
class QStatusBar;

namespace tarvolin::ui {

class JobRunner;

// The window's long work, one piece at a time: the runner and its worker thread, the progress
// bar and Cancel button the status bar shows while it runs, and the step a save leaves for
// after it has ended (the play commands hand their file to the player that way). The window
// plans and reacts; this starts, shows, cancels and ends.
class JobControl : public QObject {
    Q_OBJECT
public:
    // The progress bar and Cancel button are added to bar here, hidden until a run starts.
    JobControl(QStatusBar* bar, QObject* parent);

    bool busy() const;
    // Writes job on the worker thread. Once it has ended, ended gets its result on this thread,
    // then the after-run step does.
    void start(edit::Job job, std::function<void(const edit::RunResult&)> ended);
    // The analysis of auto split; ends with autoSplitFinished.
    void startAutoSplit(core::Mp3FileRecord open);
    // A save that stopped in its plan has ended too: the after-run step learns that nothing was
    // written.
    void endWithoutRun();
    // What the next save does once it has ended, whether it ran or stopped in its plan.
    void setAfterRun(std::function<void(const edit::RunResult&)> then);
    // Asks the run to stop at its next check.
    void cancel();
    // Cancels the run and waits until it has ended, so that nothing is left half-written.
    void stop();

signals:
    // A run began or ended: the window locks what a run reads, or unlocks it.
    void runningChanged(bool running);
    void statusChanged(const QString& text);
    void autoSplitFinished(const edit::AutoSplitResult& result);

private:
    void setRunning(bool running);
    void runAfter(const edit::RunResult& result);

    JobRunner* runner_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::function<void(const edit::RunResult&)> afterRun_;
};

}  // namespace tarvolin::ui
