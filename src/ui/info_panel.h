#pragma once

#include <QGroupBox>

#include <optional>

#include "core/mp3_file.h"
#include "media/id3v2_tag.h"

class QLabel;
class QPushButton;

namespace tarvolin::ui {

// "MPEG Information": the first frame's header, size, frame count and length of the open file.
class InfoPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    void showRecord(const core::Mp3FileRecord& record);
    // Title, artist and cover art of the open file's ID3v2 tag; "None" without one.
    void showId3v2(const std::optional<media::Id3v2Info>& tag);

signals:
    void viewDataClicked();

private:
    QLabel* values_[13] = {};  // "Size:" to "Check Sum:"
    QPushButton* viewData_ = nullptr;
    QLabel* id3v2_[3] = {};  // "ID3v2 Title:", "ID3v2 Artist:", "Cover art:"
};

}  // namespace tarvolin::ui
