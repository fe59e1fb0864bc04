#pragma once

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace tarvolin::ui {

// The window's menu items and toolbar buttons. Menu items are named after their menu
// ("menuFileOpen"); toolbar buttons after the toolbar and their key ("Toolbar1Open").
struct Commands {
    QAction* menuFileOpen = nullptr;
    QAction* menuFileSave = nullptr;
    QMenu* menuFileRecent = nullptr;  // filled by the window from the settings
    QAction* menuFileExit = nullptr;
    std::array<QAction*, 5> menuTools = {};  // Trim, Split, Join, Preview, Batch
    QAction* menuToolsSplitSilences = nullptr;
    QAction* menuToolsSplitCue = nullptr;
    QAction* menuHelpContents = nullptr;
    QAction* menuHelpAbout = nullptr;

    QToolBar* toolbar = nullptr;
    QAction* buttonOpen = nullptr;
    QAction* buttonSave = nullptr;
    QAction* buttonDelete = nullptr;
    QAction* buttonUp = nullptr;
    QAction* buttonDown = nullptr;
    std::array<QAction*, 5> buttonTools = {};
    QAction* buttonHelp = nullptr;
};

// Builds the menu bar of window and the toolbar (not yet placed anywhere).
Commands buildCommands(QMainWindow* window);

}  // namespace tarvolin::ui
