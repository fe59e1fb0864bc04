/*
 * Owns a JobRunner plus the status-bar progress bar and Cancel button, which are shown only while
 * it runs. start and startAutoSplit both show them through setRunning(true). When a save ends,
 * they are hidden, the caller's ended callback runs, and then the one-shot after-run step runs.
 * When auto split ends, they are hidden and autoSplitFinished is emitted again. endWithoutRun
 * hands the after-run step a refused result without touching the runner.
 */
#include "ui/job_control.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "ui/job_runner.h"
#include "ui/tool_panels.h"
#include "ui/twips.h"

namespace tarvolin::ui {

JobControl::JobControl(QStatusBar* bar, QObject* parent)
    : QObject(parent), runner_(new JobRunner(this)) {
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("StatusProgress"));
    // The range 0..1000 matches the runner's fractionChanged values, which are per mille: 250 of
    // 1000 done shows a quarter-filled bar.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(twipsX(*bar, 2400));
    progress_->hide();
    bar->addPermanentWidget(progress_);
    cancel_ = makeButton(QStringLiteral("StatusCancel"), QStringLiteral("Cancel"), bar);
    cancel_->hide();
    bar->addPermanentWidget(cancel_);

    connect(cancel_, &QPushButton::clicked, this, &JobControl::cancel);
    connect(runner_, &JobRunner::statusChanged, this, &JobControl::statusChanged);
    connect(runner_, &JobRunner::fractionChanged, progress_, &QProgressBar::setValue);
    connect(runner_, &JobRunner::autoSplitFinished, this,
            [this](const edit::AutoSplitResult& result) {
                setRunning(false);
                emit autoSplitFinished(result);
            });
}

bool JobControl::busy() const {
    return runner_->busy();
}

void JobControl::start(edit::Job job, std::function<void(const edit::RunResult&)> ended) {
    setRunning(true);
    connect(
        runner_, &JobRunner::finished, this,
        [this, ended = std::move(ended)](const edit::RunResult& result) {
            setRunning(false);
            ended(result);
            runAfter(result);
        },
        Qt::SingleShotConnection);
    runner_->start(std::move(job));
}

void JobControl::startAutoSplit(core::Mp3FileRecord open) {
    setRunning(true);
    runner_->startAutoSplit(std::move(open));
}

void JobControl::endWithoutRun() {
    edit::RunResult nothingWritten;
    nothingWritten.outcome = edit::Outcome::refused;
    runAfter(nothingWritten);
}

void JobControl::setAfterRun(std::function<void(const edit::RunResult&)> then) {
    afterRun_ = std::move(then);
}

void JobControl::cancel() {
    runner_->cancel();
}

void JobControl::stop() {
    runner_->cancel();
    runner_->waitForFinished();
}

void JobControl::setRunning(bool running) {
    if (running) {
        progress_->setValue(0);
    }
    progress_->setVisible(running);
    cancel_->setVisible(running);
    emit runningChanged(running);
}

void JobControl::runAfter(const edit::RunResult& result) {
    if (afterRun_) {
        // Taken first: the step may start the next save, which may set a step of its own.
        auto then = std::move(afterRun_);
        afterRun_ = nullptr;
        then(result);
    }
}

}  // namespace tarvolin::ui
