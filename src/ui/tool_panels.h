#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvolin::ui {

class Desktop;
class JoinList;
class LengthField;
class LockedField;

// A tool panel or help panel: no caption, the tool area's colours.
class ToolFrame : public QFrame {
public:
    ToolFrame(const QString& name, QWidget* parent);
    // The Batch panel and its help grow with the window, so that long paths show whole.
    bool growsWithWindow() const { return grows_; }
    void setGrowsWithWindow(bool grows);

private:
    bool grows_ = false;
};

class TrimPanel : public ToolFrame {
public:
    explicit TrimPanel(QWidget* parent = nullptr);
    LengthField* textSec[2] = {};  // 0 = start, 1 = end
    LockedField* textFrames[2] = {};
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonPreview = nullptr;
};

class SplitPanel : public ToolFrame {
public:
    // frameCount gives the open file's frame count for the section total.
    SplitPanel(std::function<std::int64_t()> frameCount, QWidget* parent = nullptr);
    // Shows the frames and total texts of a save; empty texts change nothing.
    void showTexts(const std::string& framesText, const std::string& totalText);
    // The three length fields, locked while auto split holds their values.
    void setLengthFieldsEnabled(bool enabled);
    // The open file's frame count has changed: a total shown for the old count is worked out
    // again for the section length shown.
    void frameCountChanged();
    LengthField* textSec = nullptr;
    LockedField* textFrames = nullptr;
    LockedField* textTotal = nullptr;
    QCheckBox* checkAuto = nullptr;
    QPushButton* buttonSave = nullptr;
    // Beside the save button: every section named at once from one pattern.
    QPushButton* buttonPattern = nullptr;

private:
    void sectionLengthLeft();

    std::function<std::int64_t()> frameCount_;
};

class JoinPanel : public ToolFrame {
public:
    JoinPanel(Desktop& desktop, QWidget* parent = nullptr);
    JoinList* list = nullptr;
    QPushButton* buttonSave = nullptr;
};

class PreviewPanel : public ToolFrame {
public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    LengthField* textSec = nullptr;
    LockedField* textFrames = nullptr;
    QPushButton* buttonPreview = nullptr;
    QPushButton* buttonSave = nullptr;
};

// The help panel of a tool: one read-only text.
ToolFrame* makeHelpFrame(const QString& tool, const QStringList& lines, QWidget* parent);

// Shows msToFrames of the milliseconds field in the frames field whenever the former loses
// the focus.
void pairLengthFields(LengthField* milliseconds, LockedField* frames);

// A horizontal separating line.
QFrame* makeLine(const QString& name, QWidget* parent);

// A label with the given object name and caption.
QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent);

// A push button with the given object name and caption.
QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent);

}  // namespace tarvolin::ui
