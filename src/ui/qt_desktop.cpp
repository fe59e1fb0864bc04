#include "ui/qt_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

namespace tarvolin::ui {
namespace {

// Unix file names are case-sensitive, so the MP3 filter names both spellings.
constexpr const char* kMp3Filters = "MP3 Files (*.mp3 *.MP3);;All Files (*)";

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

void QtDesktop::message(const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, owner_);
    box.exec();
}

bool QtDesktop::question(const QString& text, const QString& title) {
    return QMessageBox::question(owner_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDesktop::runFileDialog(bool save) {
    QFileDialog dialog(owner_, save ? QStringLiteral("Save MP3") : QStringLiteral("Open MP3"));
    dialog.setNameFilters(QString::fromLatin1(kMp3Filters).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("mp3"));
    if (!lastPath_.isEmpty()) {
        dialog.selectFile(lastPath_);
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    lastPath_ = dialog.selectedFiles().constFirst();
    return lastPath_;
}

QString QtDesktop::openFileName() {
    return runFileDialog(false);
}

QString QtDesktop::saveFileName() {
    return runFileDialog(true);
}

QString QtDesktop::folderName(const QString& title) {
    return QFileDialog::getExistingDirectory(owner_, title, QString(), QFileDialog::ShowDirsOnly);
}

void QtDesktop::openWithShell(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDesktop::startTextEditor(const QString& path) {
    // The desktop's handler for plain text is its text editor.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtDesktop::tempDir() {
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QVariant QtDesktop::readSetting(const QString& section, const QString& key,
                                const QVariant& fallback) {
    QSettings settings(QStringLiteral("Tarvolin"), QStringLiteral("Tarvolin"));
    settings.beginGroup(section);
    return settings.value(key, fallback);
}

void QtDesktop::writeSetting(const QString& section, const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("Tarvolin"), QStringLiteral("Tarvolin"));
    settings.beginGroup(section);
    settings.setValue(key, value);
}

QString QtDesktop::programDir() {
    return QCoreApplication::applicationDirPath();
}

}  // namespace tarvolin::ui
