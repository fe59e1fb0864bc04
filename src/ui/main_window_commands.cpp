// The commands that hand work to the desktop or fill in a tool's values: playing a result, the
// guide, the About box, auto split, and the batch panel's Browse buttons.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include "edit/messages.h"
#include "edit/save_pipeline.h"
#include "ui/about_text.h"
#include "ui/batch_panel.h"
#include "ui/desktop.h"
#include "ui/job_control.h"
#include "ui/length_field.h"
#include "ui/main_window.h"
#include "ui/record_text.h"
#include "ui/tool_area.h"
#include "ui/tool_panels.h"

namespace tarvolin::ui {
namespace {

constexpr const char* kNoPlayer =
    "No program for playing MP3 files was found, so the result cannot be played.\n\n"
    "Install a music player (for example VLC, mpv or Audacious), or choose the program that "
    "opens MP3 files in your desktop's settings (in most file managers: Open With, then Set as "
    "default). Until the window closes, the result is kept in this file:";

}  // namespace

// A fixed name in the shared temporary directory could be held by another instance or another
// user, or swapped for something else between the write and the player opening it. A directory
// that only this user can enter, made for this window alone, rules all of that out.
QString MainWindow::playFilePath() {
    if (playDir_ && !QFileInfo::exists(playDir_->path())) {
        playDir_.reset();  // a temporary-directory cleaner took it away; make a new one
    }
    if (!playDir_) {
        auto dir = std::make_unique<QTemporaryDir>(desktop_.tempDir() +
                                                   QStringLiteral("tarvolin-play-XXXXXX"));
        if (!dir->isValid()) {
            desktop_.message(dir->errorString(), fromUtf8(edit::messages::saveErrorTitle),
                             MessageIcon::Error);
            return {};
        }
        playDir_ = std::move(dir);
    }
    return playDir_->filePath(QStringLiteral("mp3temp.mp3"));
}

void MainWindow::playResult() {
    const QString playFile = playFilePath();
    if (playFile.isEmpty()) {
        return;
    }
    if (QFile::exists(playFile)) {
        QFile::remove(playFile);
    }
    tempRequest_.tempPlayPath = toPath(playFile);
    tempRequest_.saveToTempPath = true;
    playWhenWritten(playFile);
    SaveCurrentTool();
}

void MainWindow::playWhenWritten(const QString& playFile) {
    jobs_->setAfterRun([this, playFile](const edit::RunResult&) {
        // A save that stopped at a check wrote nothing: there is nothing to play.
        if (QFile::exists(playFile) && !desktop_.openWithShell(playFile)) {
            desktop_.message(QString::fromLatin1(kNoPlayer), QStringLiteral("Rodorir Udirar: Play"),
                             MessageIcon::Information, {QDir::toNativeSeparators(playFile)});
        }
    });
}

void MainWindow::openHelp() {
    QString dir = desktop_.programDir();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');  // the root already ends with one
    }
    desktop_.openWithShell(dir + QStringLiteral("Tarvolin.html"));
}

void MainWindow::showAbout() {
    desktop_.message(fromUtf8(aboutText().text), fromUtf8(aboutText().title), MessageIcon::None);
}

void MainWindow::openFiles(const QStringList& paths) {
    if (paths.size() == 1) {
        openRecent(paths.constFirst());
    } else if (paths.size() > 1) {
        selectTool(Tool::join);
        filesDropped(paths);
    }
}

void MainWindow::autoSplitClicked(bool checked) {
    SplitPanel* split = tools_->split;
    const edit::AutoSplitClick click = edit::autoSplitClicked(openFile_, checked, prompter_);
    split->checkAuto->setChecked(click.checked);
    split->setLengthFieldsEnabled(click.fieldsEnabled);
    if (click.analyse) {
        jobs_->startAutoSplit(openFile_);
    }
}

void MainWindow::refreshAutoSplit() {
    if (tools_->split->checkAuto->isChecked() && !isRunning()) {
        autoSplitClicked(true);
    }
}

void MainWindow::autoSplitFinished(const edit::AutoSplitResult& result) {
    SplitPanel* split = tools_->split;
    if (result.frameCount) {
        openFile_.frameCount = *result.frameCount;
    }
    if (result.values) {
        split->textFrames->setText(fromUtf8(result.values->framesText));
        split->textSec->setText(fromUtf8(result.values->secText));
        split->textTotal->setText(fromUtf8(result.values->totalText));
    }
    if (!result.ok) {
        // No values were found: the box does not stay set over fields it did not fill.
        if (!result.error.empty()) {
            desktop_.message(fromUtf8(result.error), fromUtf8(edit::messages::autoSplitTitle),
                             MessageIcon::Error);
        }
        split->checkAuto->setChecked(false);
        split->setLengthFieldsEnabled(true);
    }
    setStatusText(QStringLiteral("Ready"));
}

void MainWindow::browseDirectory(QLineEdit* box, const QString& title) {
    const QString chosen = box->text();
    const QString start =
        QFileInfo(chosen).isDir() ? chosen : recent_.folder(RecentPlaces::Folder::batch);
    QString dir = desktop_.folderName(title, start);
    if (dir.isEmpty()) {
        return;
    }
    recent_.rememberFolderOf(RecentPlaces::Folder::batch, dir);
    // A trailing separator goes, except for the root, which would be left with nothing.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    box->setText(dir);
}

void MainWindow::browseJoinFile() {
    const std::filesystem::path chosen = edit::askSaveFileName(prompter_);
    if (!chosen.empty()) {
        tools_->batch->joinTextFile->setText(toQString(chosen));
    }
}

}  // namespace tarvolin::ui
