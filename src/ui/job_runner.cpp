#include "ui/job_runner.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "ui/record_text.h"

namespace tarvolin::ui {

// The run's Progress: called on the worker thread, it posts what the window must show to the
// runner's thread and never blocks on it.
class JobRunner::Bridge final : public core::Progress {
public:
    explicit Bridge(JobRunner* runner) : runner_(runner) {}

    void status(const std::string& text) override {
        const QString qtext = fromUtf8(text);
        QMetaObject::invokeMethod(
            runner_,
            [runner = runner_, qtext] {
                if (runner) {
                    emit runner->statusChanged(qtext);
                }
            },
            Qt::QueuedConnection);
    }

    void fraction(std::int64_t done, std::int64_t total) override {
        const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
        // Only a visible change is worth a trip to the window's thread.
        if (permille == lastPermille_.exchange(permille)) {
            return;
        }
        QMetaObject::invokeMethod(
            runner_,
            [runner = runner_, permille] {
                if (runner) {
                    emit runner->fractionChanged(permille);
                }
            },
            Qt::QueuedConnection);
    }

    bool cancelled() override { return cancel_.load(); }

    void cancel() { cancel_.store(true); }

private:
    QPointer<JobRunner> runner_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> lastPermille_{-1};
};

JobRunner::JobRunner(QObject* parent) : QObject(parent), run_(&edit::runJob) {
    setObjectName(QStringLiteral("jobRunner"));
}

JobRunner::~JobRunner() {
    cancel();
    if (thread_ != nullptr) {
        thread_->wait();
        delete thread_;
    }
}

bool JobRunner::launch(std::function<void(core::Progress&)> work, std::function<void()> announce) {
    if (busy()) {
        return false;
    }
    bridge_ = std::make_shared<Bridge>(this);
    announce_ = std::move(announce);
    thread_ = QThread::create([bridge = bridge_, work = std::move(work)] { work(*bridge); });
    // finished comes from the worker thread; the connection queues it to this object's thread.
    connect(thread_, &QThread::finished, this, &JobRunner::threadEnded, Qt::QueuedConnection);
    thread_->start();
    return true;
}

bool JobRunner::start(edit::Job job) {
    auto work = [this, run = run_, job = std::move(job)](core::Progress& progress) {
        try {
            result_ = run(job, progress);
        } catch (const core::Cancelled&) {
            result_ = edit::RunResult{};
            result_.outcome = edit::Outcome::cancelled;
        } catch (const std::exception& error) {
            // An exception must not end the program from a worker thread.
            result_ = edit::RunResult{};
            result_.outcome = edit::Outcome::failed;
            result_.error = error.what();
        }
    };
    return launch(std::move(work), [this] { emit finished(result_); });
}

bool JobRunner::startAutoSplit(core::Mp3FileRecord open) {
    auto work = [this, open = std::move(open)](core::Progress& progress) {
        autoSplit_ = edit::runAutoSplit(open, progress);
    };
    return launch(std::move(work), [this] { emit autoSplitFinished(autoSplit_); });
}

void JobRunner::cancel() {
    if (bridge_) {
        bridge_->cancel();
    }
}

void JobRunner::waitForFinished() {
    if (thread_ == nullptr) {
        return;
    }
    thread_->wait();
    threadEnded();
}

void JobRunner::threadEnded() {
    if (thread_ == nullptr || !thread_->isFinished()) {
        return;  // already handled by waitForFinished, or a stale notice
    }
    thread_->deleteLater();
    thread_ = nullptr;
    bridge_.reset();
    const auto announce = std::move(announce_);
    announce_ = nullptr;
    announce();
}

}  // namespace tarvolin::ui
