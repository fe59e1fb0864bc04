#pragma once

#include <QString>
#include <QStringList>

namespace tarvolin::ui {

class Desktop;

// What the user opened and where the dialogs were last, kept in the settings from one run to
// the next: the recent files of the File menu and the folder each kind of dialog starts in.
class RecentPlaces {
public:
    enum class Folder { open, save, batch };
    static constexpr int kMaxFiles = 8;

    explicit RecentPlaces(Desktop& desktop) : desktop_(desktop) {}

    // Most recent first.
    QStringList files() const;
    // path goes to the top of the list (once), which keeps kMaxFiles files.
    void addFile(const QString& path);
    void removeFile(const QString& path);
    void clearFiles();

    // The folder the dialog of that kind last ended in; empty before the first.
    QString folder(Folder kind) const;
    // Remembers the folder of path (a file), or path itself when it is a folder.
    void rememberFolderOf(Folder kind, const QString& path);

private:
    void setFiles(const QStringList& files);

    Desktop& desktop_;
};

}  // namespace tarvolin::ui
