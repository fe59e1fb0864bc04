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

    void message(const QString& text, const QString& title, MessageIcon icon) override;
    bool question(const QString& text, const QString& title) override;
    QString openFileName() override;
    QString saveFileName() override;
    QString folderName(const QString& title) override;
    void openWithShell(const QString& path) override;
    void startTextEditor(const QString& path) override;
    QString tempDir() override;
    QVariant readSetting(const QString& section, const QString& key,
                         const QVariant& fallback) override;
    void writeSetting(const QString& section, const QString& key, const QVariant& value) override;
    QString programDir() override;

private:
    QString runFileDialog(bool save);

    QPointer<QWidget> owner_;
    // The open and save dialogs start where the last one of them ended.
    QString lastPath_;
};

}  // namespace tarvolin::ui
