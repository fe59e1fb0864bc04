#pragma once

#include <QMainWindow>

#include <memory>
#include <vector>

#include "core/mp3_file.h"
#include "edit/job.h"
#include "edit/settings.h"
#include "edit/tools/auto_split.h"
#include "edit/writer/frame_positions.h"
#include "ui/commands.h"
#include "ui/desktop_prompter.h"
#include "ui/recent_places.h"
#include "ui/tool_area.h"

class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QScrollArea;
class QTemporaryDir;

namespace tarvolin::ui {

class Desktop;
class FileAnalyser;
class InfoPanel;
class JobControl;
class LevelsAnalyser;
struct CutMark;
class SideLogo;
class TagPanel;

inline constexpr const char* kWindowCaption = "Tarvolin - Version 1.0";
// The desktop entry (packaging/tarvolin.desktop) that docks and task bars match the window with.
inline constexpr const char* kDesktopFileName = "tarvolin";

// Introduces the program to the desktop before its window shows: its icon, and the name of its
// desktop entry.
void presentToDesktop();

// The one window: commands, the tool area, the information and tag panels, the status bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    Tool currentTool() const { return currentTool_; }
    // Sets the current tool, then shows it.
    void selectTool(Tool tool);
    // Shows tool without changing the current tool.
    void showTool(Tool tool);

    const core::Mp3FileRecord& openFile() const { return openFile_; }
    const std::vector<core::Mp3FileRecord>& joinFiles() const;

    void openMp3Command();
    void showFileInfo(const core::Mp3FileRecord& record);
    void viewNonMpegData();
    // Runs the current tool: plans here, then writes on a worker thread.
    void SaveCurrentTool();
    bool isRunning() const;
    void cancelRun();

    // "Play Trimmed MP3" and "Play Preview MP3": the current tool's result into the play file,
    // then to the desktop's player.
    void playResult();
    // Help > Contents and the toolbar's Help: the guide beside the program.
    void openHelp();
    void showAbout();
    // Files handed to the program when it starts, or dropped on the window: one is opened,
    // several go to the join list.
    void openFiles(const QStringList& paths);

    QString statusText() const;
    void setStatusText(const QString& text);

signals:
    // File > Exit: the program ends without the steps of closing the window.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Composition
    QWidget* makeCoolBar();
    QWidget* makeRightColumn();
    void makeStatusBar();
    void connectCommands();
    void connectToolCommands();
    void connectKeys();
    void removeTempFiles();

    // Size and place (main_window_layout.cpp)
    QScrollArea* makeScrollArea(QWidget* content);
    // The first size: the design's, or more when the controls need it, but never more than the
    // screen holds; the window cannot be made smaller than it.
    void fitToScreen();
    void screenChanged();
    void restorePosition();
    void savePosition();
    // top-left moved so that the window lies within the available area of a screen.
    QPoint keptOnScreen(QPoint topLeft) const;

    // Files
    // Scans path and, when it is MPEG audio, makes it the open file and shows it; otherwise the
    // open file stays as it was. A refusal is told, or added to refused when one is given.
    bool openPath(const QString& path, QStringList* refused = nullptr);
    void filesDropped(const QStringList& paths);
    // The walk begun when the file was opened has ended.
    void openFileAnalysed(const edit::Analysis& analysis);
    // Recent files of the File menu.
    void rebuildRecentMenu();
    void openRecent(const QString& path);

    // The loudness overview (main_window_overview.cpp)
    void connectOverview();
    // The open file is new: its levels are measured again from the start.
    void startOverview();
    // The shown tool's cut points onto the overview, from its fields; the overview's frame
    // count from the walk, once there is one.
    void updateOverviewMarks();
    // The frames of the open file as the overview counts them.
    std::int64_t overviewFrames() const;
    // A cut point moved on the overview: its field takes the frames, by the fields' own rule.
    void overviewMarkMoved(const CutMark& mark, std::int64_t to);
    // "Play around cut": 3 s on either side of the overview's cut, as the output will sound.
    void playAroundCut();
    // "Split at Silences..." and "Split by CUE Sheet..." (main_window_split_points.cpp): the
    // dialog of the sections, their cut points on the overview, then one save for them all.
    void splitAtPoints(bool bySheet);

    // Hands playFile to the desktop's player once the run writing it has ended.
    void playWhenWritten(const QString& playFile);

    // Where the play file goes in this window's private directory, made on first use; empty
    // (after telling the user) when the directory cannot be made.
    QString playFilePath();

    // Auto split and the batch panel's choices
    void autoSplitClicked(bool checked);
    // Another file is open, or the open file's count has changed: a ticked auto split finds
    // its values again, for this file.
    void refreshAutoSplit();
    void autoSplitFinished(const edit::AutoSplitResult& result);
    void browseDirectory(QLineEdit* box, const QString& title);
    void browseJoinFile();

    // Saving
    std::optional<edit::Job> planCurrentTool();
    edit::TagChoice tagChoice() const;
    edit::BatchSettings batchSettings() const;
    // Locks what a run reads, and the commands that would start another, while one runs.
    void lockForRun(bool running);
    // What the window needs to know of a save once it has ended.
    struct RunInfo {
        Tool tool = Tool::trim;
        edit::BatchTool batchTool = edit::BatchTool::split;
        std::size_t sources = 0;  // files of a batch that writes per file
        bool play = false;        // written to the play file
    };
    // What the window learns from a save that ran, and tells the user.
    void saveEnded(const edit::RunResult& result, const RunInfo& info);
    // The status after a cancelled run: "Stopped after 10 of 12 files; 3,580 sections written".
    static QString stoppedText(const edit::RunResult& result, const RunInfo& info);
    // The status bar's note of what a save wrote, with a link to the folder; hidden when empty.
    void showWritten(const std::vector<std::filesystem::path>& written);
    // The Split panel's "name all sections from a pattern" save.
    void saveSplitByPattern();

    Desktop& desktop_;
    DesktopPrompter prompter_;
    RecentPlaces recent_;
    Commands commands_;
    ToolArea* tools_ = nullptr;
    TagPanel* tagPanel_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
    QLineEdit* currentFileText_ = nullptr;
    SideLogo* sideLogo_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* writtenText_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSize naturalSize_;
    JobControl* jobs_ = nullptr;
    FileAnalyser* analyser_ = nullptr;
    LevelsAnalyser* levels_ = nullptr;

    Tool currentTool_ = Tool::trim;
    Tool shownTool_ = Tool::trim;  // the overview shows its cut points
    core::Mp3FileRecord openFile_;
    // The walk of the open file once it has ended; saves of the file take it instead of
    // walking the file again.
    edit::Analysis openAnalysis_;
    // The play commands' request: the next Trim or Preview writes to tempPlayPath without a
    // dialog.
    struct TempOutputRequest {
        bool saveToTempPath = false;
        std::filesystem::path tempPlayPath;
    };
    TempOutputRequest tempRequest_;
    // The next split names its sections from one pattern.
    bool splitByPattern_ = false;
    // Removed with its contents when the window closes or goes away.
    std::unique_ptr<QTemporaryDir> playDir_;
};

}  // namespace tarvolin::ui
