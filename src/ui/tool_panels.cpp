/*
 * Builds the tool panels, each a ToolFrame holding a grid or column of named labels, length fields
 * and buttons, plus small helpers that create a named widget owned by the given parent. Length
 * fields come as a milliseconds LengthField and a frames LockedField; for Trim and Preview,
 * pairLengthFields rewrites the frames text from edit::lengthFieldLostFocus when the milliseconds
 * field loses focus. The Split panel instead handles the focus loss itself, passing the open
 * file's frame count from frameCount_ to edit::splitFieldLostFocus and showing both frames and
 * section total. ToolArea later reads growsWithWindow to choose each frame's width rule.
 */
#include "ui/tool_panels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "edit/lengths.h"
#include "edit/tools/auto_split.h"
#include "ui/join_list.h"
#include "ui/length_field.h"
#include "ui/record_text.h"
#include "ui/twips.h"

namespace tarvolin::ui {
namespace {

// The length fields are short: a few digits each.
void sizeLengthPair(QWidget* milliseconds, QWidget* frames) {
    milliseconds->setFixedWidth(twipsX(*milliseconds, 900));
    frames->setFixedWidth(twipsX(*frames, 700));
}

// Buttons sit at the row's left in the given order; the trailing stretch takes the spare width so
// they keep their natural size.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons) {
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

}  // namespace

ToolFrame::ToolFrame(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // 5895 twips wide inside the tool area, as designed; never narrower than the controls.
    setMinimumWidth(twipsX(*this, 5895));
    // Fixed width and Maximum height: the frame never grows taller than its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
}

void ToolFrame::setGrowsWithWindow(bool grows) {
    grows_ = grows;
    // Expanding lets a growing frame take spare width; grows_ is stored for ToolArea, which reads
    // it after this call.
    setSizePolicy(grows ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Maximum);
}

QFrame* makeLine(const QString& name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void pairLengthFields(LengthField* milliseconds, LockedField* frames) {
    // The frames field is the connection's context, so the connection ends if that field is
    // destroyed.
    QObject::connect(milliseconds, &LengthField::focusLost, frames, [milliseconds, frames] {
        // Only framesText of the result is used here; any other text it holds is ignored.
        frames->setText(
            fromUtf8(edit::lengthFieldLostFocus(milliseconds->text().toStdString()).framesText));
    });
}

TrimPanel::TrimPanel(QWidget* parent) : ToolFrame(QStringLiteral("TrimFrame"), parent) {
    auto* grid = new QGridLayout(this);
    // Row 0 is the start and row 1 the end, matching textSec and textFrames indexes; every object
    // name gets the row number as suffix.
    const char* where[2] = {"Trim From The Start:", "Trim From The End:"};
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i);
        grid->addWidget(makeLabel(QStringLiteral("TrimLabelWhere") + n, where[i], this), i, 0);
        textSec[i] = new LengthField(QStringLiteral("0"), this);
        textSec[i]->setObjectName(QStringLiteral("TrimTextSec") + n);
        grid->addWidget(textSec[i], i, 1);
        grid->addWidget(
            makeLabel(QStringLiteral("TrimLabelSec") + n, QStringLiteral("Milli-Seconds"), this), i,
            2);
        textFrames[i] = new LockedField(QStringLiteral("0"), this);
        textFrames[i]->setObjectName(QStringLiteral("TrimTextFrames") + n);
        grid->addWidget(textFrames[i], i, 3);
        grid->addWidget(
            makeLabel(QStringLiteral("TrimLabelFrames") + n, QStringLiteral("Frames"), this), i, 4);
        sizeLengthPair(textSec[i], textFrames[i]);
        pairLengthFields(textSec[i], textFrames[i]);
    }
    // Spans all five columns under the two field rows.
    grid->addWidget(makeLine(QStringLiteral("TrimLine"), this), 2, 0, 1, 5);
    buttonSave =
        makeButton(QStringLiteral("TrimButtonSave"), QStringLiteral("Save Trimmed MP3"), this);
    buttonPreview =
        makeButton(QStringLiteral("TrimButtonPreview"), QStringLiteral("Play Trimmed MP3"), this);
    grid->addLayout(buttonRow({buttonSave, buttonPreview}), 3, 0, 1, 5);
    // Column 5 holds nothing and takes all spare width, so columns 0 to 4 keep their sizes at the
    // left.
    grid->setColumnStretch(5, 1);
}

SplitPanel::SplitPanel(std::function<std::int64_t()> frameCount, QWidget* parent)
    : ToolFrame(QStringLiteral("SplitFrame"), parent), frameCount_(std::move(frameCount)) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(
        makeLabel(QStringLiteral("SplitLabelLength"), QStringLiteral("Section Length:"), this), 0,
        0);
    textSec = new LengthField(QStringLiteral("0"), this);
    textSec->setObjectName(QStringLiteral("SplitTextSec"));
    grid->addWidget(textSec, 0, 1);
    grid->addWidget(
        makeLabel(QStringLiteral("SplitLabelSec"), QStringLiteral("Milli-Seconds"), this), 0, 2);
    textFrames = new LockedField(QStringLiteral("0"), this);
    textFrames->setObjectName(QStringLiteral("SplitTextFrames"));
    grid->addWidget(textFrames, 0, 3);
    grid->addWidget(makeLabel(QStringLiteral("SplitLabelFrames"), QStringLiteral("Frames"), this),
                    0, 4);
    sizeLengthPair(textSec, textFrames);
    grid->addWidget(makeLabel(QStringLiteral("SplitLabelTotal"),
                              QStringLiteral("Total Number of Sections:"), this),
                    1, 0, 1, 3, Qt::AlignRight);
    textTotal = new LockedField(QStringLiteral("0"), this);
    textTotal->setObjectName(QStringLiteral("SplitTextTotal"));
    // Reads the width sizeLengthPair fixed above, so that call must come first for the two fields
    // to match.
    textTotal->setFixedWidth(textFrames->width());
    grid->addWidget(textTotal, 1, 3);
    checkAuto = new QCheckBox(QStringLiteral("Auto Fit To Floppy Disk (1.44Mb)"), this);
    checkAuto->setObjectName(QStringLiteral("SplitCheckAuto"));
    grid->addWidget(checkAuto, 2, 0, 1, 5);
    grid->addWidget(makeLine(QStringLiteral("SplitLine"), this), 3, 0, 1, 5);
    buttonSave =
        makeButton(QStringLiteral("SplitButtonSave"), QStringLiteral("Save Split Sections"), this);
    buttonPattern = makeButton(QStringLiteral("SplitButtonPattern"),
                               QStringLiteral("Save With One Name Pattern..."), this);
    buttonPattern->setToolTip(
        QStringLiteral("Asks once for a name such as \"song - part {n}.mp3\"; {n} becomes each "
                       "section's number"));
    grid->addLayout(buttonRow({buttonSave, buttonPattern}), 4, 0, 1, 5);
    grid->setColumnStretch(5, 1);
    // Split does not use pairLengthFields: its slot fills the total as well as the frames.
    connect(textSec, &LengthField::focusLost, this, &SplitPanel::sectionLengthLeft);
}

void SplitPanel::sectionLengthLeft() {
    const edit::LengthFieldTexts texts =
        edit::splitFieldLostFocus(textSec->text().toStdString(), frameCount_());
    // Either text may come back empty, and showTexts then leaves that field unchanged.
    showTexts(texts.framesText, texts.totalText);
}

void SplitPanel::showTexts(const std::string& framesText, const std::string& totalText) {
    // An empty text leaves its field as it was.
    if (!framesText.empty()) {
        textFrames->setText(fromUtf8(framesText));
    }
    if (!totalText.empty()) {
        textTotal->setText(fromUtf8(totalText));
    }
}

void SplitPanel::frameCountChanged() {
    bool ok = false;
    const std::int64_t frames = textFrames->text().toLongLong(&ok);
    // A frames text that is not a positive whole number, such as "" or "0", leaves the shown total
    // as it is.
    if (!ok || frames <= 0) {
        return;
    }
    // Auto split's section length was found from the file's size; its total counts the same
    // way it did then.
    const std::int64_t total = checkAuto->isChecked() ? edit::autoSplitTotal(frameCount_(), frames)
                                                      : edit::splitTotal(frameCount_(), frames);
    // Whichever count was chosen is shown through edit::digitsText.
    textTotal->setText(fromUtf8(edit::digitsText(total)));
}

void SplitPanel::setLengthFieldsEnabled(bool enabled) {
    // The total field is locked with the two length fields.
    textTotal->setEnabled(enabled);
    textSec->setEnabled(enabled);
    textFrames->setEnabled(enabled);
}

JoinPanel::JoinPanel(Desktop& desktop, QWidget* parent)
    : ToolFrame(QStringLiteral("JoinFrame"), parent) {
    auto* column = new QVBoxLayout(this);
    list = new JoinList(desktop, this);
    list->setMinimumHeight(twipsY(*list, 1620));
    column->addWidget(list);
    column->addWidget(makeLine(QStringLiteral("JoinLine"), this));
    buttonSave =
        makeButton(QStringLiteral("JoinButtonSave"), QStringLiteral("Save Joined MP3"), this);
    column->addLayout(buttonRow({buttonSave}));
}

PreviewPanel::PreviewPanel(QWidget* parent) : ToolFrame(QStringLiteral("PreviewFrame"), parent) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(
        makeLabel(QStringLiteral("PreviewLabelLength"), QStringLiteral("Length Of Preview:"), this),
        0, 0);
    // The start texts 10000 and 385 are set independently; the frames text is only worked out
    // again when the milliseconds field loses focus.
    textSec = new LengthField(QStringLiteral("10000"), this);
    textSec->setObjectName(QStringLiteral("PreviewTextSec"));
    grid->addWidget(textSec, 0, 1);
    grid->addWidget(
        makeLabel(QStringLiteral("PreviewLabelSec"), QStringLiteral("Milli-Seconds"), this), 0, 2);
    textFrames = new LockedField(QStringLiteral("385"), this);
    textFrames->setObjectName(QStringLiteral("PreviewTextFrames"));
    grid->addWidget(textFrames, 0, 3);
    grid->addWidget(makeLabel(QStringLiteral("PreviewLabelFrames"), QStringLiteral("Frames"), this),
                    0, 4);
    sizeLengthPair(textSec, textFrames);
    pairLengthFields(textSec, textFrames);
    grid->addWidget(makeLine(QStringLiteral("PreviewLine"), this), 1, 0, 1, 5);
    buttonPreview = makeButton(QStringLiteral("PreviewButtonPreview"),
                               QStringLiteral("Play Preview MP3"), this);
    buttonSave =
        makeButton(QStringLiteral("PreviewButtonSave"), QStringLiteral("Save Preview MP3"), this);
    grid->addLayout(buttonRow({buttonPreview, buttonSave}), 2, 0, 1, 5);
    grid->setColumnStretch(5, 1);
}

ToolFrame* makeHelpFrame(const QString& tool, const QStringList& lines, QWidget* parent) {
    auto* frame = new ToolFrame(tool + QStringLiteral("HelpFrame"), parent);
    auto* column = new QVBoxLayout(frame);
    auto* text = new QPlainTextEdit(frame);
    text->setObjectName(tool + QStringLiteral("HelpText"));
    text->setReadOnly(true);
    // The trailing newline adds one empty line after the last help line.
    text->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    text->setFrameShape(QFrame::NoFrame);
    // No scroll bar is needed since the height below fits every line.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // NoFocus keeps Tab from stopping on the read-only help text.
    text->setFocusPolicy(Qt::NoFocus);
    // Tall enough for every line of the longest help text.
    const int lineHeight = text->fontMetrics().lineSpacing();
    // One line height per help line plus one for the trailing empty line, plus the document margin
    // above and below; five lines at 15 pixels with a margin of 4 give 15 × 6 + 8 = 98.
    text->setFixedHeight(lineHeight * (static_cast<int>(lines.size()) + 1) +
                         2 * static_cast<int>(text->document()->documentMargin()));
    column->addWidget(text);
    return frame;
}

}  // namespace tarvolin::ui
