#pragma once

#include <QGroupBox>

#include "core/mp3_file.h"

class QLabel;
class QPushButton;

namespace tarvolin::ui {

// "MPEG Information": the first frame's header, size, frame count and length of the open file.
class InfoPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    void showRecord(const core::Mp3FileRecord& record);

signals:
    void viewDataClicked();

private:
    QLabel* values_[13] = {};  // "Size:" to "Check Sum:"
    QPushButton* viewData_ = nullptr;
};

}  // namespace tarvolin::ui
