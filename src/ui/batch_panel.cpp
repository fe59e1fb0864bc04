/*
 * Builds the Batch panel as one grid: read-only source and output path boxes with Browse buttons,
 * the tag check box, the tool combo, and the Split, Join and Preview sub-frames. The three
 * sub-frames share one cell, and showSubPanel, driven by the combo's index, hides them all and
 * shows the one at that index, so subPanels_ must follow the combo's item order. The Split and
 * Preview frames lay out a milliseconds field and a locked frames field through addLengthRows; the
 * Join frame holds an output file path box.
 */
#include "ui/batch_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/length_field.h"
#include "ui/twips.h"

namespace tarvolin::ui {
namespace {

// Read-only: a path changes only through its Browse button.
QLineEdit* makePathBox(const QString& name, QWidget* parent) {
    // The box shows "None" until a path is put in it.
    auto* box = new LockedField(QStringLiteral("None"), parent);
    box->setObjectName(name);
    return box;
}

QFrame* makeSubFrame(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// One "length" row of a sub-panel: caption, milliseconds, frames.
void addLengthRows(QGridLayout* grid, const QString& prefix, const QString& caption,
                   LengthField* sec, LockedField* frames, QWidget* parent) {
    // Object names come from the prefix, so "BatchSplit" gives "BatchSplitTextSec" and
    // "BatchSplitTextFrames"; both fields get the same fixed width from twipsX.
    sec->setObjectName(prefix + QStringLiteral("TextSec"));
    frames->setObjectName(prefix + QStringLiteral("TextFrames"));
    sec->setFixedWidth(twipsX(*sec, 900));
    frames->setFixedWidth(twipsX(*frames, 900));
    // The milliseconds field sits in row 0 and the frames field under it in row 1, each with its
    // label in column 2, while the caption's column 0 takes the spare width.
    grid->addWidget(makeLabel(prefix + QStringLiteral("LabelLength"), caption, parent), 0, 0);
    grid->addWidget(sec, 0, 1);
    grid->addWidget(
        makeLabel(prefix + QStringLiteral("LabelSec"), QStringLiteral("Milli-Seconds"), parent), 0,
        2);
    grid->addWidget(frames, 1, 1);
    grid->addWidget(
        makeLabel(prefix + QStringLiteral("LabelFrames"), QStringLiteral("Frames"), parent), 1, 2);
    grid->setColumnStretch(0, 1);
    pairLengthFields(sec, frames);
}

}  // namespace

BatchPanel::BatchPanel(QWidget* parent) : ToolFrame(QStringLiteral("BatchFrame"), parent) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(makeLabel(QStringLiteral("BatchLabelSource"),
                              QStringLiteral("Select Source Directory:"), this),
                    0, 0);
    textSource = makePathBox(QStringLiteral("BatchTextSource"), this);
    grid->addWidget(textSource, 0, 1, 1, 2);
    commandSource =
        makeButton(QStringLiteral("BatchCommandSource"), QStringLiteral("Browse"), this);
    grid->addWidget(commandSource, 0, 3);
    grid->addWidget(makeLabel(QStringLiteral("BatchLabelOutput"),
                              QStringLiteral("Select Output Directory:"), this),
                    1, 0);
    textOutput = makePathBox(QStringLiteral("BatchTextOutput"), this);
    grid->addWidget(textOutput, 1, 1, 1, 2);
    commandOutput =
        makeButton(QStringLiteral("BatchCommandOutput"), QStringLiteral("Browse"), this);
    grid->addWidget(commandOutput, 1, 3);
    checkTag = new QCheckBox(QStringLiteral("Save All ID3 Tag's"), this);
    checkTag->setObjectName(QStringLiteral("BatchCheckTag"));
    grid->addWidget(checkTag, 2, 0, 1, 4);
    grid->addWidget(makeLabel(QStringLiteral("BatchLabelTool"),
                              QStringLiteral("Select Tool To Batch Process:"), this),
                    3, 0, 1, 2);
    comboTool = new QComboBox(this);
    comboTool->setObjectName(QStringLiteral("BatchComboTool"));
    comboTool->addItems({QStringLiteral("Split Tool"), QStringLiteral("Join Tool"),
                         QStringLiteral("Preview Tool")});
    grid->addWidget(comboTool, 3, 2, 1, 2);
    // These indices match the combo's items: 0 Split, 1 Join, 2 Preview.
    subPanels_[0] = makeSplitFrame();
    subPanels_[1] = makeJoinFrame();
    subPanels_[2] = makePreviewFrame();
    // All three go into the same cell, row 4 across four columns; they overlap, and only their
    // visibility decides which one is seen.
    for (QFrame* sub : subPanels_) {
        grid->addWidget(sub, 4, 0, 1, 4);
    }
    // Only column 1 stretches, so the path boxes, which span columns 1 and 2, take the width the
    // labels and Browse buttons leave.
    grid->setColumnStretch(1, 1);
    // The signal is connected after addItems, and adding items to the empty combo already made
    // index 0 current. setCurrentIndex(0) therefore emits no change, so showSubPanel(0) is called
    // directly to hide the Join and Preview frames.
    connect(comboTool, &QComboBox::currentIndexChanged, this, &BatchPanel::showSubPanel);
    comboTool->setCurrentIndex(0);
    showSubPanel(0);
}

void BatchPanel::showSubPanel(int index) {
    for (QFrame* sub : subPanels_) {
        sub->hide();
    }
    // An index outside 0 to 2, such as -1 for a cleared combo, leaves every sub-frame hidden.
    if (index >= 0 && index < 3) {
        subPanels_[index]->show();
    }
}

QFrame* BatchPanel::makeSplitFrame() {
    QFrame* frame = makeSubFrame(QStringLiteral("BatchSplitFrame"), this);
    // The two fields get their starting texts here; addLengthRows names them, sizes them and
    // places them.
    splitTextSec = new LengthField(QStringLiteral("10000"), frame);
    splitTextFrames = new LockedField(QStringLiteral("385"), frame);
    addLengthRows(new QGridLayout(frame), QStringLiteral("BatchSplit"),
                  QStringLiteral("Section Length:"), splitTextSec, splitTextFrames, frame);
    return frame;
}

QFrame* BatchPanel::makeJoinFrame() {
    QFrame* frame = makeSubFrame(QStringLiteral("BatchJoinFrame"), this);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(makeLabel(QStringLiteral("BatchJoinLabelFile"),
                              QStringLiteral("Select Output File Name:"), frame),
                    0, 0);
    joinTextFile = makePathBox(QStringLiteral("BatchJoinTextFile"), frame);
    grid->addWidget(joinTextFile, 0, 1);
    joinCommandBrowse =
        makeButton(QStringLiteral("BatchJoinCommandBrowse"), QStringLiteral("Browse"), frame);
    grid->addWidget(joinCommandBrowse, 0, 2);
    grid->addWidget(makeLabel(QStringLiteral("BatchJoinLabelNote"),
                              QStringLiteral("Note: Only One Output File"), frame),
                    1, 0, 1, 3);
    // Column 1 stretches so the join file box takes the spare width, and the note spans all three
    // columns below it.
    grid->setColumnStretch(1, 1);
    return frame;
}

QFrame* BatchPanel::makePreviewFrame() {
    QFrame* frame = makeSubFrame(QStringLiteral("BatchPreviewFrame"), this);
    previewTextSec = new LengthField(QStringLiteral("10000"), frame);
    previewTextFrames = new LockedField(QStringLiteral("385"), frame);
    addLengthRows(new QGridLayout(frame), QStringLiteral("BatchPreview"),
                  QStringLiteral("Length Of Preview:"), previewTextSec, previewTextFrames, frame);
    return frame;
}

}  // namespace tarvolin::ui
