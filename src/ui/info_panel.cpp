#include "ui/info_panel.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "edit/file_info.h"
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
    connect(viewData_, &QPushButton::clicked, this, &InfoPanel::viewDataClicked);
}

void InfoPanel::showRecord(const core::Mp3FileRecord& record) {
    const auto rows = edit::mpegInfoRows(record);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        values_[i]->setText(fromUtf8(rows[i].value));
    }
    viewData_->setEnabled(edit::hasNonMpegData(record));
}

}  // namespace tarvolin::ui
