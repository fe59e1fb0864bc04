/*
 * Builds the window's menu bar and toolbar and keeps a pointer to each of their actions in the
 * Commands value that buildCommands returns. Menu entries go through addItem, where a MenuItem
 * with a null shortcut becomes a named separator; toolbar buttons go through addButton, which
 * names each one after its key. The five tool entries sit at the same index in menuTools and
 * buttonTools, Trim through Batch, so index i of either means the same tool. Every menu, toolbar
 * and action is parented to the window or to one of its menus or its toolbar.
 */
#include "ui/commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "ui/toolbar_icons.h"

namespace tarvolin::ui {
namespace {

struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;  // nullptr: a separator named by name; "": no shortcut
};

QAction* addItem(QMenu* menu, const MenuItem& item) {
    // A null shortcut marks a separator, and the caption is not read then. An empty shortcut gives
    // an empty QKeySequence, so the action has no key.
    if (item.shortcut == nullptr) {
        QAction* separator = menu->addSeparator();
        separator->setObjectName(QString::fromLatin1(item.name));
        return separator;
    }
    QAction* action = menu->addAction(QString::fromLatin1(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    return action;
}

QMenu* addMenu(QMainWindow* window, const char* name, const char* caption) {
    QMenu* menu = window->menuBar()->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

struct Button {
    const char* key;
    const char* tooltip;
    int image;
};

QAction* addButton(QToolBar* toolbar, const Button& button) {
    QAction* action =
        toolbar->addAction(toolbarIcon(button.image), QString::fromLatin1(button.key));
    action->setObjectName(QStringLiteral("Toolbar1") + QString::fromLatin1(button.key));
    // The key is also stored as the action's data, so it can be read back from the action itself.
    // The key doubles as the button's text, though the icon-only style shows just the image, with
    // the tooltip on hover.
    action->setData(QString::fromLatin1(button.key));
    action->setToolTip(QString::fromLatin1(button.tooltip));
    return action;
}

void buildMenus(QMainWindow* window, Commands& c) {
    QMenu* file = addMenu(window, "menuFile", "&File");
    c.menuFileOpen = addItem(file, {"menuFileOpen", "&Open/Add MP3...", "Ctrl+O"});
    c.menuFileSave = addItem(file, {"menuFileSave", "&Save MP3(s)...", "Ctrl+S"});
    // The submenu is only created and named here; it starts empty.
    c.menuFileRecent = file->addMenu(QStringLiteral("Open &Recent"));
    c.menuFileRecent->setObjectName(QStringLiteral("menuFileRecent"));
    addItem(file, {"menuBlanker0", nullptr, nullptr});
    c.menuFileExit = addItem(file, {"menuFileExit", "E&xit", "Ctrl+Q"});

    QMenu* tools = addMenu(window, "menuTools", "&Tools");
    c.menuTools[0] = addItem(tools, {"menuToolsTrim", "T&rim Tool", "Ctrl+T"});
    c.menuTools[1] = addItem(tools, {"menuToolsSplit", "&Split Tool", "Ctrl+L"});
    c.menuTools[2] = addItem(tools, {"menuToolsJoin", "&Join Tool", "Ctrl+J"});
    c.menuTools[3] = addItem(tools, {"menuToolsPreview", "&Preview Tool", "Ctrl+P"});
    addItem(tools, {"menuBlanker2", nullptr, nullptr});
    c.menuTools[4] = addItem(tools, {"menuToolsBatch", "&Batch Tool", "Ctrl+B"});
    addItem(tools, {"menuBlanker4", nullptr, nullptr});
    c.menuToolsSplitSilences =
        addItem(tools, {"menuToolsSplitSilences", "Split at Si&lences...", ""});
    c.menuToolsSplitCue = addItem(tools, {"menuToolsSplitCue", "Split by &CUE Sheet...", ""});

    QMenu* help = addMenu(window, "menuHelp", "&Help");
    c.menuHelpContents = addItem(help, {"menuHelpContents", "&Contents", "Ctrl+C"});
    // F1 too, as on every other desktop program. Inside a text field or the join list, Ctrl+C
    // copies and Ctrl+A selects: those widgets claim the keys before a shortcut sees them.
    c.menuHelpContents->setShortcuts({c.menuHelpContents->shortcut(), QKeySequence::HelpContents});
    addItem(help, {"menuBlanker3", nullptr, nullptr});
    c.menuHelpAbout = addItem(help, {"menuHelpAbout", "&About", "Ctrl+A"});
}

void buildToolbar(QMainWindow* window, Commands& c) {
    c.toolbar = new QToolBar(window);
    c.toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // The toolbar is parented to window but not added to any toolbar area here; it can be neither
    // moved nor floated, and it shows icons only.
    c.toolbar->setMovable(false);
    c.toolbar->setFloatable(false);
    c.toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    c.buttonOpen = addButton(c.toolbar, {"Open", "Add/Open MP3", 1});
    c.buttonSave = addButton(c.toolbar, {"Save", "Save MP3(s)", 2});
    c.toolbar->addSeparator();
    c.buttonDelete = addButton(c.toolbar, {"Delete", "Remove MP3", 3});
    c.buttonUp = addButton(c.toolbar, {"Up", "Move MP3 Up", 4});
    c.buttonDown = addButton(c.toolbar, {"Down", "Move MP3 Down", 5});
    c.toolbar->addSeparator();
    c.buttonTools[0] = addButton(c.toolbar, {"Trim", "Trim An MP3", 6});
    c.buttonTools[1] = addButton(c.toolbar, {"Split", "Split An MP3", 7});
    c.buttonTools[2] = addButton(c.toolbar, {"Join", "Join MP3's Together", 8});
    c.buttonTools[3] = addButton(c.toolbar, {"Preview", "Create A Preview MP3", 9});
    c.buttonTools[4] = addButton(c.toolbar, {"Batch", "Batch Process MP3's", 10});
    c.toolbar->addSeparator();
    c.buttonHelp = addButton(c.toolbar, {"Help", "Tarvolin Help", 11});
}

}  // namespace

Commands buildCommands(QMainWindow* window) {
    Commands commands;
    // Menus are built before the toolbar; the returned value holds only pointers to objects owned
    // through the window.
    buildMenus(window, commands);
    buildToolbar(window, commands);
    return commands;
}

}  // namespace tarvolin::ui
