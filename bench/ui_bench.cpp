// Saves an hour-long file from the window with several tools and records, meanwhile, how late a
// 10 ms timer fires on the window's thread. The longest lateness is the longest time the event
// loop was blocked: the window must stay responsive while a worker writes the output.
// Usage: tarvolin_ui_bench FILE.mp3...   (prints a Markdown table)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/desktop.h"
#include "ui/job_control.h"
#include "ui/main_window.h"
#include "ui/tool_area.h"

namespace {

using tarvolin::ui::MessageIcon;

constexpr int kTickMs = 10;
constexpr double kTargetMs = 50.0;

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

// Runs one save and watches the event loop until the window says the run has ended.
Measure measureSave(tarvolin::ui::MainWindow& window) {
    Measure m;
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        m.longestMs = std::max(m.longestMs, (now - last) / 1e6 - kTickMs);
        last = now;
        ++m.ticks;
    });
    window.findChild<tarvolin::ui::JobControl*>()->setAfterRun([&](const auto&) {
        m.finished = true;
        // A few more ticks, so that whatever the window does after a run is measured too.
        QTimer::singleShot(5 * kTickMs, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);  // a hung run ends the bench
    clock.start();
    tick.start();
    QTimer::singleShot(0, &window, [&window] { window.SaveCurrentTool(); });
    loop.exec();
    tick.stop();
    m.seconds = clock.nsecsElapsed() / 1e9;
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
    for (int i = 1; i < argc; ++i) {
        const QString input = QString::fromLocal8Bit(argv[i]);
        const QString file = QFileInfo(input).fileName();
        QTemporaryDir scratch(QFileInfo(input).absolutePath() + QStringLiteral("/ui-bench-XXXXXX"));
        BenchDesktop desktop(input, scratch.path());
        tarvolin::ui::MainWindow window(desktop);
        window.show();
        window.openMp3Command();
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
    return status;
}
