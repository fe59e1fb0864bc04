#pragma once

#include <QGroupBox>

#include <optional>

#include "core/id3v1.h"
#include "core/mp3_file.h"
#include "media/id3v2_tag.h"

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
    // The texts of the open file's ID3v2 tag, greyed in the fields its ID3v1 tag leaves empty:
    // a hint only, what is written as ID3v1 is what the fields hold.
    void showId3v2(const std::optional<media::Id3v2Info>& tag);
    core::Id3v1Fields fields() const;
    bool includeTag() const;
    // "Keep ID3v2 Tag": outputs start with their input's ID3v2 tag.
    bool keepId3v2() const;
    void setKeepId3v2(bool keep);

signals:
    void keepId3v2Toggled(bool keep);

private:
    QLineEdit* edits_[5] = {};
    QComboBox* genre_ = nullptr;
    QCheckBox* include_ = nullptr;
    QCheckBox* keepId3v2_ = nullptr;
};

}  // namespace tarvolin::ui
