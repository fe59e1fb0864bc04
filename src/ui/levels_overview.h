#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/levels.h"
#include "ui/overview_marks.h"

namespace tarvolin::ui {

// The open file's loudness from end to end, under the tool panel, with the current tool's cut
// points on it. A cut point is dragged (or selected, then set by a click elsewhere) to move it;
// the wheel zooms around the pointer, a drag elsewhere pans, Home shows the whole file.
class LevelsOverview : public QWidget {
    Q_OBJECT
public:
    explicit LevelsOverview(QWidget* parent = nullptr);

    // A file of `frames` frames of frameSeconds each is open: its levels are still to come.
    // frames 0: no file.
    void setFile(std::int64_t frames, double frameSeconds);
    // The file's count is known better now; the levels and the view stay.
    void setFrameCount(std::int64_t frames);
    // Levels measured so far; decoded ones replace rough ones as far as they reach.
    void setLevels(const core::Levels& levels, bool decoded);
    void setNote(const QString& note);
    void setMarks(CutMarks marks);

    // The selected cut point, if one is; else the first of the tool's.
    std::optional<CutMark> currentMark() const;
    const CutMarks& marks() const { return marks_; }
    std::int64_t frameCount() const { return frames_; }
    double frameSeconds() const { return frameSeconds_; }
    // Whether the drawn levels are the decoder's from end to end.
    bool decodedWhole() const;

    // Shows the whole file.
    void showAll();
    double viewStart() const { return viewStart_; }
    double viewEnd() const { return viewEnd_; }
    // Where frame boundary `frame` lies across the widget, and the frame boundary nearest x.
    int xOfFrame(std::int64_t frame) const;
    std::int64_t frameAt(int x) const;
    // What hovering shows: "01:02.35  -23.5 dB"; empty while the pointer is away.
    QString hoverText() const { return hoverText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user moved mark to frame boundary `to` (by dragging it or clicking).
    void markMoved(const tarvolin::ui::CutMark& mark, std::int64_t to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double duration() const;
    double timeAt(double x) const;
    double xOfTime(double seconds) const;
    // The loudest level of the steps from t0 to t1, and whether it is the decoder's.
    std::optional<float> levelOver(double t0, double t1, bool* decoded) const;
    void setView(double start, double end);
    void hoverAt(int x);
    void moveMark(const CutMark& mark, int x);

    // Drawing
    QRect plotArea() const;
    void drawLevels(QPainter& painter, const QRect& area) const;
    void drawMarks(QPainter& painter, const QRect& area) const;
    void drawRuler(QPainter& painter, const QRect& area) const;

    std::int64_t frames_ = 0;
    double frameSeconds_ = 0;
    double stepSeconds_ = 0.1;
    std::vector<float> rough_;
    std::vector<float> decoded_;
    QString note_;
    CutMarks marks_;
    std::optional<CutMark> selected_;
    double viewStart_ = 0;
    double viewEnd_ = 0;
    // A press: on a mark (then a drag moves it), or elsewhere (a drag pans, a click sets the
    // selected mark there).
    struct Press {
        int x = 0;
        double viewStart = 0;
        std::optional<CutMark> mark;
        bool moved = false;
    };
    std::optional<Press> press_;
    int hoverX_ = -1;
    QString hoverText_;
};

}  // namespace tarvolin::ui
