// Getting files into the window: the open command, drops onto the join list, and the dump of
// the open file's non-MPEG bytes.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

#include "core/progress.h"
#include "edit/id3v2_tags.h"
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
    const QString path = desktop_.openFileName(recent_.folder(RecentPlaces::Folder::open));
    if (path.isEmpty()) {
        return;
    }
    recent_.rememberFolderOf(RecentPlaces::Folder::open, path);
    openRecent(path);
}

// The open command's steps once a path is chosen; also what a recent file's item runs.
void MainWindow::openRecent(const QString& path) {
    if (!openPath(path)) {
        if (!QFileInfo::exists(path)) {
            recent_.removeFile(path);  // gone: the menu no longer offers it
        }
        return;
    }
    recent_.addFile(path);
    if (currentTool_ == Tool::join) {
        tools_->join->list->append(openFile_);
    }
    setStatusText(QStringLiteral("Ready"));
    refreshAutoSplit();
}

bool MainWindow::openPath(const QString& path, QStringList* refused) {
    // Scanned aside: a file that is not MPEG leaves the open file, and all that shows it, as
    // they were, still usable.
    core::Mp3FileRecord scanned;
    bool isMpeg = false;
    QString reason;
    try {
        isMpeg = core::scanMp3File(toPath(path), scanned);
    } catch (const core::IoError& error) {
        // A file that exists but cannot be read: the user learns which and why.
        reason = fromUtf8(error.what());
    }
    if (!isMpeg) {
        if (refused != nullptr) {
            refused->append(reason.isEmpty() ? fileNameOnly(path)
                                             : fileNameOnly(path) + QStringLiteral(" - ") + reason);
        } else if (!reason.isEmpty()) {
            desktop_.message(reason, fromUtf8(edit::messages::notAnMpegFile.title),
                             MessageIcon::Error);
        } else {
            prompter_.explain(edit::messages::notAnMpegFile,
                              QDir::toNativeSeparators(path).toStdString());
        }
        return false;
    }
    // The file walked so far is no longer the open one.
    analyser_->cancel();
    openAnalysis_.reset();
    openFile_ = std::move(scanned);
    showFileInfo(openFile_);
    analyser_->start(openFile_);
    startOverview();
    return true;
}

void MainWindow::openFileAnalysed(const edit::Analysis& analysis) {
    const core::Mp3FileRecord& walked = analysis->record;
    if (walked.path != openFile_.path || walked.fileSize != openFile_.fileSize ||
        walked.modifiedNs != openFile_.modifiedNs) {
        return;  // another file, or this one rewritten and opened again
    }
    openAnalysis_ = analysis;
    updateOverviewMarks();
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
    QStringList refused;
    bool opened = false;
    for (const QString& path : paths) {
        if (openPath(path, &refused)) {
            tools_->join->list->append(openFile_);
            setStatusText(QStringLiteral("Ready"));
            opened = true;
        }
    }
    if (opened) {
        refreshAutoSplit();
    }
    // One message for all the files left out, each named; the others are in the list.
    if (!refused.isEmpty()) {
        const edit::Message& m = edit::messages::notAnMpegFile;
        desktop_.message(fromUtf8(m.text), fromUtf8(m.title), MessageIcon::Error, refused);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!isRunning() && !droppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedFiles(event->mimeData());
    if (isRunning() || paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // After the drop has finished, so that a message box does not hold up the drag.
    QMetaObject::invokeMethod(
        this, [this, paths] { openFiles(paths); }, Qt::QueuedConnection);
}

void MainWindow::rebuildRecentMenu() {
    QMenu* menu = commands_.menuFileRecent;
    menu->clear();
    const QStringList files = recent_.files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        QAction* item =
            menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(fileNameOnly(path)));
        item->setObjectName(QStringLiteral("menuFileRecent%1").arg(i + 1));
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    if (!files.isEmpty()) {
        menu->addSeparator();
    }
    QAction* clear = menu->addAction(QStringLiteral("&Clear Recent Files"));
    clear->setObjectName(QStringLiteral("menuFileRecentClear"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        recent_.clearFiles();
        rebuildRecentMenu();
    });
}

void MainWindow::showFileInfo(const core::Mp3FileRecord& record) {
    currentFileText_->setText(fileNameOnly(toQString(record.path)));
    tagPanel_->showRecord(record);
    infoPanel_->showRecord(record);
    std::optional<media::Id3v2Info> id3v2;
    try {
        id3v2 = edit::id3v2Info(record);
    } catch (const core::IoError&) {
        // Rewritten since the scan: the save will say so; the panels show no tag meanwhile.
    }
    tagPanel_->showId3v2(record.hasId3v1 ? std::nullopt : id3v2);
    infoPanel_->showId3v2(id3v2);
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
