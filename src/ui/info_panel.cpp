/*
 * Builds the group box as a form with one selectable value label per MPEG info row, a View Data
 * button and three ID3v2 labels, all starting at "None". Captions and values come from the same
 * row list, so showRecord puts row i into values_[i]. It also enables View Data only when the
 * record has non-MPEG data. showId3v2 fills the tag labels.
 */
#include "ui/info_panel.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "edit/file_info.h"
#include "edit/id3v2_tags.h"
#include "ui/record_text.h"

namespace tarvolin::ui {

InfoPanel::InfoPanel(QWidget* parent) : QGroupBox(QStringLiteral("MPEG Information"), parent) {
    setObjectName(QStringLiteral("mp3infoframe"));
    auto* form = new QFormLayout(this);
    form->setVerticalSpacing(2);
    // The captions come with the rows of an empty record; only the values change later.
    const auto rows = edit::mpegInfoRows(core::Mp3FileRecord{});
    // Room for the longest values a file can give, so the column never cuts one off.
    int valueWidth = 0;
    for (const char* longest :
         {"MPEG Version 2.5 Layer III", "Joint Stereo (Stereo)", "Single Channel (Mono)",
          "Intensity OFF MS OFF", "4294967296 bytes"}) {
        // The widest of these sample strings, measured in the panel's font, sets the minimum for
        // every value label; one average character more is added below as slack.
        valueWidth = std::max(valueWidth, fontMetrics().horizontalAdvance(longest));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* value = new QLabel(QStringLiteral("None"), this);
        value->setMinimumWidth(valueWidth + fontMetrics().averageCharWidth());
        value->setObjectName(QStringLiteral("mp3infoedit%1").arg(i + 1));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(fromUtf8(rows[i].caption), value);
        values_[i] = value;
    }
    viewData_ = new QPushButton(QStringLiteral("View Data"), this);
    viewData_->setObjectName(QStringLiteral("mp3infoeditbutton"));
    viewData_->setEnabled(false);
    form->addRow(QStringLiteral("Non-Mpeg Data:"), viewData_);
    // The button only passes its clicks on; what View Data shows is up to whoever connects to
    // viewDataClicked.
    connect(viewData_, &QPushButton::clicked, this, &InfoPanel::viewDataClicked);
    const char* names[] = {"id3v2infoedit1", "id3v2infoedit2", "id3v2infoedit3"};
    const char* captions[] = {"ID3v2 Title:", "ID3v2 Artist:", "Cover art:"};
    for (std::size_t i = 0; i < std::size(id3v2_); ++i) {
        auto* value = new QLabel(QStringLiteral("None"), this);
        value->setObjectName(QString::fromLatin1(names[i]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long title must not widen the right column.
        value->setMaximumWidth(values_[0]->minimumWidth());
        form->addRow(QString::fromLatin1(captions[i]), value);
        id3v2_[i] = value;
    }
}

void InfoPanel::showId3v2(const std::optional<media::Id3v2Info>& tag) {
    const auto shown = [](const std::string& text) {
        return text.empty() ? QStringLiteral("None") : fromUtf8(text);
    };
    id3v2_[0]->setText(tag ? shown(tag->title) : QStringLiteral("None"));
    id3v2_[1]->setText(tag ? shown(tag->artist) : QStringLiteral("None"));
    // With no tag, an empty picture list goes to coverArtText, so the label shows whatever that
    // function gives for no pictures.
    id3v2_[2]->setText(
        fromUtf8(edit::coverArtText(tag ? tag->pictures : std::vector<media::Id3v2Picture>{})));
}

void InfoPanel::showRecord(const core::Mp3FileRecord& record) {
    const auto rows = edit::mpegInfoRows(record);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        values_[i]->setText(fromUtf8(rows[i].value));
    }
    viewData_->setEnabled(edit::hasNonMpegData(record));
}

}  // namespace tarvolin::ui
