#pragma once

#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace tarvolin::ui {

class BatchPanel;
class Desktop;
class JoinPanel;
class LevelsOverview;
class PreviewPanel;
class SplitPanel;
class TrimPanel;
class ToolFrame;

// The five tools, in the order of the Tools menu, the toolbar and the tool area.
enum class Tool { trim, split, join, preview, batch };
inline constexpr std::array<Tool, 5> kAllTools = {Tool::trim, Tool::split, Tool::join,
                                                  Tool::preview, Tool::batch};

// Where tool stands in that order, from 0: its menu item, toolbar button and panel.
constexpr std::size_t toolIndex(Tool tool) {
    return static_cast<std::size_t>(tool);
}

// The tool area: its title, one tool panel with its help panel shown at a time, and under them
// the open file's loudness overview.
class ToolArea : public QWidget {
    Q_OBJECT
public:
    ToolArea(Desktop& desktop, std::function<std::int64_t()> frameCount, QWidget* parent = nullptr);

    // Shows the tool's title, panel and help panel; hides the others.
    void showTool(Tool tool);
    // The tool's title; the side logo takes its colours from it.
    const QLabel* title() const { return title_; }

    TrimPanel* trim = nullptr;
    SplitPanel* split = nullptr;
    JoinPanel* join = nullptr;
    PreviewPanel* preview = nullptr;
    BatchPanel* batch = nullptr;
    LevelsOverview* overview = nullptr;
    QPushButton* playAroundCut = nullptr;

private:
    QLabel* title_ = nullptr;
    std::array<ToolFrame*, 5> panels_ = {};
    std::array<ToolFrame*, 5> helps_ = {};
};

}  // namespace tarvolin::ui
