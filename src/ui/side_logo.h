#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

namespace tarvolin::ui {

// One horizontal stripe of the gradient. Rectangles may reach above the top edge (negative top);
// the painter clips them there.
struct LogoBand {
    QRect rect;
    QColor color;
};

// The gradient of a strip `width` x `height` pixels: bands `height` / 255 pixels high (at least
// one), painted from the bottom up. The two lowest bands carry `start`; band j >= 1 carries
// start + (j - 1) * step * (end - start) / height per channel, rounded half to even, so the top
// band stays just short of `end`. Empty for a zero height.
std::vector<LogoBand> logoBands(int width, int height, QColor start, QColor end);

// Character height in device pixels of a font of `pointSize` points on a device with `dpiY`
// pixels per inch: the point size rounded half to even, scaled with rounding (9.75 pt at 96 dpi
// gives 13).
int logoFontPixelSize(double pointSize, int dpiY);

// The strip down the left edge of the main window: a vertical gradient from the start colour at
// the bottom to (almost) the end colour at the top, with the caption written up it, reading from
// bottom to top, 5 pixels above the bottom edge. The window feeds it the tool title's background
// (start) and text (end) colours. Repainted whole on every resize.
class SideLogo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)

public:
    explicit SideLogo(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QColor startColor() const { return startColor_; }
    void setStartColor(const QColor& color);

    QColor endColor() const { return endColor_; }
    void setEndColor(const QColor& color);

    // Takes the start colour from the widget's background and the end colour from its text, as
    // the window does with its tool title label.
    void setColorsFrom(const QWidget& titleLabel);

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void startColorChanged(const QColor& color);
    void endColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawCaption(QPainter& painter) const;

    QString caption_;
    QColor startColor_;
    QColor endColor_;
    QColor textColor_{Qt::white};
};

}  // namespace tarvolin::ui
