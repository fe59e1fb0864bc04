/*
 * Draws the open file's loudness as one vertical line per pixel column, shades what the cut marks
 * leave out, and adds the marks and a time ruler. Levels arrive as two per-step dB arrays, rough
 * and decoded, and each column shows the loudest step under it, taking the decoded value wherever
 * one exists. The view, viewStart_ to viewEnd_ in seconds, drives every mapping between pixels,
 * seconds and frame boundaries; setView keeps it inside the file. A press records what it hit in
 * press_; later moves then drag that mark or pan the view, and a release without movement moves
 * the selected mark to the click. Moves are only reported through markMoved; marks_ changes only
 * when setMarks brings new marks.
 */
#include "ui/levels_overview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/lengths.h"

namespace tarvolin::ui {
namespace {

// Levels map linearly from here up to 0 dB onto half the plot height, so -30 dB draws half as tall
// as 0 dB.
constexpr double kFloorDb = -60.0;  // the bottom of the drawing: quieter steps draw as silence
constexpr int kReachPixels = 5;     // how near a press must be to take a cut point
constexpr int kDragPixels = 3;      // a press that moves less is a click
// The narrowest view, in seconds, that zooming can reach, unless the file itself is shorter.
constexpr double kShortestView = 0.5;

// Tick spacings of the ruler, in seconds; the first that leaves room for its labels is used.
constexpr std::array<double, 17> kTicks = {0.1, 0.2, 0.5, 1,   2,   5,    10,   15,  30,
                                           60,  120, 300, 600, 900, 1800, 3600, 7200};

// Without hundredths, the last three characters of edit::clockText's text are cut off; the ruler
// asks for hundredths only when its ticks are under a second apart.
QString clock(double seconds, bool hundredths) {
    QString text = QString::fromStdString(edit::clockText(seconds));
    return hundredths ? text : text.left(text.size() - 3);
}

}  // namespace

LevelsOverview::LevelsOverview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LevelsOverview"));
    // Mouse tracking delivers move events with no button held, which the hover line and readout
    // need.
    setMouseTracking(true);
    // Click focus lets Home reach keyPressEvent once the overview has been clicked.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize LevelsOverview::sizeHint() const {
    return {200, 6 * fontMetrics().height()};
}

QSize LevelsOverview::minimumSizeHint() const {
    return {100, 4 * fontMetrics().height()};
}

void LevelsOverview::setFile(std::int64_t frames, double frameSeconds) {
    // A negative count is treated like 0, which means no file.
    frames_ = std::max<std::int64_t>(0, frames);
    frameSeconds_ = frameSeconds;
    rough_.clear();
    decoded_.clear();
    note_.clear();
    // A new file drops the selected mark and any press in progress, along with the old levels and
    // note.
    selected_.reset();
    press_.reset();
    showAll();
}

void LevelsOverview::setFrameCount(std::int64_t frames) {
    // This is decided before frames_ changes. A view that showed the whole old length becomes the
    // whole new length; any other view keeps its times, clamped into the new length.
    const bool whole = viewStart_ <= 0 && viewEnd_ >= duration();
    frames_ = std::max<std::int64_t>(0, frames);
    if (whole) {
        showAll();
    } else {
        setView(viewStart_, viewEnd_);
    }
}

void LevelsOverview::setLevels(const core::Levels& levels, bool decoded) {
    stepSeconds_ = levels.stepSeconds;
    (decoded ? decoded_ : rough_) = levels.dB;
    update();
}

void LevelsOverview::setNote(const QString& note) {
    note_ = note;
    update();
}

void LevelsOverview::setMarks(CutMarks marks) {
    marks_ = std::move(marks);
    // The selection is kept only while the new marks still hold a mark matching it.
    if (selected_ && !marks_.find(*selected_)) {
        selected_.reset();
    }
    update();
}

std::optional<CutMark> LevelsOverview::currentMark() const {
    const std::optional<CutMark> selected = selected_ ? marks_.find(*selected_) : std::nullopt;
    // With no selection, the tool's first mark is returned instead; that may itself be empty.
    return selected ? selected : marks_.first();
}

bool LevelsOverview::decodedWhole() const {
    // This allows one step short of the end: a 5 s file with 0.5 s steps counts as whole at 9
    // decoded steps, since 9 × 0.5 = 4.5 ≥ 5 − 0.5.
    return !decoded_.empty() &&
           static_cast<double>(decoded_.size()) * stepSeconds_ >= duration() - stepSeconds_;
}

double LevelsOverview::duration() const {
    return static_cast<double>(frames_) * frameSeconds_;
}

void LevelsOverview::showAll() {
    viewStart_ = 0;
    viewEnd_ = duration();
    update();
}

void LevelsOverview::setView(double start, double end) {
    const double total = duration();
    // The width is kept between kShortestView (or the whole file, if shorter) and the whole file;
    // for example, a 10 s file zoomed to 0.2 s gets 0.5 s.
    const double width = std::clamp(end - start, std::min(kShortestView, total), total);
    // The start is then shifted so that the window stays inside the file without changing its
    // width.
    viewStart_ = std::clamp(start, 0.0, total - width);
    viewEnd_ = viewStart_ + width;
    update();
}

QRect LevelsOverview::plotArea() const {
    // A strip one text line plus six pixels high is left at the bottom for the ruler.
    return rect().adjusted(0, 0, 0, -(fontMetrics().height() + 6));
}

double LevelsOverview::timeAt(double x) const {
    const QRect area = plotArea();
    return viewStart_ + (viewEnd_ - viewStart_) * (x - area.left()) / std::max(1, area.width());
}

double LevelsOverview::xOfTime(double seconds) const {
    const QRect area = plotArea();
    const double width = viewEnd_ - viewStart_;
    // An empty view maps every time to the left edge.
    return width <= 0 ? area.left() : area.left() + (seconds - viewStart_) / width * area.width();
}

int LevelsOverview::xOfFrame(std::int64_t frame) const {
    return static_cast<int>(std::lround(xOfTime(static_cast<double>(frame) * frameSeconds_)));
}

std::int64_t LevelsOverview::frameAt(int x) const {
    // With no frame length known there is no frame to find, so the result is 0.
    if (frameSeconds_ <= 0) {
        return 0;
    }
    // The result is rounded to the nearest frame boundary and clamped to 0..frames_, so a press
    // past either end lands on the first or last boundary.
    const auto frame = std::llround(timeAt(x) / frameSeconds_);
    return std::clamp<std::int64_t>(frame, 0, frames_);
}

std::optional<float> LevelsOverview::levelOver(double t0, double t1, bool* decoded) const {
    if (stepSeconds_ <= 0) {
        return std::nullopt;
    }
    // This gives the steps that overlap t0..t1: with 0.1 s steps, 0.25 to 0.31 s covers steps 2
    // and 3. A span inside one step still gives that step, because last is never below first.
    const auto first = static_cast<std::int64_t>(std::floor(std::max(t0, 0.0) / stepSeconds_));
    const auto last = std::max(first, static_cast<std::int64_t>(std::ceil(t1 / stepSeconds_)) - 1);
    std::optional<float> loudest;
    *decoded = true;
    for (std::int64_t i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Where decoded steps reach, they win; past them the rough step is used; where neither
        // reaches, the scan stops.
        const bool fromDecoder = at < decoded_.size();
        if (!fromDecoder && at >= rough_.size()) {
            break;
        }
        *decoded = *decoded && fromDecoder;
        const float dB = fromDecoder ? decoded_[at] : rough_[at];
        loudest = std::max(loudest.value_or(dB), dB);
    }
    return loudest;
}

// Drawing

void LevelsOverview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = plotArea();
    // The whole widget takes the window colour and the plot area the base colour, which leaves the
    // ruler strip in the window colour.
    painter.fillRect(rect(), palette().window());
    painter.fillRect(area, palette().base());
    // With no file or no frame length, only the hint is drawn.
    if (frames_ <= 0 || frameSeconds_ <= 0) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter, tr("Open an MP3 file to see its loudness here."));
        return;
    }
    // The drawing order sets what covers what: levels first, then the shading and marks over them,
    // then the ruler, the note and the hover readout on top.
    drawLevels(painter, area);
    drawMarks(painter, area);
    drawRuler(painter, area);
    painter.setPen(palette().color(QPalette::Text));
    if (!note_.isEmpty()) {
        // The note goes top right and the hover readout top left, so both can show at once.
        painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop, note_);
    }
    if (hoverX_ >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawLine(hoverX_, area.top(), hoverX_, area.bottom());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, hoverText_);
    }
}

// One line per column, as loud as the loudest step under it, around the middle: the decoder's
// levels in the highlight colour, the rough estimate in grey until they replace it.
void LevelsOverview::drawLevels(QPainter& painter, const QRect& area) const {
    const QColor decodedColour = palette().color(QPalette::Highlight);
    const QColor roughColour = palette().color(QPalette::Mid);
    const double middle = area.top() + area.height() / 2.0;
    // Lines grow both ways from the middle, with two pixels kept free at the top and bottom.
    const double half = area.height() / 2.0 - 2;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool decoded = false;
        // Each column covers the seconds from its own left edge to the next column's.
        const std::optional<float> dB = levelOver(timeAt(x), timeAt(x + 1), &decoded);
        // Columns past the levels measured so far stay empty, so a growing measure fills in from
        // the left.
        if (!dB) {
            continue;
        }
        const double size = std::clamp((*dB - kFloorDb) / -kFloorDb, 0.0, 1.0) * half;
        painter.setPen(decoded ? decodedColour : roughColour);
        painter.drawLine(QPointF(x + 0.5, middle - size), QPointF(x + 0.5, middle + size));
    }
}

// What the output leaves out is shaded; each cut point is a line, Split's numbered with the
// section it starts; the selected one is drawn wider.
void LevelsOverview::drawMarks(QPainter& painter, const QRect& area) const {
    const QColor shade(0, 0, 0, 110);
    const int keptLeft = xOfFrame(marks_.kept.first);
    const int keptRight = xOfFrame(marks_.kept.end);
    // The area outside the kept span is shaded only when the tool has marks or a section length;
    // with neither, the whole file draws plain.
    if (!marks_.marks.empty() || marks_.every > 0) {
        painter.fillRect(QRect(QPoint(area.left(), area.top()), QPoint(keptLeft, area.bottom())),
                         shade);
        painter.fillRect(QRect(QPoint(keptRight, area.top()), area.bottomRight()), shade);
    }
    for (const FrameSpan& gap : marks_.gaps) {
        painter.fillRect(QRect(QPoint(xOfFrame(gap.first), area.top()),
                               QPoint(xOfFrame(gap.end), area.bottom())),
                         shade);
    }
    // For example, 800 pixels over a 20 s view with 0.026 s frames gives 800 × 0.026 / 20 = 1.04
    // pixels per frame.
    const double pixelsPerFrame = area.width() * frameSeconds_ / (viewEnd_ - viewStart_);
    // Sections under three pixels apart could not be told apart here.
    if (marks_.every > 0 && marks_.every * pixelsPerFrame < 3) {
        // Sections too short to tell apart at this scale: a tint says they are there.
        painter.fillRect(QRect(QPoint(keptLeft, area.top()), QPoint(keptRight, area.top() + 3)),
                         QColor(30, 90, 200));
    }
    // This range runs from the frame at or before the view's start to the frame at or after its
    // end, so marks at both edges are included.
    const auto first = static_cast<std::int64_t>(std::floor(viewStart_ / frameSeconds_));
    const auto last = static_cast<std::int64_t>(std::ceil(viewEnd_ / frameSeconds_));
    CutMarks shown = marks_;
    // Only the copy has every cleared, so marks_ itself stays untouched while between works from
    // the cleared value.
    if (marks_.every > 0 && marks_.every * pixelsPerFrame < 3) {
        shown.every = 0;
    }
    const std::optional<CutMark> current = currentMark();
    const int labelRoom = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    for (const CutMark& mark : shown.between(first, last)) {
        // The check requires selected_ to be set, because currentMark alone would also return the
        // first mark when nothing is selected.
        const bool selected =
            selected_ && current && current->role == mark.role && current->number == mark.number;
        const QColor colour =
            mark.role == MarkRole::sectionStart ? QColor(30, 90, 200) : QColor(200, 40, 40);
        painter.setPen(QPen(colour, selected ? 3 : 1));
        const int x = xOfFrame(mark.frame);
        painter.drawLine(x, area.top(), x, area.bottom());
        // Section numbers are drawn only when sections are at least four digits' width apart, so
        // that the labels do not overlap.
        if (mark.role == MarkRole::sectionStart && marks_.every * pixelsPerFrame >= labelRoom) {
            painter.drawText(x + 3, area.top() + fontMetrics().ascent() + 2,
                             QString::number(mark.number));
        }
    }
}

// mm:ss under the levels, at the first spacing of kTicks that leaves room for the labels.
void LevelsOverview::drawRuler(QPainter& painter, const QRect& area) const {
    const double width = viewEnd_ - viewStart_;
    // The room each tick needs is the width of the longest label plus 12 pixels.
    const int room = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.00")) + 12;
    // If no spacing leaves room, the widest one in the list is used.
    double tick = kTicks.back();
    for (const double t : kTicks) {
        // For example, an 800-pixel plot showing 60 s with 90 pixels of room: 5 s gives 66.7
        // pixels, too few, and 10 s gives 133, so the ticks are 10 s apart.
        if (t / width * area.width() >= room) {
            tick = t;
            break;
        }
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const int y = area.bottom() + 1;
    // Ticks start at the first multiple of tick at or after the view's start.
    for (double t = std::ceil(viewStart_ / tick) * tick; t <= viewEnd_; t += tick) {
        const int x = static_cast<int>(std::lround(xOfTime(t)));
        const QString label = clock(t, tick < 1);
        painter.drawLine(x, y, x, y + 3);
        // A label that would run past the right edge is left out, though its tick still shows.
        if (x + 2 + fontMetrics().horizontalAdvance(label) <= area.right()) {
            painter.drawText(x + 2, y + 2 + fontMetrics().ascent(), label);
        }
    }
}

// The pointer

void LevelsOverview::hoverAt(int x) {
    hoverX_ = x;
    // The time is clamped into the file, so hovering over the empty end still reads a time inside
    // it.
    const double t = std::clamp(timeAt(x), 0.0, duration());
    bool decoded = false;
    // The span reaches half a step after the pointer, which covers one step, or two where it
    // crosses a step boundary.
    const std::optional<float> dB = levelOver(t, t + stepSeconds_ / 2, &decoded);
    hoverText_ = clock(t, true);
    if (dB) {
        hoverText_ += QStringLiteral("  %1 dB").arg(static_cast<double>(*dB), 0, 'f', 1);
    }
    update();
}

void LevelsOverview::moveMark(const CutMark& mark, int x) {
    if (marks_.movable) {
        // When the marks are not movable, presses and drags still select, but nothing is reported.
        emit markMoved(mark, frameAt(x));
    }
}

void LevelsOverview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || frames_ <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = static_cast<int>(event->position().x());
    const double secondsPerPixel = (viewEnd_ - viewStart_) / std::max(1, plotArea().width());
    // reach is kReachPixels turned into frames at the current zoom and rounded up: at 0.01 s per
    // pixel with 0.026 s frames, ceil(1.92) gives 2 frames.
    const auto reach =
        static_cast<std::int64_t>(std::ceil(kReachPixels * secondsPerPixel / frameSeconds_));
    // The press keeps its starting x and view start, so a pan is measured from where the press
    // began rather than from the last move.
    press_ = Press{x, viewStart_, marks_.nearest(frameAt(x), reach), false};
    // Pressing a mark selects it at once; pressing elsewhere keeps the selection so a click can
    // move it.
    if (press_->mark) {
        selected_ = press_->mark;
        update();
    }
}

void LevelsOverview::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // Once it has gone past kDragPixels, the press counts as a drag even if the pointer comes
    // back.
    if (press_ && std::abs(x - press_->x) >= kDragPixels) {
        press_->moved = true;
    }
    if (press_ && press_->moved) {
        if (press_->mark) {
            moveMark(*press_->mark, x);
        } else {
            // The shift is in seconds from the press point: dragging right moves the view earlier,
            // and setView keeps it inside the file.
            const double shift = (x - press_->x) * (viewEnd_ - viewStart_) / plotArea().width();
            setView(press_->viewStart - shift, press_->viewStart - shift + viewEnd_ - viewStart_);
        }
    }
    // The hover readout follows the pointer whether or not a button is held.
    hoverAt(x);
}

void LevelsOverview::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The press is copied and then cleared, so what follows works on the copy with no press left
    // pending.
    const Press press = *press_;
    press_.reset();
    // Only a click that hit no mark moves the selected mark, to the frame boundary at the click.
    if (!press.moved && !press.mark && selected_) {
        if (const std::optional<CutMark> mark = marks_.find(*selected_)) {
            moveMark(*mark, press.x);
        }
    }
}

void LevelsOverview::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0 || frames_ <= 0) {
        // An ignored event passes on to the parent, for example a scroll area.
        event->ignore();
        return;
    }
    const double at = timeAt(event->position().x());
    // One notch (120) scales the view by 0.8 and a notch back by 1/0.8, with the time under the
    // pointer kept still: at 10 s in a 0..20 s view, one notch in gives 2..18 s.
    const double factor = std::pow(0.8, steps / 120.0);
    setView(at - (at - viewStart_) * factor, at + (viewEnd_ - at) * factor);
    event->accept();
}

void LevelsOverview::keyPressEvent(QKeyEvent* event) {
    // Home shows the whole file; every other key goes on to QWidget.
    if (event->key() == Qt::Key_Home) {
        showAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LevelsOverview::leaveEvent(QEvent* event) {
    // A value of -1 tells paintEvent to draw no hover line and no readout.
    hoverX_ = -1;
    hoverText_.clear();
    update();
    QWidget::leaveEvent(event);
}

}  // namespace tarvolin::ui
