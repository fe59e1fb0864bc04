/*
 * Builds the main window: a logo strip on the left; a middle column with the toolbar, the current
 * file's name and the tool area; a right column with the tag and info panels; and a status bar,
 * with the contents held in a scroll area. The constructor connects the menu and toolbar actions,
 * the tool panels' buttons, the join list's commands and drops, the run control and the file
 * analyser to the window's slots. It then shows Trim and places the window. currentTool_ is the
 * tool the user chose and shownTool_ the one on screen. Closing or exiting stops the run, the file
 * analysis and the levels measure first.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/batch_panel.h"
#include "ui/desktop.h"
#include "ui/enter_clicks.h"
#include "ui/file_analyser.h"
#include "ui/info_panel.h"
#include "ui/job_control.h"
#include "ui/join_list.h"
#include "ui/length_field.h"
#include "ui/levels_analyser.h"
#include "ui/side_logo.h"
#include "ui/tag_panel.h"
#include "ui/tool_area.h"
#include "ui/tool_panels.h"
#include "ui/toolbar_icons.h"
#include "ui/twips.h"

namespace tarvolin::ui {
namespace {

// These widths, like every size in this layout, pass through twipsX before use.
constexpr int kRightColumnWidth = 3555;
constexpr int kSideLogoWidth = 255;

// Per-user settings of the window itself (its position is kept by main_window_layout.cpp).
const QString kSettings = QStringLiteral("Settings");
// This key, in the Settings group, holds the Keep ID3v2 Tag choice; it is read at start and
// written on each toggle.
const QString kKeepId3v2 = QStringLiteral("KeepId3v2Tag");

QLabel* makePanel(const QString& name, const QString& text, QWidget* parent) {
    auto* panel = makeLabel(name, text, parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setContentsMargins(4, 0, 4, 0);
    return panel;
}

}  // namespace

MainWindow::MainWindow(Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), prompter_(desktop), recent_(desktop) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(appIcon());
    setAcceptDrops(true);
    // The commands are built before any layout, because makeCoolBar takes their toolbar and
    // connectCommands their actions.
    commands_ = buildCommands(this);
    analyser_ = new FileAnalyser(this);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Form1Client"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(twipsX(*this, 20), twipsY(*this, 50), twipsX(*this, 60),
                            twipsY(*this, 40));
    row->setSpacing(twipsX(*this, 75));
    // The strip down the left edge, from the top to the status bar.
    sideLogo_ = new SideLogo(content);
    sideLogo_->setObjectName(QStringLiteral("sidelogo"));
    sideLogo_->setFixedWidth(twipsX(*this, kSideLogoWidth));
    row->addWidget(sideLogo_);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(twipsY(*this, 50));
    middle->addWidget(makeCoolBar());
    tools_ = new ToolArea(
        desktop_, [this] { return openFile_.frameCount; }, content);
    sideLogo_->setTextColor(Qt::white);
    // The logo copies its colours from the tool title, so it can only be set up once the tool area
    // exists.
    sideLogo_->setColorsFrom(*tools_->title());
    sideLogo_->setCaption(QString::fromLatin1(kWindowCaption));
    middle->addWidget(tools_, 1);
    row->addLayout(middle, 1);
    row->addWidget(makeRightColumn());
    // On a screen too small for it all, the window scrolls its contents instead of growing
    // past the screen's edge.
    setCentralWidget(makeScrollArea(content));
    // The status bar creates jobs_, which connectCommands needs together with the panels made
    // above, so this order matters.
    makeStatusBar();
    connectCommands();
    connectOverview();
    connectKeys();
    // showTool leaves currentTool_ alone, so the chosen tool is set separately.
    showTool(Tool::trim);
    currentTool_ = Tool::trim;

    // The window is fitted to the screen first; any saved position is then applied over that.
    fitToScreen();
    restorePosition();
}

MainWindow::~MainWindow() {
    // The panels go first, while the window's state still exists: a field that loses the focus
    // as it goes still reads the open file's frame count.
    delete takeCentralWidget();
}

QWidget* MainWindow::makeCoolBar() {
    auto* coolBar = new QFrame(this);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    coolBar->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(coolBar);
    column->setContentsMargins(2, 0, 2, 2);
    column->setSpacing(0);
    // The toolbar built with the commands moves into the cool bar, above the current-file row.
    commands_.toolbar->setParent(coolBar);
    commands_.toolbar->setMinimumHeight(twipsY(*this, 330));
    column->addWidget(commands_.toolbar);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(
        makeLabel(QStringLiteral("CoolBar1Band2"), QStringLiteral("Current File:"), coolBar));
    currentFileText_ = new LockedField(QStringLiteral("None"), coolBar);
    currentFileText_->setObjectName(QStringLiteral("currentfiletext"));
    currentFileText_->setMinimumHeight(twipsY(*this, 285));
    fileRow->addWidget(currentFileText_, 1);
    column->addLayout(fileRow);
    return coolBar;
}

QWidget* MainWindow::makeRightColumn() {
    auto* rightColumn = new QWidget(this);
    auto* column = new QVBoxLayout(rightColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(twipsY(*this, 45));
    tagPanel_ = new TagPanel(rightColumn);
    infoPanel_ = new InfoPanel(rightColumn);
    column->addWidget(tagPanel_);
    column->addWidget(infoPanel_);
    column->addStretch(1);
    // A fixed width that follows the right edge; wide enough for the longest value.
    const int width = std::max({twipsX(*this, kRightColumnWidth), tagPanel_->sizeHint().width(),
                                infoPanel_->sizeHint().width()});
    rightColumn->setFixedWidth(width);
    return rightColumn;
}

void MainWindow::makeStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Permanent widgets, so that no passing status tip can hide the three panels.
    bar->addPermanentWidget(
        makePanel(QStringLiteral("StatusPanel1"), QStringLiteral("Status:"), bar));
    statusText_ = makePanel(QStringLiteral("StatusPanel2"), QStringLiteral("Ready"), bar);
    // The status text takes all spare width, pushing the other panels to the sides.
    bar->addPermanentWidget(statusText_, 1);
    // What the last save wrote, with a link to its folder.
    writtenText_ = makeLabel(QStringLiteral("StatusWritten"), QString(), bar);
    // Rich text lets the label hold the link to the written folder.
    writtenText_->setTextFormat(Qt::RichText);
    writtenText_->setContentsMargins(4, 0, 4, 0);
    writtenText_->hide();
    bar->addPermanentWidget(writtenText_);
    connect(writtenText_, &QLabel::linkActivated, this, [this](const QString& link) {
        // The link carries a file URL; toLocalFile turns it back into the folder's path for the
        // shell.
        const QString folder = QUrl(link).toLocalFile();
        if (!desktop_.openWithShell(folder)) {
            desktop_.message(QStringLiteral("No file manager could be started to show the folder."),
                             QStringLiteral("Rodorir Udirar: Open Folder"),
                             MessageIcon::Information, {folder});
        }
    });
    // The progress bar and Cancel button of a run come between the status and the name.
    jobs_ = new JobControl(bar, this);
    bar->addPermanentWidget(
        makePanel(QStringLiteral("StatusPanel3"), QStringLiteral("Tarvolin"), bar));
}

void MainWindow::connectCommands() {
    const Commands& c = commands_;
    connect(c.menuFileOpen, &QAction::triggered, this, &MainWindow::openMp3Command);
    connect(c.buttonOpen, &QAction::triggered, this, &MainWindow::openMp3Command);
    // The menu item, the toolbar button and each tool's Save button all lead to the same slot.
    connect(c.menuFileSave, &QAction::triggered, this, &MainWindow::SaveCurrentTool);
    connect(c.buttonSave, &QAction::triggered, this, &MainWindow::SaveCurrentTool);
    for (QPushButton* save : {tools_->trim->buttonSave, tools_->split->buttonSave,
                              tools_->join->buttonSave, tools_->preview->buttonSave}) {
        connect(save, &QPushButton::clicked, this, &MainWindow::SaveCurrentTool);
    }
    connect(c.menuFileExit, &QAction::triggered, this, [this] {
        // A run still writing is stopped first, so that it leaves nothing half-written.
        jobs_->stop();
        analyser_->stop();
        levels_->stop();
        emit exitRequested();
    });
    // Each tool gets both its menu item and its toolbar button connected to select it.
    for (const Tool tool : kAllTools) {
        const std::size_t i = toolIndex(tool);
        connect(c.menuTools[i], &QAction::triggered, this, [this, tool] { selectTool(tool); });
        connect(c.buttonTools[i], &QAction::triggered, this, [this, tool] { selectTool(tool); });
    }
    // The flag picks between splitting at silences (false) and at the cue's points (true).
    connect(c.menuToolsSplitSilences, &QAction::triggered, this, [this] { splitAtPoints(false); });
    connect(c.menuToolsSplitCue, &QAction::triggered, this, [this] { splitAtPoints(true); });
    // The menu is rebuilt each time it is about to open, so it follows the recent list; the call
    // below fills it once at start.
    connect(c.menuFileRecent, &QMenu::aboutToShow, this, &MainWindow::rebuildRecentMenu);
    rebuildRecentMenu();
    JoinList* list = tools_->join->list;
    connect(c.buttonDelete, &QAction::triggered, list, &JoinList::deleteSelected);
    connect(c.buttonUp, &QAction::triggered, list, &JoinList::moveSelectedUp);
    connect(c.buttonDown, &QAction::triggered, list, &JoinList::moveSelectedDown);
    // Handled after the drop has finished, so that a message box does not hold up the drag.
    connect(list, &JoinList::filesDropped, this, &MainWindow::filesDropped, Qt::QueuedConnection);
    connect(infoPanel_, &InfoPanel::viewDataClicked, this, &MainWindow::viewNonMpegData);
    // "Keep ID3v2 Tag" is off on a first run, so outputs stay as they were until asked.
    tagPanel_->setKeepId3v2(desktop_.readSetting(kSettings, kKeepId3v2, false).toBool());
    connect(tagPanel_, &TagPanel::keepId3v2Toggled, this,
            [this](bool keep) { desktop_.writeSetting(kSettings, kKeepId3v2, keep); });
    connectToolCommands();
    // lockForRun is told each time a run starts or ends.
    connect(jobs_, &JobControl::runningChanged, this, &MainWindow::lockForRun);
    connect(jobs_, &JobControl::statusChanged, this, &MainWindow::setStatusText);
    connect(jobs_, &JobControl::autoSplitFinished, this, &MainWindow::autoSplitFinished);
    connect(analyser_, &FileAnalyser::analysed, this, &MainWindow::openFileAnalysed);
}

void MainWindow::connectToolCommands() {
    connect(commands_.menuHelpContents, &QAction::triggered, this, &MainWindow::openHelp);
    connect(commands_.buttonHelp, &QAction::triggered, this, &MainWindow::openHelp);
    connect(commands_.menuHelpAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(tools_->trim->buttonPreview, &QPushButton::clicked, this, &MainWindow::playResult);
    connect(tools_->preview->buttonPreview, &QPushButton::clicked, this, &MainWindow::playResult);
    // clicked, unlike toggled, fires only on a user click, not when the box is set from code.
    connect(tools_->split->checkAuto, &QCheckBox::clicked, this, &MainWindow::autoSplitClicked);
    connect(tools_->split->buttonPattern, &QPushButton::clicked, this,
            &MainWindow::saveSplitByPattern);
    BatchPanel* batch = tools_->batch;
    connect(batch->commandSource, &QPushButton::clicked, this, [this, batch] {
        browseDirectory(batch->textSource, QStringLiteral("Select MP3 Source Directory"));
    });
    connect(batch->commandOutput, &QPushButton::clicked, this, [this, batch] {
        browseDirectory(batch->textOutput, QStringLiteral("Select MP3 Output Directory"));
    });
    connect(batch->joinCommandBrowse, &QPushButton::clicked, this, &MainWindow::browseJoinFile);
}

void MainWindow::connectKeys() {
    installEnterClicks(this);
}

void MainWindow::selectTool(Tool tool) {
    // currentTool_ records the user's choice, since showTool alone changes only what is on screen.
    currentTool_ = tool;
    showTool(tool);
}

void MainWindow::showTool(Tool tool) {
    tools_->showTool(tool);
    shownTool_ = tool;
    updateOverviewMarks();
    // Delete, Up and Down act on the join list, so they are enabled only for Join and only while
    // no run is going.
    const bool join = tool == Tool::join && !isRunning();
    for (QAction* button : {commands_.buttonDelete, commands_.buttonUp, commands_.buttonDown}) {
        button->setEnabled(join);
    }
}

const std::vector<core::Mp3FileRecord>& MainWindow::joinFiles() const {
    return tools_->join->list->joinFiles();
}

QString MainWindow::statusText() const {
    return statusText_->text();
}

void MainWindow::setStatusText(const QString& text) {
    statusText_->setText(text);
}

void MainWindow::removeTempFiles() {
    // The data dump in the desktop's temp folder is removed if it exists, and playDir_ is then
    // reset.
    const QString dump = desktop_.tempDir() + QStringLiteral("mpegdata.txt");
    if (QFile::exists(dump)) {
        QFile::remove(dump);
    }
    playDir_.reset();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Runs and measures stop before the temp files go, so none is still at work on them.
    jobs_->stop();
    analyser_->stop();
    levels_->stop();
    removeTempFiles();
    // A minimized window's position is not saved.
    if (!isMinimized()) {
        savePosition();
    }
    event->accept();
}

}  // namespace tarvolin::ui
