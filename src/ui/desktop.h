#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvolin::ui {

enum class MessageIcon { None, Information, Error };

// Everything the window takes from the desktop. The window talks to the desktop only through
// this interface, so tests can script every dialog answer and watch every message.
class Desktop {
public:
    virtual ~Desktop() = default;

    // A modal message box with one OK button. details says what the message is about: one line
    // (a file's name) goes under the text; several are shown in a list of bounded size that
    // scrolls, however many there are.
    virtual void message(const QString& text, const QString& title, MessageIcon icon,
                         const QStringList& details = {}) = 0;
    // A modal question with Yes and No buttons, No the default; true for Yes.
    virtual bool question(const QString& text, const QString& title) = 0;
    // The open-file dialog for MP3 files, starting in startDir (empty: anywhere); empty when
    // cancelled.
    virtual QString openFileName(const QString& startDir) = 0;
    // The open-file dialog for a CUE sheet, starting in startDir; empty when cancelled.
    virtual QString openCueSheetName(const QString& startDir) = 0;
    // The save-file dialog for a new MP3 file, titled title, offering start (a folder, or a
    // path whose name is filled in); empty when cancelled. It does not judge the name.
    virtual QString saveFileName(const QString& title, const QString& start) = 0;
    // A folder chooser starting in startDir; empty when cancelled.
    virtual QString folderName(const QString& title, const QString& startDir) = 0;
    // Hands a document to the desktop's default handler without waiting for it; false when the
    // desktop has no program for it or could not start one.
    virtual bool openWithShell(const QString& path) = 0;
    // Shows a text file in the desktop's text editor without waiting for it.
    virtual void startTextEditor(const QString& path) = 0;
    // The user's temporary directory, ending with a separator.
    virtual QString tempDir() = 0;
    // Per-user settings of application "Tarvolin", addressed by section and key.
    virtual QVariant readSetting(const QString& section, const QString& key,
                                 const QVariant& fallback) = 0;
    virtual void writeSetting(const QString& section, const QString& key,
                              const QVariant& value) = 0;
    // The directory that holds the program.
    virtual QString programDir() = 0;
};

}  // namespace tarvolin::ui
