/*
 * A dialog that proposes sections of one MP3 file to save separately, either between silences
 * found in the file's per-frame loudness or from a CUE sheet, and lets the user rename them before
 * Save All. In silence mode LevelsAnalyser measures the file and findSilences recomputes the
 * sections whenever a control changes; in CUE mode readSheet builds them from a chosen sheet. Both
 * fill sections_, and the CUE path also fills numbers_; nameSections then gives each section an
 * output path from the pattern and folder, and showSections fills the table and emits
 * sectionsFound. accept keeps the dialog open while checkSections refuses the sections.
 */
#include "ui/split_points_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "edit/lengths.h"
#include "edit/tools/cue_split.h"
#include "edit/tools/cut_points.h"
#include "edit/tools/section_names.h"
#include "edit/tools/sections.h"
#include "edit/writer/frame_range_writer.h"
#include "media/cue_sheet.h"
#include "ui/desktop.h"
#include "ui/levels_analyser.h"
#include "ui/record_text.h"

namespace tarvolin::ui {
namespace {

// The order matches the header labels and the texts array in showSections, which is indexed by
// these values.
enum Column { startColumn, endColumn, lengthColumn, nameColumn };

// setValue comes after setRange, so the value is clamped into [low, high]; values are shown with
// one decimal.
QDoubleSpinBox* spinBox(const QString& name, double low, double high, double value,
                        const QString& suffix, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setDecimals(1);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QString clock(double seconds) {
    return QString::fromStdString(edit::clockText(seconds));
}

}  // namespace

// The controls for the mode come first, then the table, the name fields and the buttons.
// Measurement is started last, so pattern_, folder_ and table_ exist when its results arrive.
SplitPointsDialog::SplitPointsDialog(Mode mode, SplitPointsInput input, Desktop& desktop,
                                     QWidget* parent)
    : QDialog(parent), mode_(mode), input_(std::move(input)), desktop_(desktop) {
    setObjectName(QStringLiteral("SplitPointsDialog"));
    setWindowTitle(mode == Mode::silence ? QStringLiteral("Split at Silences")
                                         : QStringLiteral("Split by CUE Sheet"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(mode == Mode::silence ? silenceControls() : cueControls());
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("SplitPointsStatus"));
    status_->setWordWrap(true);
    column->addWidget(status_);

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("SplitPointsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                                       QStringLiteral("Length"), QStringLiteral("File name")});
    table_->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    table_->verticalHeader()->setVisible(true);
    // cellChanged also fires for items set by code; nameEdited ignores those through filling_.
    connect(table_, &QTableWidget::cellChanged, this, &SplitPointsDialog::nameEdited);
    column->addWidget(table_, 1);

    auto* names = new QFormLayout;
    pattern_ = new QLineEdit(mode == Mode::silence ? QStringLiteral("{name} - {n:02}.mp3")
                                                   : QStringLiteral("{n:02} - {title}.mp3"),
                             this);
    pattern_->setObjectName(QStringLiteral("SplitPointsPattern"));
    pattern_->setToolTip(
        QStringLiteral("{n} or {n:02} the number, {name} the file's name, "
                       "{title}, {artist}, {album} the section's tag texts"));
    // Every change to the pattern or folder renames all sections, replacing names typed into the
    // table.
    connect(pattern_, &QLineEdit::textChanged, this, &SplitPointsDialog::nameSections);
    names->addRow(QStringLiteral("Names:"), pattern_);
    // The folder starts as the folder of the MP3 itself.
    folder_ = new QLineEdit(toQString(input_.record.path.parent_path()), this);
    folder_->setObjectName(QStringLiteral("SplitPointsFolder"));
    connect(folder_, &QLineEdit::textChanged, this, &SplitPointsDialog::nameSections);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            desktop_.folderName(QStringLiteral("Folder of the sections"), folder_->text());
        // A cancelled folder dialog returns empty and leaves the folder as it was.
        if (!folder.isEmpty()) {
            folder_->setText(folder);
        }
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    names->addRow(QStringLiteral("Folder:"), folderRow);
    column->addLayout(names);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Save All"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("SplitPointsSave"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SplitPointsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SplitPointsDialog::reject);
    column->addWidget(buttons);
    resize(640, 480);

    if (mode == Mode::silence) {
        status_->setText(QStringLiteral("Measuring the file's loudness..."));
        levels_ = new LevelsAnalyser(this);
        // A result that could not be decoded is ignored; a partial one only shows the time
        // measured so far; a complete one stores the per-frame dB and computes the sections. The
        // message argument is not used.
        connect(levels_, &LevelsAnalyser::measured, this,
                [this](const core::Levels& levels, bool decoded, bool complete, const QString&) {
                    if (!decoded) {
                        return;
                    }
                    if (!complete) {
                        status_->setText(QStringLiteral("Measuring the file's loudness... %1")
                                             .arg(clock(levels.durationSeconds)));
                        return;
                    }
                    frameDb_ = levels.dB;
                    findSilences();
                });
        levels_->start(input_.record, core::frameSeconds(input_.record), true);
    } else {
        // In CUE mode the table stays empty until a sheet is chosen.
        status_->setText(QStringLiteral("Choose the CUE sheet of this file."));
    }
}

SplitPointsDialog::~SplitPointsDialog() = default;

QString SplitPointsDialog::statusText() const {
    return status_->text();
}

QWidget* SplitPointsDialog::silenceControls() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    // The spin boxes start at the engine's default silence settings.
    const edit::SilenceSettings defaults;
    threshold_ = spinBox(QStringLiteral("SplitPointsThreshold"), -90, 0, defaults.thresholdDb,
                         QStringLiteral(" dB"), box);
    minSilence_ = spinBox(QStringLiteral("SplitPointsMinSilence"), 0.1, 600, defaults.minSilence,
                          QStringLiteral(" s"), box);
    minTrack_ = spinBox(QStringLiteral("SplitPointsMinTrack"), 0, 36000, defaults.minTrack,
                        QStringLiteral(" s"), box);
    trimSilence_ = new QCheckBox(QStringLiteral("Leave the silences out"), box);
    trimSilence_->setObjectName(QStringLiteral("SplitPointsTrimSilence"));
    form->addRow(QStringLiteral("Silence is quieter than:"), threshold_);
    form->addRow(QStringLiteral("and lasts at least:"), minSilence_);
    form->addRow(QStringLiteral("Shortest section:"), minTrack_);
    form->addRow(QString(), trimSilence_);
    // These are connected after their values are set, so building the controls does not run
    // findSilences; after that, each change recomputes all sections from frameDb_.
    for (QDoubleSpinBox* spin : {threshold_, minSilence_, minTrack_}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, &SplitPointsDialog::findSilences);
    }
    connect(trimSilence_, &QCheckBox::toggled, this, &SplitPointsDialog::findSilences);
    return box;
}

QWidget* SplitPointsDialog::cueControls() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("CUE sheet:"), box));
    sheet_ = new QLineEdit(box);
    sheet_->setObjectName(QStringLiteral("SplitPointsSheet"));
    sheet_->setReadOnly(true);
    row->addWidget(sheet_, 1);
    auto* choose = new QPushButton(QStringLiteral("Choose..."), box);
    choose->setObjectName(QStringLiteral("SplitPointsChooseSheet"));
    connect(choose, &QPushButton::clicked, this, &SplitPointsDialog::chooseSheet);
    row->addWidget(choose);
    return box;
}

void SplitPointsDialog::chooseSheet() {
    // The sheet dialog starts in the MP3's own folder.
    const QString path = desktop_.openCueSheetName(toQString(input_.record.path.parent_path()));
    if (!path.isEmpty()) {
        readSheet(path);
    }
}

void SplitPointsDialog::readSheet(const QString& path) {
    sheet_->setText(path);
    // Both lists are cleared first, so a sheet that fails to read leaves an empty table rather
    // than the previous sections.
    sections_.clear();
    numbers_.clear();
    try {
        edit::CueSplit split = edit::cueSections(media::readCueSheet(toPath(path)),
                                                 input_.record.path.filename().string(),
                                                 core::frameSeconds(input_.record), input_.frames);
        sections_ = std::move(split.sections);
        numbers_ = std::move(split.numbers);
    } catch (const std::exception& e) {
        // showSections runs first because it sets its own status text; the error message must
        // replace it afterwards.
        showSections();
        status_->setText(QFileInfo(path).fileName() + QStringLiteral(": ") + fromUtf8(e.what()));
        return;
    }
    nameSections();
}

void SplitPointsDialog::findSilences() {
    // Until a complete measurement arrives, frameDb_ is empty and control changes do nothing.
    if (frameDb_.empty()) {
        return;  // still measuring
    }
    const edit::SilenceSettings settings{.thresholdDb = threshold_->value(),
                                         .minSilence = minSilence_->value(),
                                         .minTrack = minTrack_->value(),
                                         .trimSilence = trimSilence_->isChecked()};
    sections_ = edit::sectionsBetweenSilences(frameDb_, settings, core::frameSeconds(input_.record),
                                              input_.frames);
    // Silence sections carry no numbers of their own, so nameSections numbers them 1..n.
    numbers_.clear();
    nameSections();
}

// The number in a name comes from numbers_ only when it holds one entry per section, otherwise
// from the position k. For example, CUE numbers 3, 4, 5 with "{n:02} - {title}.mp3" give "03 -
// ...", "04 - ...", "05 - ...". The padding width is taken from the section count.
void SplitPointsDialog::nameSections() {
    const auto n = static_cast<std::int64_t>(sections_.size());
    const int width = edit::sectionNumberWidth(n);
    for (std::int64_t k = 1; k <= n; ++k) {
        edit::Section& s = sections_[static_cast<std::size_t>(k - 1)];
        const std::int64_t number =
            numbers_.size() == sections_.size() ? numbers_[static_cast<std::size_t>(k - 1)] : k;
        // Each section's tag texts are rebuilt from the file's texts and its current texts,
        // together with its position k of n.
        s.texts = edit::sectionTexts(input_.texts, s.texts, k, n);
        const std::string name = edit::expandSectionPattern(
            pattern_->text().toStdString(), {.number = number,
                                             .width = width,
                                             .name = input_.record.path.stem().string(),
                                             .title = s.texts.title.value_or(""),
                                             .artist = s.texts.artist.value_or(""),
                                             .album = s.texts.album.value_or("")});
        s.output = toPath(folder_->text()) / std::filesystem::path(name);
    }
    showSections();
}

// Frames are 1-based, so a section starts at (first - 1) frames. Its end is clamped to the file's
// frame count because last may stand past it. Example: frames of 0.025 s, first 41, last 80 give
// start 1.0 s, end 2.0 s and length 1.0 s.
void SplitPointsDialog::showSections() {
    const double frameSeconds = core::frameSeconds(input_.record);
    // While filling_ is set, nameEdited ignores the cellChanged signals raised by setItem.
    filling_ = true;
    table_->setRowCount(static_cast<int>(sections_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const edit::Section& s = sections_[static_cast<std::size_t>(row)];
        const double start = static_cast<double>(s.first - 1) * frameSeconds;
        const double end = static_cast<double>(std::min(s.last, input_.frames)) * frameSeconds;
        const QString texts[] = {clock(start), clock(end), clock(end - start),
                                 toQString(s.output.filename())};
        for (int c = startColumn; c <= nameColumn; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the name column stays editable.
            if (c != nameColumn) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            table_->setItem(row, c, item);
        }
    }
    filling_ = false;
    status_->setText(sections_.empty()
                         ? QStringLiteral("No sections: nothing to split.")
                         : QStringLiteral("%1 sections. Names can be changed in the list.")
                               .arg(sections_.size()));
    // Emitted on every refill, an empty list included.
    emit sectionsFound(sections_);
}

// Ignores fills made by code, other columns and rows beyond sections_. A typed name is joined to
// the current folder text; if the pattern or folder changes later, the edit is overwritten.
void SplitPointsDialog::nameEdited(int row, int column) {
    if (filling_ || column != nameColumn || row < 0 || row >= static_cast<int>(sections_.size())) {
        return;
    }
    sections_[static_cast<std::size_t>(row)].output =
        toPath(folder_->text()) / toPath(table_->item(row, column)->text());
}

void SplitPointsDialog::accept() {
    // A refusal text from checkSections is shown and the dialog stays open, so the user can change
    // the sections.
    if (const auto refusal = edit::checkSections(sections_, input_.frames)) {
        desktop_.message(fromUtf8(*refusal), windowTitle(), MessageIcon::Information);
        return;
    }
    QDialog::accept();
}

}  // namespace tarvolin::ui
