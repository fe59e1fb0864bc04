#include "ui/file_analyser.h"

#include <QThread>

#include <algorithm>

#include "ui/cancel_only.h"

namespace tarvolin::ui {
namespace {

// What the worker thread and the analyser share: the analyser may be gone before the thread
// has finished with it.
struct Shared {
    CancelOnly progress;
    edit::Analysis result;
};

}  // namespace

struct FileAnalyser::Walk {
    std::uint64_t id = 0;
    QThread* thread = nullptr;
    std::shared_ptr<Shared> shared;

    ~Walk() {
        shared->progress.cancel();
        thread->wait();
        delete thread;
    }
};

FileAnalyser::FileAnalyser(QObject* parent)
    : QObject(parent), analyse_([](const core::Mp3FileRecord& record, core::Progress& progress) {
          return edit::analyse(record, progress);
      }) {
    setObjectName(QStringLiteral("fileAnalyser"));
}

FileAnalyser::~FileAnalyser() {
    stop();
}

void FileAnalyser::start(const core::Mp3FileRecord& record) {
    cancel();
    auto walk = std::make_unique<Walk>();
    walk->id = ++lastId_;
    walk->shared = std::make_shared<Shared>();
    walk->thread = QThread::create([shared = walk->shared, analyse = analyse_, record] {
        try {
            auto positions =
                std::make_shared<const edit::FramePositions>(analyse(record, shared->progress));
            if (positions->walkedWhole) {
                shared->result = std::move(positions);
            }
        } catch (...) {
            // Cancelled, or the file cannot be walked: there is nothing to tell, and an
            // exception must not end the program from a worker thread.
        }
    });
    // finished comes from the worker thread; the connection queues it to this object's thread.
    const std::uint64_t id = walk->id;
    connect(
        walk->thread, &QThread::finished, this, [this, id] { walkEnded(id); },
        Qt::QueuedConnection);
    walk->thread->start();
    walks_.push_back(std::move(walk));
}

void FileAnalyser::cancel() {
    for (const auto& walk : walks_) {
        walk->shared->progress.cancel();
    }
}

void FileAnalyser::stop() {
    walks_.clear();  // each cancels its walk and waits for it
}

void FileAnalyser::walkEnded(std::uint64_t id) {
    const auto it = std::find_if(walks_.begin(), walks_.end(),
                                 [id](const auto& walk) { return walk->id == id; });
    if (it == walks_.end()) {
        return;  // stopped meanwhile
    }
    // Read before the walk goes: letting it go cancels it.
    const bool current = !(*it)->shared->progress.cancelled();
    const edit::Analysis result = (*it)->shared->result;
    walks_.erase(it);
    if (current && result) {
        emit analysed(result);
    }
}

}  // namespace tarvolin::ui
