#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/mp3_file.h"
#include "core/progress.h"
#include "edit/job.h"
#include "edit/tools/auto_split.h"

class QThread;

namespace tarvolin::ui {

// Runs one long piece of engine work at a time on a worker thread: a save's job, or the
// analysis of auto split. Progress comes back to the thread that owns the runner as signals; so
// does the result.
class JobRunner : public QObject {
    Q_OBJECT
public:
    explicit JobRunner(QObject* parent = nullptr);
    ~JobRunner() override;  // cancels a run and waits for it

    bool busy() const { return thread_ != nullptr; }

    // What runs a job on the worker thread: edit::runJob unless replaced (tests hold a run at
    // a point of their choosing this way).
    using RunFunction = std::function<edit::RunResult(const edit::Job&, core::Progress&)>;
    void setRunFunction(RunFunction run) { run_ = std::move(run); }

    // Start work unless a run is going on (false then). start ends with finished,
    // startAutoSplit with autoSplitFinished.
    bool start(edit::Job job);
    bool startAutoSplit(core::Mp3FileRecord open);
    // Asks the run to stop at its next check.
    void cancel();
    // Blocks until the run has ended and its result has gone out.
    void waitForFinished();

signals:
    void statusChanged(const QString& text);
    void fractionChanged(int permille);
    void finished(const edit::RunResult& result);
    void autoSplitFinished(const edit::AutoSplitResult& result);

private:
    class Bridge;
    bool launch(std::function<void(core::Progress&)> work, std::function<void()> announce);
    void threadEnded();

    RunFunction run_;
    QThread* thread_ = nullptr;
    std::shared_ptr<Bridge> bridge_;
    std::function<void()> announce_;  // sends the result out, on the runner's thread
    edit::RunResult result_;
    edit::AutoSplitResult autoSplit_;
};

}  // namespace tarvolin::ui
