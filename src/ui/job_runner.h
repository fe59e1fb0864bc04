#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

#include "core/progress.h"
#include "edit/job.h"

class QThread;

namespace tarvolin::ui {

// Runs one engine job at a time on a worker thread. Progress comes back to the thread that owns
// the runner as signals; so does the result.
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

    // Starts job unless a run is going on; false then.
    bool start(edit::Job job);
    // Asks the run to stop at its next check; it ends with Outcome::cancelled.
    void cancel();
    // Blocks until the run has ended and its finished signal has gone out.
    void waitForFinished();

signals:
    void statusChanged(const QString& text);
    void fractionChanged(int permille);
    void finished(const edit::RunResult& result);

private:
    class Bridge;
    void threadEnded();

    RunFunction run_;
    QThread* thread_ = nullptr;
    std::shared_ptr<Bridge> bridge_;
    edit::RunResult result_;
};

}  // namespace tarvolin::ui
