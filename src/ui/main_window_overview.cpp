// The loudness overview under the tool panel: the open file's levels as they are measured, the
// shown tool's cut points on them, and what moving a cut point does to the tool's fields.
#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include <cmath>

#include "edit/lengths.h"
#include "edit/tools/trim.h"
#include "ui/job_control.h"
#include "ui/length_field.h"
#include "ui/levels_analyser.h"
#include "ui/levels_overview.h"
#include "ui/main_window.h"
#include "ui/record_text.h"
#include "ui/tool_panels.h"

namespace tarvolin::ui {
namespace {

constexpr double kAroundCutSeconds = 3.0;

std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}

// Fine enough to zoom into, coarse enough that a day-long file holds a few hundred thousand.
double levelStep(double seconds) {
    // The 0.05 s floor applies until a file passes 10,000 s (200,000 × 0.05). A 20,000 s file gets
    // 0.1 s steps, so the number of level samples stays near 200,000 at most.
    return std::max(0.05, seconds / 200'000);
}

}  // namespace

// The lambda puts measured levels and the note on the overview and ignores the third bool.
// Dragging a mark writes the tool fields through overviewMarkMoved. Editing either trim field, the
// split or preview field, or toggling split's auto box redraws the marks.
void MainWindow::connectOverview() {
    levels_ = new LevelsAnalyser(this);
    LevelsOverview* overview = tools_->overview;
    connect(levels_, &LevelsAnalyser::measured, overview,
            [overview](const core::Levels& levels, bool decoded, bool, const QString& note) {
                overview->setLevels(levels, decoded);
                overview->setNote(note);
            });
    connect(overview, &LevelsOverview::markMoved, this, &MainWindow::overviewMarkMoved);
    connect(tools_->playAroundCut, &QPushButton::clicked, this, &MainWindow::playAroundCut);
    for (QLineEdit* field : {static_cast<QLineEdit*>(tools_->trim->textSec[0]),
                             static_cast<QLineEdit*>(tools_->trim->textSec[1]),
                             static_cast<QLineEdit*>(tools_->split->textSec),
                             static_cast<QLineEdit*>(tools_->preview->textSec)}) {
        connect(field, &QLineEdit::textChanged, this, &MainWindow::updateOverviewMarks);
    }
    connect(tools_->split->checkAuto, &QCheckBox::toggled, this, &MainWindow::updateOverviewMarks);
}

// The overview gets its length from the header frame count before measuring starts. The level step
// comes from the total seconds, frameCount × frameSeconds.
void MainWindow::startOverview() {
    const double frameSeconds = core::frameSeconds(openFile_);
    tools_->overview->setFile(openFile_.frameCount, frameSeconds);
    levels_->start(openFile_, levelStep(static_cast<double>(openFile_.frameCount) * frameSeconds));
    updateOverviewMarks();
}

// The frame count of the walk made when the file was opened wins over the header's count when
// there is one.
std::int64_t MainWindow::overviewFrames() const {
    return openAnalysis_ ? openAnalysis_->count() : openFile_.frameCount;
}

void MainWindow::updateOverviewMarks() {
    LevelsOverview* overview = tools_->overview;
    // With no file open, frames is 0, so every span is empty and the play button below is
    // disabled.
    const std::int64_t frames = openFile_.isOpen() ? overviewFrames() : 0;
    // The count is set only when it differs, so typing in a field does not reset it each time.
    if (overview->frameCount() != frames) {
        overview->setFrameCount(frames);
    }
    switch (shownTool_) {
        case Tool::trim:
            overview->setMarks(
                trimMarks(text(tools_->trim->textSec[0]), text(tools_->trim->textSec[1]), frames));
            break;
        case Tool::split:
            overview->setMarks(splitMarks(text(tools_->split->textSec), frames,
                                          tools_->split->checkAuto->isChecked()));
            break;
        case Tool::preview:
            overview->setMarks(previewMarks(text(tools_->preview->textSec), frames));
            break;
        case Tool::join:
        case Tool::batch:
            // Join and Batch have no cuts on the open file, so the whole file shows as kept.
            overview->setMarks({.kept = {0, frames}});
            break;
    }
    tools_->playAroundCut->setEnabled(frames > 0 && overview->currentMark().has_value());
}

void MainWindow::overviewMarkMoved(const CutMark& mark, std::int64_t to) {
    if (isRunning()) {
        return;  // the fields are locked while a run reads them
    }
    // fieldFramesFor turns the drop frame into the field's value. A trim end dropped at frame 900
    // of 1000 gives 100, the frames cut from the end.
    const std::int64_t frames =
        fieldFramesFor(tools_->overview->marks(), mark, to, overviewFrames());
    const QString ms = QString::number(edit::fieldMsForFrames(frames));
    const QString framesText = QString::number(frames);
    switch (mark.role) {
        case MarkRole::trimStart:
        case MarkRole::trimEnd: {
            // Index 0 is the start field and 1 the end field, the same order connectOverview uses.
            const int i = mark.role == MarkRole::trimStart ? 0 : 1;
            tools_->trim->textSec[i]->setText(ms);
            tools_->trim->textFrames[i]->setText(framesText);
            break;
        }
        case MarkRole::sectionStart: {
            tools_->split->textSec->setText(ms);
            // The split frames and total texts are recomputed as when the field loses focus, using
            // the header frame count.
            const edit::LengthFieldTexts texts =
                edit::splitFieldLostFocus(ms.toStdString(), openFile_.frameCount);
            tools_->split->showTexts(texts.framesText, texts.totalText);
            break;
        }
        case MarkRole::previewEnd:
            tools_->preview->textSec->setText(ms);
            tools_->preview->textFrames->setText(framesText);
            break;
    }
}

void MainWindow::playAroundCut() {
    const std::optional<CutMark> mark = tools_->overview->currentMark();
    const double frameSeconds = tools_->overview->frameSeconds();
    if (isRunning() || !openFile_.isOpen() || !mark || frameSeconds <= 0) {
        return;
    }
    const auto reach = static_cast<std::int64_t>(std::lround(kAroundCutSeconds / frameSeconds));
    // The span is clipped to the kept part, so only output that the tool would write gets played.
    const FrameSpan span = aroundCut(tools_->overview->marks(), *mark, reach);
    const std::int64_t frames = overviewFrames();
    // An empty span means the mark lies outside the kept part. A span past overviewFrames cannot
    // be trimmed from this file.
    if (span.end <= span.first || span.end > frames) {
        return;  // nothing of the output lies near this cut
    }
    const QString playFile = playFilePath();
    if (playFile.isEmpty()) {
        return;
    }
    // Any earlier play file is removed before the job writes the new one under the same path.
    QFile::remove(playFile);
    // TrimJob takes the frames dropped from each end. For a span 880..1120 of 5000 frames, it
    // drops 880 at the start and 3880 at the end.
    edit::Job job = edit::TrimJob{openFile_, span.first, frames - span.end, toPath(playFile), {}};
    edit::attachAnalysis(job, openAnalysis_);
    playWhenWritten(playFile);
    // The result is treated as a Trim save with play set, so saveEnded shows no written-files
    // line.
    jobs_->start(std::move(job), [this](const edit::RunResult& result) {
        saveEnded(result, {.tool = Tool::trim, .play = true});
    });
}

}  // namespace tarvolin::ui
