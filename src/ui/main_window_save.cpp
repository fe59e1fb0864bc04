// Saving: each tool's plan runs here on the window's thread (checks, messages, the save
// dialog); the job it returns is written on a worker thread while the window stays usable.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QUrl>

#include "edit/file_info.h"
#include "edit/id3v2_tags.h"
#include "edit/messages.h"
#include "edit/tools/batch.h"
#include "edit/tools/join.h"
#include "edit/tools/preview.h"
#include "edit/tools/split.h"
#include "edit/tools/trim.h"
#include "ui/batch_panel.h"
#include "ui/desktop.h"
#include "ui/job_control.h"
#include "ui/length_field.h"
#include "ui/main_window.h"
#include "ui/record_text.h"
#include "ui/tag_panel.h"
#include "ui/tool_area.h"
#include "ui/tool_panels.h"

namespace tarvolin::ui {
namespace {

std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}

// Whether a run of tool analyses the open file, whose frame count it then learns.
bool analysesOpenFile(Tool tool) {
    // The frame count of a Join or Batch run belongs to other files, so only these tools may
    // replace openFile_.frameCount in saveEnded.
    return tool == Tool::trim || tool == Tool::split || tool == Tool::preview;
}

// Each line reads "name - reason" and shows only the file name, for the list message.
QStringList skippedLines(const std::vector<edit::Skipped>& skipped) {
    QStringList lines;
    for (const edit::Skipped& s : skipped) {
        lines << fileNameOnly(toQString(s.path)) + QStringLiteral(" - ") + fromUtf8(s.reason);
    }
    return lines;
}

// What a run makes, as the cancel account names it.
QString outputsText(std::size_t n, Tool tool, edit::BatchTool batchTool) {
    // A batch join, like trim, join and preview, counts "files". For example, n = 3 with Split
    // gives "3 sections", and the number is grouped by the user's locale.
    const bool sections =
        tool == Tool::split || (tool == Tool::batch && batchTool == edit::BatchTool::split);
    const bool previews = tool == Tool::batch && batchTool == edit::BatchTool::preview;
    const char* noun = sections   ? (n == 1 ? "section" : "sections")
                       : previews ? (n == 1 ? "preview" : "previews")
                                  : (n == 1 ? "file" : "files");
    return QStringLiteral("%1 %2").arg(QLocale().toString(static_cast<qulonglong>(n)),
                                       QString::fromLatin1(noun));
}

}  // namespace

// Runs the shown tool's plan and starts its job. It returns quietly while a run is busy. Only
// Batch may run with no file open. Every path that starts no job calls endWithoutRun on jobs_.
void MainWindow::SaveCurrentTool() {
    if (isRunning()) {
        return;
    }
    const Tool tool = currentTool_;
    if (!openFile_.isOpen() && tool != Tool::batch) {
        // A play request must not outlive the save it was made for.
        tempRequest_.saveToTempPath = false;
        prompter_.show(edit::messages::noOpenMp3);
        jobs_->endWithoutRun();
        return;
    }
    // The play flag must be read here, because planCurrentTool clears it.
    const bool play = tempRequest_.saveToTempPath;
    std::optional<edit::Job> job = planCurrentTool();
    if (!job) {
        jobs_->endWithoutRun();
        return;
    }
    // The walk made when the file was opened serves the save; a Join or Batch job ignores it.
    edit::attachAnalysis(*job, openAnalysis_);
    // Outside Batch, sources stays 0, so stoppedText leaves out the "after n of m files" count.
    RunInfo info{tool, edit::BatchTool::split, 0, play};
    if (const auto* batch = std::get_if<edit::BatchJob>(&*job)) {
        info.batchTool = batch->tool;
        // A batch join counts no sources, because all of them go into one output.
        info.sources = batch->tool == edit::BatchTool::join ? 0 : batch->items.size();
    }
    // info is captured by value, so saveEnded gets the tool as it was when the run began.
    jobs_->start(std::move(*job),
                 [this, info](const edit::RunResult& result) { saveEnded(result, info); });
}

// planCurrentTool clears the flag when it reads Split settings. The reset here covers exits before
// that point, such as a busy run or no open file.
void MainWindow::saveSplitByPattern() {
    splitByPattern_ = true;
    SaveCurrentTool();
    splitByPattern_ = false;
}

// Builds the job for currentTool_ from the panel fields. Each plan function gets prompter_ to
// speak to the user and returns no job when it declines.
std::optional<edit::Job> MainWindow::planCurrentTool() {
    const edit::TagChoice tag = tagChoice();
    // A play request is for this save only, whatever the plan decides.
    const std::filesystem::path playFile = std::exchange(tempRequest_.saveToTempPath, false)
                                               ? tempRequest_.tempPlayPath
                                               : std::filesystem::path{};
    switch (currentTool_) {
        case Tool::trim: {
            const edit::TrimSettings settings{text(tools_->trim->textSec[0]),
                                              text(tools_->trim->textSec[1])};
            return edit::planTrim(openFile_, settings, tag, prompter_, playFile);
        }
        case Tool::split: {
            const edit::SplitSettings settings{text(tools_->split->textSec),
                                               std::exchange(splitByPattern_, false)};
            edit::SplitPlan plan = edit::planSplit(openFile_, settings, tag, prompter_);
            // The split panel shows the plan's frames and total texts even when the plan returned
            // no job.
            tools_->split->showTexts(plan.framesText, plan.totalText);
            return std::move(plan.job);
        }
        case Tool::join:
            return edit::planJoin(openFile_, {joinFiles()}, tag, prompter_);
        case Tool::preview: {
            const edit::PreviewSettings settings{text(tools_->preview->textSec)};
            return edit::planPreview(openFile_, settings, tag, prompter_, playFile);
        }
        case Tool::batch: {
            edit::BatchPlan plan = edit::planBatch(batchSettings(), tag, prompter_);
            // The batch frames field is overwritten only when the plan produced a text.
            if (!plan.splitFramesText.empty()) {
                tools_->batch->splitTextFrames->setText(fromUtf8(plan.splitFramesText));
            }
            return std::move(plan.job);
        }
    }
    // Reached only if currentTool_ holds a value outside the five tools.
    return std::nullopt;
}

edit::TagChoice MainWindow::tagChoice() const {
    edit::TagChoice choice{tagPanel_->includeTag(), tagPanel_->fields()};
    choice.id3v2.keep = tagPanel_->keepId3v2();
    if (choice.includeTag) {
        // Only what the user changed in the panel replaces the kept tag's texts.
        choice.id3v2.changes = edit::changedTexts(choice.fields, edit::shownFields(openFile_));
    }
    return choice;
}

edit::BatchSettings MainWindow::batchSettings() const {
    const BatchPanel* batch = tools_->batch;
    edit::BatchSettings settings;
    // An index of -1 (nothing selected) becomes 0. The combo's entry order must follow BatchTool's
    // order.
    settings.tool = static_cast<edit::BatchTool>(std::max(0, batch->comboTool->currentIndex()));
    settings.sourceDirText = text(batch->textSource);
    settings.outputDirText = text(batch->textOutput);
    settings.joinFileText = text(batch->joinTextFile);
    settings.splitMsText = text(batch->splitTextSec);
    settings.previewMsText = text(batch->previewTextSec);
    settings.saveAllTags = batch->checkTag->isChecked();
    return settings;
}

bool MainWindow::isRunning() const {
    return jobs_->busy();
}

void MainWindow::cancelRun() {
    jobs_->cancel();
}

void MainWindow::lockForRun(bool running) {
    // Everything that would change what the run reads, or start another run, waits for it.
    const Commands& c = commands_;
    for (QAction* action : {c.menuFileOpen, c.buttonOpen, c.menuFileSave, c.buttonSave}) {
        action->setEnabled(!running);
    }
    c.menuFileRecent->setEnabled(!running);
    if (running) {
        writtenText_->hide();  // it spoke of the last run
    }
    // Five menu entries and five buttons, one per Tool value.
    for (int i = 0; i < 5; ++i) {
        c.menuTools[i]->setEnabled(!running);
        c.buttonTools[i]->setEnabled(!running);
    }
    c.menuToolsSplitSilences->setEnabled(!running);
    c.menuToolsSplitCue->setEnabled(!running);
    for (QWidget* panel : std::initializer_list<QWidget*>{tools_->trim, tools_->split, tools_->join,
                                                          tools_->preview, tools_->batch}) {
        panel->setEnabled(!running);
    }
    // The Join list's delete and move buttons come back only when Join is the current tool.
    const bool joinButtons = !running && currentTool_ == Tool::join;
    for (QAction* button : {c.buttonDelete, c.buttonUp, c.buttonDown}) {
        button->setEnabled(joinButtons);
    }
}

void MainWindow::saveEnded(const edit::RunResult& result, const RunInfo& info) {
    // Only runs that analysed the open file update its frame count, and only when the run reports
    // one.
    if (result.frameCount && analysesOpenFile(info.tool)) {
        openFile_.frameCount = *result.frameCount;
    }
    switch (result.outcome) {
        case edit::Outcome::refused:
            if (result.refusal) {
                prompter_.show(*result.refusal);
            }
            break;
        case edit::Outcome::failed:
            desktop_.message(fromUtf8(result.error), fromUtf8(edit::messages::saveErrorTitle),
                             MessageIcon::Error);
            break;
        case edit::Outcome::cancelled:
        case edit::Outcome::done:
            break;
    }
    // Skipped files are listed whatever the outcome, a cancelled run included.
    if (!result.skipped.empty()) {
        desktop_.message(QStringLiteral("Not written:"), fromUtf8(edit::messages::saveErrorTitle),
                         MessageIcon::Information, skippedLines(result.skipped));
    }
    // What was written otherwise than asked (a tag that could not be kept as asked), which the
    // user would not notice in the files.
    if (!result.warnings.empty() && result.outcome == edit::Outcome::done) {
        QStringList lines;
        for (const std::string& warning : result.warnings) {
            lines << fromUtf8(warning);
        }
        desktop_.message(QStringLiteral("Written, but not quite as asked:"),
                         QStringLiteral("Rodorir Udirar: Save"), MessageIcon::Information, lines);
    }
    // A play run's file is for listening, so the status bar keeps its written-files line hidden.
    if (!info.play) {
        showWritten(result.written);
    }
    // A cancelled run shows what it got done. Every other outcome, a failure included, returns the
    // status to "Ready".
    setStatusText(result.outcome == edit::Outcome::cancelled ? stoppedText(result, info)
                                                             : QStringLiteral("Ready"));
}

// A batch of 10 stopped after 4 sources with 4 outputs reads "Stopped after 4 of 10 files; 4 files
// written".
QString MainWindow::stoppedText(const edit::RunResult& result, const RunInfo& info) {
    const QString written = result.written.empty()
                                ? QStringLiteral("nothing written")
                                : outputsText(result.written.size(), info.tool, info.batchTool) +
                                      QStringLiteral(" written");
    if (info.sources == 0) {
        return QStringLiteral("Stopped; ") + written;
    }
    return QStringLiteral("Stopped after %1 of %2 files; %3")
        .arg(QLocale().toString(static_cast<qulonglong>(result.sourcesDone)),
             QLocale().toString(static_cast<qulonglong>(info.sources)), written);
}

void MainWindow::showWritten(const std::vector<std::filesystem::path>& written) {
    if (written.empty()) {
        writtenText_->hide();
        return;
    }
    // Long names are cut in the middle, so the status bar never makes the window wider.
    const QFontMetrics metrics = writtenText_->fontMetrics();
    const auto name = [&](const std::filesystem::path& path) {
        const QString shown = metrics.elidedText(toQString(path.filename()), Qt::ElideMiddle,
                                                 metrics.averageCharWidth() * 32);
        return QStringLiteral("<b>%1</b>").arg(shown.toHtmlEscaped());
    };
    // Several files are summed up by the first and last names, for example "Wrote 12 files, a.mp3
    // to l.mp3".
    QString text = written.size() == 1 ? QStringLiteral("Wrote %1").arg(name(written.front()))
                                       : QStringLiteral("Wrote %1 files, %2 to %3")
                                             .arg(written.size())
                                             .arg(name(written.front()), name(written.back()));
    // The folder comes from the first file. The link is its file URL, escaped so it can sit inside
    // the href quotes.
    const QString folder = toQString(written.front().parent_path());
    text += QStringLiteral(" &ndash; <a href=\"%1\">Open Folder</a>")
                .arg(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toHtmlEscaped());
    writtenText_->setText(text);
    writtenText_->setToolTip(folder);
    writtenText_->show();
}

}  // namespace tarvolin::ui
