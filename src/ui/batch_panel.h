#pragma once

#include "ui/tool_panels.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tarvolin::ui {

// The Batch panel: source and output directories, tag option, the tool to apply and its
// setting. The directory and join-file browsing and the batch run attach to the public
// controls.
class BatchPanel : public ToolFrame {
    Q_OBJECT
public:
    explicit BatchPanel(QWidget* parent = nullptr);

    QLineEdit* textSource = nullptr;
    QPushButton* commandSource = nullptr;
    QLineEdit* textOutput = nullptr;
    QPushButton* commandOutput = nullptr;
    QCheckBox* checkTag = nullptr;
    QComboBox* comboTool = nullptr;  // 0 Split, 1 Join, 2 Preview
    LengthField* splitTextSec = nullptr;
    LockedField* splitTextFrames = nullptr;
    QLineEdit* joinTextFile = nullptr;
    QPushButton* joinCommandBrowse = nullptr;
    LengthField* previewTextSec = nullptr;
    LockedField* previewTextFrames = nullptr;

private:
    void showSubPanel(int index);
    QFrame* makeSplitFrame();
    QFrame* makeJoinFrame();
    QFrame* makePreviewFrame();

    QFrame* subPanels_[3] = {};
};

}  // namespace tarvolin::ui
