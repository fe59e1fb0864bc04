#pragma once

#include <QString>
#include <QVariant>

namespace tarvolin::ui {

enum class MessageIcon { None, Information, Error };

// Everything the window takes from the desktop. The window talks to the desktop only through
// this interface, so tests can script every dialog answer and watch every message.
class Desktop {
public:
    virtual ~Desktop() = default;

    // A modal message box with one OK button.
    virtual void message(const QString& text, const QString& title, MessageIcon icon) = 0;
    // A modal question with Yes and No buttons, No the default; true for Yes.
    virtual bool question(const QString& text, const QString& title) = 0;
    // The open-file dialog for MP3 files; empty when cancelled.
    virtual QString openFileName() = 0;
    // The save-file dialog for a new MP3 file; empty when cancelled. It does not judge the name.
    virtual QString saveFileName() = 0;
    // A folder chooser; empty when cancelled.
    virtual QString folderName(const QString& title) = 0;
    // Hands a document to the desktop's default handler without waiting for it.
    virtual void openWithShell(const QString& path) = 0;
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
