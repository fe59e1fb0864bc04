/*
 * Builds the ID3v1 tag panel as a form of five length-limited text edits, a genre combo box and
 * two check boxes, and moves tag data between those widgets and core::Id3v1Fields. showRecord
 * fills the edits and the genre from edit::shownFields of a record, showId3v2 only sets greyed
 * placeholder texts, and fields() reads back whatever the widgets hold at that moment. All three
 * rely on edits_ being in kTagRows order: title, artist, album, year, comment at indexes 0 to 4.
 */
#include "ui/tag_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <array>

#include "edit/file_info.h"
#include "ui/record_text.h"

namespace tarvolin::ui {
namespace {

// One form row: the caption of its label and the most characters its edit accepts.
struct TagRow {
    const char* caption;
    int limit;  // characters; one character is one byte in the tag
};

// The row order fixes edits_ indexes, the object names id3v1edit1 to id3v1edit5, and the order
// showRecord, showId3v2 and fields() use.
constexpr std::array<TagRow, 5> kTagRows = {{
    {"Title", 30},
    {"Artist", 30},
    {"Album", 30},
    {"Year", 4},
    {"Comment", 30},
}};

}  // namespace

TagPanel::TagPanel(QWidget* parent) : QGroupBox(QStringLiteral("View/Edit ID3 Tag"), parent) {
    setObjectName(QStringLiteral("id3v1frame"));
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (std::size_t i = 0; i < kTagRows.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("id3v1edit%1").arg(i + 1));
        // setMaxLength stops typing and pasting past the limit, so Year holds at most 4 characters
        // and the other four at most 30.
        edit->setMaxLength(kTagRows[i].limit);
        form->addRow(QString::fromLatin1(kTagRows[i].caption), edit);
        edits_[i] = edit;
    }
    genre_ = new QComboBox(this);
    genre_->setObjectName(QStringLiteral("id3v1edit6"));
    // The empty item takes index 0, so the genre names start at index 1; fields() returns the raw
    // combo index as genreItem, with 0 for no genre chosen.
    genre_->addItem(QString());
    for (const std::string_view name : core::genreNames) {
        genre_->addItem(fromUtf8(name));
    }
    genre_->setCurrentIndex(0);
    form->addRow(QStringLiteral("Genre"), genre_);
    include_ = new QCheckBox(QStringLiteral("Include ID3 Tag"), this);
    include_->setObjectName(QStringLiteral("id3v1check1"));
    // New panels include the ID3v1 tag and do not keep the ID3v2 tag until changed.
    include_->setChecked(true);
    form->addRow(include_);
    keepId3v2_ = new QCheckBox(QStringLiteral("Keep ID3v2 Tag"), this);
    keepId3v2_->setObjectName(QStringLiteral("id3v2check1"));
    keepId3v2_->setChecked(false);
    form->addRow(keepId3v2_);
    // The check box's toggled signal is forwarded as is, so setKeepId3v2 also emits
    // keepId3v2Toggled whenever it changes the state.
    connect(keepId3v2_, &QCheckBox::toggled, this, &TagPanel::keepId3v2Toggled);
}

void TagPanel::showId3v2(const std::optional<media::Id3v2Info>& tag) {
    // With no tag every pointer is null, so each placeholder is cleared and no hint from an
    // earlier file stays behind.
    const std::array<const std::string*, 5> texts = {
        tag ? &tag->title : nullptr, tag ? &tag->artist : nullptr, tag ? &tag->album : nullptr,
        tag ? &tag->year : nullptr, tag ? &tag->comment : nullptr};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A placeholder only shows while its edit is empty, so the ID3v2 text appears only where
        // the ID3v1 field has nothing.
        edits_[i]->setPlaceholderText(texts[i] != nullptr ? fromUtf8(*texts[i]) : QString());
    }
}

bool TagPanel::keepId3v2() const {
    return keepId3v2_->isChecked();
}

void TagPanel::setKeepId3v2(bool keep) {
    keepId3v2_->setChecked(keep);
}

void TagPanel::showRecord(const core::Mp3FileRecord& record) {
    const core::Id3v1Fields shown = edit::shownFields(record);
    const std::array<const std::string*, 5> texts = {&shown.title, &shown.artist, &shown.album,
                                                     &shown.year, &shown.comment};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        edits_[i]->setText(fromUtf8(*texts[i]));
    }
    // A genreItem outside the combo's range, negative or past the last name, shows the empty item;
    // with 10 names the count is 11, so 11 falls back to 0.
    const bool known = shown.genreItem >= 0 && shown.genreItem < genre_->count();
    genre_->setCurrentIndex(known ? shown.genreItem : 0);
}

core::Id3v1Fields TagPanel::fields() const {
    core::Id3v1Fields fields;
    fields.title = edits_[0]->text().toStdString();
    fields.artist = edits_[1]->text().toStdString();
    fields.album = edits_[2]->text().toStdString();
    fields.year = edits_[3]->text().toStdString();
    fields.comment = edits_[4]->text().toStdString();
    fields.genreItem = genre_->currentIndex();
    return fields;
}

bool TagPanel::includeTag() const {
    return include_->isChecked();
}

}  // namespace tarvolin::ui
