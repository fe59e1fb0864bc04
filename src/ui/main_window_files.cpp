// Getting files into the window: the open command, drops onto the join list, and the dump of
// the open file's non-MPEG bytes.
#include <QFile>
#include <QLineEdit>

#include "core/progress.h"
#include "edit/messages.h"
#include "edit/non_mpeg_data.h"
#include "ui/desktop.h"
#include "ui/file_analyser.h"
#include "ui/info_panel.h"
#include "ui/join_list.h"
#include "ui/main_window.h"
#include "ui/record_text.h"
#include "ui/tag_panel.h"
#include "ui/tool_area.h"
#include "ui/tool_panels.h"

namespace tarvolin::ui {

void MainWindow::openMp3Command() {
    const QString path = desktop_.openFileName();
    if (path.isEmpty()) {
        return;
    }
    if (!openPath(path)) {
        return;
    }
    if (currentTool_ == Tool::join) {
        tools_->join->list->append(openFile_);
    }
    setStatusText(QStringLiteral("Ready"));
}

// Scans path into the open-file record and shows it, then has it walked; on failure says why.
bool MainWindow::openPath(const QString& path) {
    // Whatever comes of this, the file walked so far is no longer the open one.
    analyser_->cancel();
    openAnalysis_.reset();
    bool isMpeg = false;
    try {
        isMpeg = core::scanMp3File(toPath(path), openFile_);
    } catch (const core::IoError& error) {
        // A file that exists but cannot be read: the user learns which and why.
        openFile_ = core::Mp3FileRecord{};
        desktop_.message(fromUtf8(error.what()), fromUtf8(edit::messages::notAnMpegFile.title),
                         MessageIcon::Error);
        return false;
    }
    if (!isMpeg) {
        prompter_.show(edit::messages::notAnMpegFile);
        return false;
    }
    showFileInfo(openFile_);
    analyser_->start(openFile_);
    return true;
}

void MainWindow::openFileAnalysed(const edit::Analysis& analysis) {
    const core::Mp3FileRecord& walked = analysis->record;
    if (walked.path != openFile_.path || walked.fileSize != openFile_.fileSize ||
        walked.modifiedNs != openFile_.modifiedNs) {
        return;  // another file, or this one rewritten and opened again
    }
    openAnalysis_ = analysis;
    // Only what the walk alone could know changes, the count and the bit rate text; where the
    // scan's values stand, a count a save has learnt meanwhile stays too.
    const core::Mp3FileRecord analysed =
        edit::analysedRecord(openFile_, analysis->count(), analysis->mixedBitRates);
    if (analysed.frameCount == openFile_.frameCount &&
        analysed.bitRateText == openFile_.bitRateText) {
        return;
    }
    openFile_ = analysed;
    // The tag panel keeps what the user may have typed meanwhile.
    infoPanel_->showRecord(openFile_);
    tools_->split->frameCountChanged();
}

void MainWindow::filesDropped(const QStringList& paths) {
    if (isRunning()) {
        return;  // the list is locked while a run reads it
    }
    for (const QString& path : paths) {
        if (!openPath(path)) {
            return;  // the files after the first that is not MPEG are left out
        }
        tools_->join->list->append(openFile_);
        setStatusText(QStringLiteral("Ready"));
    }
}

void MainWindow::showFileInfo(const core::Mp3FileRecord& record) {
    currentFileText_->setText(fileNameOnly(toQString(record.path)));
    tagPanel_->showRecord(record);
    infoPanel_->showRecord(record);
}

void MainWindow::viewNonMpegData() {
    if (!openFile_.isOpen()) {
        return;
    }
    const QString dump = desktop_.tempDir() + QStringLiteral("mpegdata.txt");
    if (QFile::exists(dump) && !QFile::remove(dump)) {
        return;
    }
    try {
        edit::dumpNonMpegData(openFile_, toPath(dump));
    } catch (const std::exception&) {
        return;  // nothing to show: the editor is not started
    }
    desktop_.startTextEditor(dump);
}

}  // namespace tarvolin::ui
