/*
 * Keeps the recent-file list and the last folder of each dialog kind in the Desktop settings, all
 * under the group "Recent". Each call reads or writes the settings anew; nothing is cached. Paths
 * are made absolute before they are stored or removed, so different spellings of one file match.
 */
#include "ui/recent_places.h"

#include <QFileInfo>

#include "ui/desktop.h"

namespace tarvolin::ui {
namespace {

const QString kRecent = QStringLiteral("Recent");
const QString kFiles = QStringLiteral("Files");

// batch, and any value outside the enum, map to the key BatchFolder.
QString folderKey(RecentPlaces::Folder kind) {
    switch (kind) {
        case RecentPlaces::Folder::open:
            return QStringLiteral("OpenFolder");
        case RecentPlaces::Folder::save:
            return QStringLiteral("SaveFolder");
        case RecentPlaces::Folder::batch:
            break;
    }
    return QStringLiteral("BatchFolder");
}

}  // namespace

QStringList RecentPlaces::files() const {
    return desktop_.readSetting(kRecent, kFiles, QStringList()).toStringList();
}

void RecentPlaces::setFiles(const QStringList& files) {
    desktop_.writeSetting(kRecent, kFiles, files);
}

// Example: list [a, b], addFile(b) gives [b, a]; adding a ninth distinct file drops the oldest,
// since mid keeps the first kMaxFiles.
void RecentPlaces::addFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    setFiles(list.mid(0, kMaxFiles));
}

void RecentPlaces::removeFile(const QString& path) {
    QStringList list = files();
    list.removeAll(QFileInfo(path).absoluteFilePath());
    setFiles(list);
}

void RecentPlaces::clearFiles() {
    setFiles({});
}

QString RecentPlaces::folder(Folder kind) const {
    return desktop_.readSetting(kRecent, folderKey(kind), QString()).toString();
}

// An empty path never overwrites the stored folder; a file path stores its folder, a folder path
// stores itself.
void RecentPlaces::rememberFolderOf(Folder kind, const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    desktop_.writeSetting(kRecent, folderKey(kind),
                          info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

}  // namespace tarvolin::ui
