#include "ui/levels_analyser.h"

#include <QThread>

#include <algorithm>
#include <chrono>

#include "core/frame_header.h"
#include "media/decoded_levels.h"
#include "ui/cancel_only.h"

namespace tarvolin::ui {
namespace {

// How often a growing measure is told: often enough to look alive, seldom enough that copying
// and drawing the levels costs little.
constexpr auto kTellEvery = std::chrono::milliseconds(100);

}  // namespace

struct LevelsAnalyser::Run {
    std::uint64_t id = 0;
    QThread* thread = nullptr;
    std::shared_ptr<CancelOnly> progress = std::make_shared<CancelOnly>();

    ~Run() {
        progress->cancel();
        thread->wait();
        delete thread;
    }
};

LevelsAnalyser::LevelsAnalyser(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("levelsAnalyser"));
}

LevelsAnalyser::~LevelsAnalyser() {
    stop();
}

void LevelsAnalyser::start(const core::Mp3FileRecord& record, double stepSeconds,
                           bool decodedOnly) {
    cancel();
    auto run = std::make_unique<Run>();
    run->id = ++lastId_;
    const std::uint64_t id = run->id;
    // Runs on this object's thread, where lastId_ lives; a measure cancelled meanwhile is
    // silent. The posted call goes with this object should it go first.
    const auto tell = [this, id](const core::Levels& levels, bool decoded, bool complete,
                                 const std::string& note) {
        QMetaObject::invokeMethod(
            this,
            [this, id, levels, decoded, complete, note = QString::fromStdString(note)] {
                if (id == lastId_) {
                    emit measured(levels, decoded, complete, note);
                }
            },
            Qt::QueuedConnection);
    };
    const bool rough = !decodedOnly && record.layerIndex == core::mpeg::layer3;
    run->thread = QThread::create([progress = run->progress, tell, record, stepSeconds, rough] {
        auto last = std::chrono::steady_clock::now() - kTellEvery;  // the first is told at once
        const auto growing = [&](bool decoded) {
            return [&, decoded](const core::Levels& levels) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last >= kTellEvery) {
                    last = now;
                    tell(levels, decoded, false, {});
                }
            };
        };
        try {
            if (rough) {
                tell(core::roughLevels(record, stepSeconds, *progress, growing(false)), false, true,
                     {});
            }
            const media::DecodedLevels decoded =
                media::decodedLevels(record.path, stepSeconds, *progress, growing(true));
            tell(decoded.levels, true, true, decoded.note);
        } catch (...) {
            // Cancelled, or the file cannot be read: the overview keeps what it was told, and
            // an exception must not end the program from a worker thread.
        }
    });
    connect(
        run->thread, &QThread::finished, this, [this, id] { runEnded(id); }, Qt::QueuedConnection);
    run->thread->start(QThread::LowPriority);
    runs_.push_back(std::move(run));
}

void LevelsAnalyser::cancel() {
    for (const auto& run : runs_) {
        run->progress->cancel();
    }
    ++lastId_;  // whatever a cancelled measure still posts is dropped
}

void LevelsAnalyser::stop() {
    runs_.clear();  // each cancels its measure and waits for it
}

void LevelsAnalyser::runEnded(std::uint64_t id) {
    const auto it =
        std::find_if(runs_.begin(), runs_.end(), [id](const auto& run) { return run->id == id; });
    if (it != runs_.end()) {
        runs_.erase(it);
    }
}

}  // namespace tarvolin::ui
