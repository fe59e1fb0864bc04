/*
 * Lays out the tool area as a title label, then for each of the five tools its panel followed by
 * its help frame, then the levels overview and the play-around-cut button. Index i ties
 * kToolTexts[i], panels_[i] and helps_[i] together, and showTool reaches them through toolIndex,
 * so all three must keep the order of the Tool enum. The constructor gives every panel and help
 * frame the same width and leaves only Trim visible; showTool afterwards hides them all, shows one
 * pair and retitles.
 */
#include "ui/tool_area.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "ui/batch_panel.h"
#include "ui/levels_overview.h"
#include "ui/tool_panels.h"
#include "ui/twips.h"

namespace tarvolin::ui {
namespace {

// One tool's texts: the name also prefixes its help frame's object names.
struct ToolTexts {
    const char* name;                 // prefix of the panel names
    const char* title;                // the tool area's title; every title begins with one blank
    std::array<const char*, 5> help;  // help lines; nullptr ends them early
};

// Entry i must be the tool whose Tool value is i, since showTool indexes this array with toolIndex
// and the constructor pairs it with panels_[i].
constexpr std::array<ToolTexts, 5> kToolTexts = {{
    {"Trim",
     " Trim Tool",
     {"Trim Tool Help:", " ", "Set the amount to Trim from the Start and the End.", nullptr,
      nullptr}},
    {"Split",
     " Split Tool",
     {"Split Tool Help:", " ", "Use the Auto Fit To Floppy Disk (1.44Mb) Option.", "",
      "Or Manually set the section size for the split."}},
    {"Join",
     " Join Tool",
     {"Join Tool Help:", " ",
      "Drag and Drop MP3's into the list, and use the Up/Down Arrows to Order them.", "",
      "Make sure to Enter the ID3 Tag as wanted."}},
    {"Preview",
     " Preview Tool",
     {"Preview Tool Help:", " ", "Set the Preview size as wanted, then Create the Preview.",
      nullptr, nullptr}},
    {"Batch",
     " Batch Tool",
     {"Batch Tool Help:", " ",
      "Output Directory must be different to Source to prevent overwriting.", nullptr, nullptr}},
}};

// Collects help lines up to the first nullptr; empty strings and " " are kept as blank lines, so
// Trim gives three lines and Split five.
QStringList helpLines(const ToolTexts& tool) {
    QStringList lines;
    for (const char* line : tool.help) {
        if (line == nullptr) {
            break;
        }
        lines << QString::fromLatin1(line);
    }
    return lines;
}

QLabel* makeTitle(QWidget* parent) {
    // Starts with Trim's title because the constructor leaves only the Trim tool shown.
    auto* title = new QLabel(QString::fromLatin1(kToolTexts[0].title), parent);
    title->setObjectName(QStringLiteral("ToolLabelTitle"));
    // Drawn like an active title bar, as the side logo's colours expect.
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Highlight);
    title->setForegroundRole(QPalette::HighlightedText);
    QFont font = title->font();
    font.setPointSizeF(9.75);
    title->setFont(font);
    title->setMinimumHeight(twipsY(*title, 255));
    return title;
}

}  // namespace

ToolArea::ToolArea(Desktop& desktop, std::function<std::int64_t()> frameCount, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("masterframe"));
    setAutoFillBackground(true);
    // The application-workspace grey of a document area.
    setBackgroundRole(QPalette::Mid);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(twipsY(*this, 105));
    title_ = makeTitle(this);
    column->addWidget(title_);

    // Created in Tool order so that panels_ below lines up with kToolTexts.
    trim = new TrimPanel(this);
    split = new SplitPanel(std::move(frameCount), this);
    join = new JoinPanel(desktop, this);
    preview = new PreviewPanel(this);
    batch = new BatchPanel(this);
    panels_ = {trim, split, join, preview, batch};
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(twipsX(*this, 120), 0, twipsX(*this, 120), 0);
    inner->setSpacing(twipsY(*this, 105));
    // The Batch panel grows with the window, for its long paths; the others keep their width.
    batch->setGrowsWithWindow(true);
    for (std::size_t i = 0; i < kToolTexts.size(); ++i) {
        helps_[i] =
            makeHelpFrame(QString::fromLatin1(kToolTexts[i].name), helpLines(kToolTexts[i]), this);
        helps_[i]->setGrowsWithWindow(panels_[i]->growsWithWindow());
        // Growing frames get no alignment so the layout can stretch them across the width; fixed
        // ones are pinned to the left.
        const Qt::Alignment align = panels_[i]->growsWithWindow() ? Qt::Alignment() : Qt::AlignLeft;
        inner->addWidget(panels_[i], 0, align);
        inner->addWidget(helps_[i], 0, align);
    }
    // The room left under the panels, across the whole width.
    overview = new LevelsOverview(this);
    // Stretch 1 gives the overview all height the panels and button leave.
    inner->addWidget(overview, 1);
    playAroundCut = makeButton(QStringLiteral("OverviewPlayAroundCut"),
                               QStringLiteral("Play around cut"), this);
    playAroundCut->setToolTip(
        QStringLiteral("Plays 3 seconds on either side of the selected cut, as the output will "
                       "sound there"));
    playAroundCut->setEnabled(false);
    inner->addWidget(playAroundCut, 0, Qt::AlignLeft);
    column->addLayout(inner, 1);
    // Every panel is as wide as the widest, so switching tools does not shift the edges.
    int width = 0;
    // Takes the largest size hint or minimum width over all ten frames; if Join's hint is 420 and
    // every other value is 400 or less, every frame gets 420.
    for (std::size_t i = 0; i < kToolTexts.size(); ++i) {
        width = std::max({width, panels_[i]->sizeHint().width(), helps_[i]->sizeHint().width(),
                          panels_[i]->minimumWidth()});
    }
    for (std::size_t i = 0; i < kToolTexts.size(); ++i) {
        for (ToolFrame* frame : {panels_[i], helps_[i]}) {
            // A growing frame gets the width only as a floor so it can widen with the window; the
            // rest are fixed at it.
            if (frame->growsWithWindow()) {
                frame->setMinimumWidth(width);
            } else {
                frame->setFixedWidth(width);
            }
        }
    }
    // At start only the Trim tool shows, as the title says.
    for (std::size_t i = 1; i < kToolTexts.size(); ++i) {
        panels_[i]->hide();
        helps_[i]->hide();
    }
}

void ToolArea::showTool(Tool tool) {
    // Hiding every frame first leaves exactly one panel and help visible, whatever was shown
    // before.
    for (std::size_t i = 0; i < kToolTexts.size(); ++i) {
        panels_[i]->hide();
        helps_[i]->hide();
    }
    const std::size_t i = toolIndex(tool);
    title_->setText(QString::fromLatin1(kToolTexts[i].title));
    panels_[i]->show();
    helps_[i]->show();
}

}  // namespace tarvolin::ui
