/*
 * Declares the Qt implementation of Desktop, whose dialogs are parented on the widget given to
 * setOwner.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/desktop.h"

namespace tarvolin::ui {

// The desktop as Qt offers it: QMessageBox, QFileDialog, QDesktopServices, QSettings.
class QtDesktop final : public Desktop {
public:
    // Dialogs are owned by owner once it is set (the main window).
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const QString& text, const QString& title, MessageIcon icon,
                 const QStringList& details) override;
    bool question(const QString& text, const QString& title) override;
    QString openFileName(const QString& startDir) override;
    QString openCueSheetName(const QString& startDir) override;
    QString saveFileName(const QString& title, const QString& start) override;
    QString folderName(const QString& title, const QString& startDir) override;
    bool openWithShell(const QString& path) override;
    void startTextEditor(const QString& path) override;
    QString tempDir() override;
    QVariant readSetting(const QString& section, const QString& key,
                         const QVariant& fallback) override;
    void writeSetting(const QString& section, const QString& key, const QVariant& value) override;
    QString programDir() override;

private:
    // Shared by openFileName (save false) and saveFileName (save true); start is the folder or
    // file to begin at.
    QString runFileDialog(bool save, const QString& title, const QString& start);

    // A QPointer turns null when the owner widget is destroyed, so later dialogs open without a
    // parent.
    QPointer<QWidget> owner_;
};

}  // namespace tarvolin::ui
