// Saves an hour-long file from the window with several tools and records, meanwhile, how late a
// 10 ms timer fires on the window's thread. The longest lateness is the longest time the event
// loop was blocked: the window must stay responsive while a worker writes the output.
// Before the saves, each file's opening is measured the same way: how soon the loudness overview
// draws its first levels, and how long until the decoded levels are complete.
// Usage: tarvolin_ui_bench FILE.mp3...   (prints Markdown tables)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/desktop.h"
#include "ui/job_control.h"
#include "ui/levels_analyser.h"
#include "ui/levels_overview.h"
#include "ui/main_window.h"
#include "ui/tool_area.h"

namespace {

using tarvolin::ui::MessageIcon;

constexpr int kTickMs = 10;
constexpr double kTargetMs = 50.0;
constexpr double kFirstLevelsMs = 100.0;  // from the open to the first levels on screen

// Answers every dialog without a person: the open dialog gives the input, each save dialog a new
// name in the scratch directory; messages are kept to be reported.
class BenchDesktop final : public tarvolin::ui::Desktop {
public:
    BenchDesktop(QString input, QString scratch)
        : input_(std::move(input)), scratch_(std::move(scratch)) {}

    QStringList messages;

    void message(const QString& text, const QString& title, MessageIcon,
                 const QStringList&) override {
        messages << title + ": " + text;
    }
    bool question(const QString& text, const QString& title) override {
        messages << title + ": " + text;
        return false;
    }
    QString openFileName(const QString&) override { return input_; }
    QString openCueSheetName(const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override {
        return scratch_ + QStringLiteral("/out%1.mp3").arg(++saved_);
    }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool openWithShell(const QString&) override { return true; }
    void startTextEditor(const QString&) override {}
    QString tempDir() override { return scratch_ + QLatin1Char('/'); }
    QVariant readSetting(const QString& section, const QString& key,
                         const QVariant& fallback) override {
        return settings_.value(section + QLatin1Char('/') + key, fallback);
    }
    void writeSetting(const QString& section, const QString& key, const QVariant& value) override {
        settings_[section + QLatin1Char('/') + key] = value;
    }
    QString programDir() override { return QCoreApplication::applicationDirPath(); }

private:
    QString input_;
    QString scratch_;
    int saved_ = 0;
    QMap<QString, QVariant> settings_;
};

struct Case {
    const char* name;
    tarvolin::ui::Tool tool;
    std::vector<std::pair<const char*, const char*>> fields;  // objectName, milliseconds
};

struct Measure {
    double seconds = 0;
    int ticks = 0;
    double longestMs = 0;
    bool finished = false;
};

void setField(tarvolin::ui::MainWindow& window, const char* name, const char* text) {
    auto* field = window.findChild<QLineEdit*>(QLatin1String(name));
    if (field == nullptr) {
        std::fprintf(stderr, "tarvolin_ui_bench: the window has no field %s\n", name);
        std::exit(1);
    }
    field->setText(QLatin1String(text));
}

// Counts late ticks of a timer on the window's thread while it runs.
class BlockWatch {
public:
    explicit BlockWatch(Measure& m) : m_(m) {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(kTickMs);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            m_.longestMs = std::max(m_.longestMs, (now - last_) / 1e6 - kTickMs);
            last_ = now;
            ++m_.ticks;
        });
        clock_.start();
        tick_.start();
    }
    double ms() const { return clock_.nsecsElapsed() / 1e6; }

private:
    Measure& m_;
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 last_ = 0;
};

struct OpenMeasure {
    Measure block;
    double firstDrawnMs = -1;  // from the open command to the first paint with levels
    double decodedMs = -1;     // to the decoded levels of the whole file
};

// Opens the file the desktop names and waits until its decoded levels are complete.
OpenMeasure measureOpen(tarvolin::ui::MainWindow& window) {
    OpenMeasure m;
    QEventLoop loop;
    auto* analyser = window.findChild<tarvolin::ui::LevelsAnalyser*>();
    auto* overview = window.findChild<tarvolin::ui::LevelsOverview*>();
    QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);
    BlockWatch watch(m.block);
    QObject::connect(analyser, &tarvolin::ui::LevelsAnalyser::measured, &loop,
                     [&](const auto&, bool decoded, bool complete, const QString&) {
                         if (m.firstDrawnMs < 0) {
                             overview->repaint();  // drawn now, with the levels just set
                             m.firstDrawnMs = watch.ms();
                         }
                         if (decoded && complete) {
                             m.decodedMs = watch.ms();
                             m.block.finished = true;
                             QTimer::singleShot(5 * kTickMs, &loop, &QEventLoop::quit);
                         }
                     });
    QTimer::singleShot(0, &window, [&window] { window.openMp3Command(); });
    loop.exec();
    return m;
}

// Runs one save and watches the event loop until the window says the run has ended.
Measure measureSave(tarvolin::ui::MainWindow& window) {
    Measure m;
    QEventLoop loop;
    window.findChild<tarvolin::ui::JobControl*>()->setAfterRun([&](const auto&) {
        m.finished = true;
        // A few more ticks, so that whatever the window does after a run is measured too.
        QTimer::singleShot(5 * kTickMs, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);  // a hung run ends the bench
    BlockWatch watch(m);
    QTimer::singleShot(0, &window, [&window] { window.SaveCurrentTool(); });
    loop.exec();
    m.seconds = watch.ms() / 1e3;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvolin_ui_bench FILE.mp3...\n");
        return 2;
    }
    const std::vector<Case> cases = {
        {"Trim 10 s off both ends",
         tarvolin::ui::Tool::trim,
         {{"TrimTextSec0", "10000"}, {"TrimTextSec1", "10000"}}},
        {"Split into 10-min sections", tarvolin::ui::Tool::split, {{"SplitTextSec", "600000"}}},
        {"Preview 30 s", tarvolin::ui::Tool::preview, {{"PreviewTextSec", "30000"}}},
    };
    std::printf(
        "Saves from the window (`tarvolin_ui_bench`, offscreen), while a %d ms timer on "
        "the window's thread records how late it fires:\n\n",
        kTickMs);
    std::printf(
        "| File | save | seconds | timer ticks | longest event-loop block ms "
        "| target < %.0f ms |\n",
        kTargetMs);
    std::printf("|---|---|--:|--:|--:|---|\n");
    int status = 0;
    QStringList opens;
    for (int i = 1; i < argc; ++i) {
        const QString input = QString::fromLocal8Bit(argv[i]);
        const QString file = QFileInfo(input).fileName();
        QTemporaryDir scratch(QFileInfo(input).absolutePath() + QStringLiteral("/ui-bench-XXXXXX"));
        BenchDesktop desktop(input, scratch.path());
        tarvolin::ui::MainWindow window(desktop);
        window.show();
        const OpenMeasure open = measureOpen(window);
        const bool drawnInTime = open.firstDrawnMs >= 0 && open.firstDrawnMs < kFirstLevelsMs;
        const bool openOk = drawnInTime && open.block.finished && open.block.longestMs < kTargetMs;
        status |= openOk ? 0 : 1;
        opens << QString::asprintf("| %s | %.0f | %.2f | %.1f | %s |", file.toUtf8().constData(),
                                   open.firstDrawnMs, open.decodedMs / 1e3, open.block.longestMs,
                                   openOk ? "ok" : "MISSED");
        if (!window.openFile().isOpen()) {
            std::fprintf(stderr, "tarvolin_ui_bench: the window did not open %s\n", argv[i]);
            return 1;
        }
        for (const Case& c : cases) {
            window.selectTool(c.tool);
            for (const auto& [name, text] : c.fields) {
                setField(window, name, text);
            }
            desktop.messages.clear();
            const Measure m = measureSave(window);
            const bool ok = m.finished && m.longestMs < kTargetMs && desktop.messages.isEmpty();
            status |= ok ? 0 : 1;
            std::printf("| %s | %s | %.2f | %d | %.1f | %s |\n", file.toUtf8().constData(), c.name,
                        m.seconds, m.ticks, m.longestMs,
                        ok                            ? "ok"
                        : !m.finished                 ? "MISSED: the run did not end"
                        : !desktop.messages.isEmpty() ? "MISSED: the window said something"
                                                      : "MISSED");
            for (const QString& text : desktop.messages) {
                std::fprintf(stderr, "tarvolin_ui_bench: %s: %s\n", c.name,
                             text.toUtf8().constData());
            }
        }
    }
    std::printf(
        "\nOpening the file, until its decoded levels are complete, with the same timer:\n\n"
        "| File | first levels drawn ms | decoded levels complete s | longest event-loop block "
        "ms | targets < %.0f ms, < %.0f ms |\n|---|--:|--:|--:|---|\n",
        kFirstLevelsMs, kTargetMs);
    for (const QString& row : opens) {
        std::printf("%s\n", row.toUtf8().constData());
    }
    return status;
}
