#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;

namespace tarvolin::ui {

class BatchPanel;
class Desktop;
class JoinPanel;
class PreviewPanel;
class SplitPanel;
class TrimPanel;
class ToolFrame;

// The five tools, numbered as the window counts them.
enum Tool : int { kTrim = 1, kSplit = 2, kJoin = 3, kPreview = 4, kBatch = 5 };

// The tool area: its title, and one tool panel with its help panel shown at a time.
class ToolArea : public QWidget {
    Q_OBJECT
public:
    ToolArea(Desktop& desktop, std::function<std::int64_t()> frameCount, QWidget* parent = nullptr);

    // Shows tool n's title, panel and help panel; hides the others.
    void showTool(int n);
    // The tool's title; the side logo takes its colours from it.
    const QLabel* title() const { return title_; }

    TrimPanel* trim = nullptr;
    SplitPanel* split = nullptr;
    JoinPanel* join = nullptr;
    PreviewPanel* preview = nullptr;
    BatchPanel* batch = nullptr;

private:
    QLabel* title_ = nullptr;
    std::array<ToolFrame*, 5> panels_ = {};
    std::array<ToolFrame*, 5> helps_ = {};
};

}  // namespace tarvolin::ui
