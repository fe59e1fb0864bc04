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
#include "ui/tool_area.h"

class QLabel;
class QLineEdit;
class QTemporaryDir;

namespace tarvolin::ui {

class Desktop;
class FileAnalyser;
class InfoPanel;
class JobControl;
class SideLogo;
class TagPanel;

inline constexpr const char* kWindowCaption = "Tarvolin - Version 1.0";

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
    // Files handed to the program when it starts: one is opened, several go to the join list.
    void openFiles(const QStringList& paths);

    QString statusText() const;
    void setStatusText(const QString& text);

signals:
    // File > Exit: the program ends without the steps of closing the window.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Composition
    QWidget* makeCoolBar();
    QWidget* makeRightColumn();
    void makeStatusBar();
    void connectCommands();
    void connectToolCommands();
    void restorePosition();
    void savePosition();
    void removeTempFiles();

    // Files
    bool openPath(const QString& path);
    void filesDropped(const QStringList& paths);
    // The walk begun when the file was opened has ended.
    void openFileAnalysed(const edit::Analysis& analysis);

    // Where the play file goes in this window's private directory, made on first use; empty
    // (after telling the user) when the directory cannot be made.
    QString playFilePath();

    // Auto split and the batch panel's choices
    void autoSplitClicked(bool checked);
    void autoSplitFinished(const edit::AutoSplitResult& result);
    void browseDirectory(QLineEdit* box, const QString& title);
    void browseJoinFile();

    // Saving
    std::optional<edit::Job> planCurrentTool();
    edit::TagChoice tagChoice() const;
    edit::BatchSettings batchSettings() const;
    // Locks what a run reads, and the commands that would start another, while one runs.
    void lockForRun(bool running);
    // What the window learns from a save of tool that ran, and tells the user.
    void saveEnded(const edit::RunResult& result, Tool tool);

    Desktop& desktop_;
    DesktopPrompter prompter_;
    Commands commands_;
    ToolArea* tools_ = nullptr;
    TagPanel* tagPanel_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
    QLineEdit* currentFileText_ = nullptr;
    SideLogo* sideLogo_ = nullptr;
    QLabel* statusText_ = nullptr;
    JobControl* jobs_ = nullptr;
    FileAnalyser* analyser_ = nullptr;

    Tool currentTool_ = Tool::trim;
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
    // Removed with its contents when the window closes or goes away.
    std::unique_ptr<QTemporaryDir> playDir_;
};

}  // namespace tarvolin::ui
