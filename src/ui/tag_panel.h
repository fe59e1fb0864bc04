#pragma once

#include <QGroupBox>

#include "core/id3v1.h"
#include "core/mp3_file.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tarvolin::ui {

// "View/Edit ID3 Tag": shows the open file's tag and holds the tag that saves write.
class TagPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TagPanel(QWidget* parent = nullptr);

    void showRecord(const core::Mp3FileRecord& record);
    core::Id3v1Fields fields() const;
    bool includeTag() const;

private:
    QLineEdit* edits_[5] = {};
    QComboBox* genre_ = nullptr;
    QCheckBox* include_ = nullptr;
};

}  // namespace tarvolin::ui
