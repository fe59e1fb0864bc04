/*
 * Implements the Desktop interface with Qt's stock dialogs, its MIME database and QSettings. Every
 * dialog is parented on owner_, which is null before setOwner and after the owner widget is
 * destroyed. openFileName and saveFileName share runFileDialog and differ only in accept mode and
 * file mode, while CUE sheets and folders use Qt's static helpers. Settings go through a fresh
 * QSettings object on each call under one organisation and application name, so no values are held
 * between calls.
 */
#include "ui/qt_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSettings>
#include <QUrl>

#include "ui/message_dialog.h"
#include "ui/mime_handlers.h"

namespace tarvolin::ui {
namespace {

// Unix file names are case-sensitive, so the MP3 filter names both spellings.
constexpr const char* kMp3Filters = "MP3 Files (*.mp3 *.MP3);;All Files (*)";

// Error is shown with Qt's Critical icon; None breaks out of the switch and, like any value
// outside the enum, gets NoIcon.
QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtDesktop::message(const QString& text, const QString& title, MessageIcon icon,
                        const QStringList& details) {
    // More than one detail line goes to the list dialog; exactly one becomes the box's informative
    // text; none shows the text alone.
    if (details.size() > 1) {
        makeListMessage(text, title, icon, details, owner_)->exec();
        return;
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, owner_);
    if (!details.isEmpty()) {
        box.setInformativeText(details.constFirst());
    }
    box.exec();
}

bool QtDesktop::question(const QString& text, const QString& title) {
    return QMessageBox::question(owner_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// start may be a folder (opened as it is), an absolute file path (its folder opened and its name
// preselected), a relative name (only the name preselected) or empty (Qt's default folder).
// Returns the first chosen path, or an empty string on cancel.
QString QtDesktop::runFileDialog(bool save, const QString& title, const QString& start) {
    QFileDialog dialog(owner_, title);
    // The filter string splits at ";;" into one entry per filter; the default suffix adds ".mp3"
    // to a typed name that has no suffix.
    dialog.setNameFilters(QString::fromLatin1(kMp3Filters).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("mp3"));
    const QFileInfo startInfo(start);
    if (startInfo.isDir()) {
        dialog.setDirectory(start);
    } else if (!start.isEmpty()) {
        if (startInfo.isAbsolute()) {
            dialog.setDirectory(startInfo.absolutePath());
        }
        dialog.selectFile(startInfo.fileName());
    }
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // An existing name is refused by the caller with its own message, so the dialog must
        // not offer to overwrite it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // An accepted dialog with no selected file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString QtDesktop::openFileName(const QString& startDir) {
    return runFileDialog(false, QStringLiteral("Open MP3"), startDir);
}

// Unlike the MP3 dialogs, this has no default suffix; empty on cancel.
QString QtDesktop::openCueSheetName(const QString& startDir) {
    return QFileDialog::getOpenFileName(owner_, QStringLiteral("Open CUE Sheet"), startDir,
                                        QStringLiteral("CUE sheets (*.cue);;All files (*)"));
}

QString QtDesktop::saveFileName(const QString& title, const QString& start) {
    return runFileDialog(true, title, start);
}

QString QtDesktop::folderName(const QString& title, const QString& startDir) {
    return QFileDialog::getExistingDirectory(owner_, title, startDir, QFileDialog::ShowDirsOnly);
}

bool QtDesktop::openWithShell(const QString& path) {
    // The launcher itself says yes even when nothing takes the file; the desktop's own lists
    // of programs tell whether anything will.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // A type the database cannot identify skips the handler check and leaves the answer to
    // openUrl.
    if (type.isValid() && !desktopHasHandler(type.name())) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The result of openUrl is not passed back, so a failure to open is silent.
void QtDesktop::startTextEditor(const QString& path) {
    // The desktop's handler for plain text is its text editor.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The result always ends in '/', so callers can append a file name directly.
QString QtDesktop::tempDir() {
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

// section is a QSettings group; fallback comes back when the key is absent. The group is never
// ended because the object dies at return.
QVariant QtDesktop::readSetting(const QString& section, const QString& key,
                                const QVariant& fallback) {
    QSettings settings(QStringLiteral("Tarvolin"), QStringLiteral("Tarvolin"));
    settings.beginGroup(section);
    return settings.value(key, fallback);
}

// QSettings writes pending changes when the object is destroyed at the end of this call.
void QtDesktop::writeSetting(const QString& section, const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("Tarvolin"), QStringLiteral("Tarvolin"));
    settings.beginGroup(section);
    settings.setValue(key, value);
}

QString QtDesktop::programDir() {
    return QCoreApplication::applicationDirPath();
}

}  // namespace tarvolin::ui
