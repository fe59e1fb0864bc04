#include "ui/side_logo.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <cstdint>

namespace tarvolin::ui {
namespace {

// 255 twips: the strip's width in the window's layout.
constexpr int kStripWidthTwips = 255;
constexpr int kTwipsPerInch = 1440;
// The caption starts this far above the bottom edge.
constexpr int kCaptionBottomGap = 5;

// Round half to even explicitly, so the gradient does not depend on the floating-point
// environment's rounding mode.
int roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) {
        return static_cast<int>(floor) + 1;
    }
    if (fraction < 0.5) {
        return static_cast<int>(floor);
    }
    const auto lower = static_cast<std::int64_t>(floor);
    return static_cast<int>(lower % 2 == 0 ? lower : lower + 1);
}

// a * b / c rounded to the nearest integer, halves away from zero; c must be positive.
int mulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::int64_t product = a * b;
    const std::int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

// The channel value that follows the band painted at loop value y.
int nextChannel(int height, int y, int start, int end) {
    const double offset = static_cast<double>(height - y) * (end - start) / height;
    return roundHalfEven(offset + start);
}

QColor opaque(const QColor& color) {
    return QColor(color.red(), color.green(), color.blue());
}

}  // namespace

std::vector<LogoBand> logoBands(int width, int height, QColor start, QColor end) {
    std::vector<LogoBand> bands;
    if (height <= 0) {
        return bands;
    }
    const int step = std::max(height / 255, 1);
    bands.reserve(static_cast<std::size_t>(height / step + 1));
    QColor current = opaque(start);
    int bottom = height;
    for (int y = height; y >= 0; y -= step) {
        const int top = bottom - step;
        bands.push_back({QRect(0, top, width, step), current});
        bottom = top;
        current = QColor(nextChannel(height, y, start.red(), end.red()),
                         nextChannel(height, y, start.green(), end.green()),
                         nextChannel(height, y, start.blue(), end.blue()));
    }
    return bands;
}

int logoFontPixelSize(double pointSize, int dpiY) {
    return mulDivRounded(roundHalfEven(pointSize), dpiY, 72);
}

SideLogo::SideLogo(QWidget* parent)
    : QWidget(parent),
      startColor_(opaque(palette().color(QPalette::Active, QPalette::Highlight))),
      endColor_(opaque(palette().color(QPalette::Active, QPalette::HighlightedText))) {
    setObjectName(QStringLiteral("sidelogo"));
    QFont logoFont(QStringLiteral("Arial"));
    logoFont.setStyleHint(QFont::SansSerif);
    logoFont.setPointSizeF(9.75);
    logoFont.setBold(true);
    setFont(logoFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Every pixel is painted by the bands, so nothing needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SideLogo::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void SideLogo::setStartColor(const QColor& color) {
    const QColor value = opaque(color);
    if (value == startColor_) {
        return;
    }
    startColor_ = value;
    update();
    emit startColorChanged(startColor_);
}

void SideLogo::setEndColor(const QColor& color) {
    const QColor value = opaque(color);
    if (value == endColor_) {
        return;
    }
    endColor_ = value;
    update();
    emit endColorChanged(endColor_);
}

void SideLogo::setColorsFrom(const QWidget& titleLabel) {
    const QPalette& labelPalette = titleLabel.palette();
    setStartColor(labelPalette.color(titleLabel.backgroundRole()));
    setEndColor(labelPalette.color(titleLabel.foregroundRole()));
}

void SideLogo::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

QSize SideLogo::sizeHint() const {
    return {mulDivRounded(kStripWidthTwips, logicalDpiX(), kTwipsPerInch), 240};
}

QSize SideLogo::minimumSizeHint() const {
    return {sizeHint().width(), 0};
}

void SideLogo::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    for (const LogoBand& band : logoBands(width(), height(), startColor_, endColor_)) {
        painter.fillRect(band.rect, band.color);
    }
    if (height() > 0) {
        drawCaption(painter);
    }
}

void SideLogo::drawCaption(QPainter& painter) const {
    QFont captionFont = font();
    // A font given in pixels already has its device height.
    if (font().pointSizeF() > 0) {
        captionFont.setPixelSize(logoFontPixelSize(font().pointSizeF(), logicalDpiY()));
    }
    captionFont.setStyleStrategy(QFont::PreferAntialias);
    painter.save();
    painter.setFont(captionFont);
    painter.setPen(textColor_);
    // The text cell's top-left corner sits at (0, height - 5); turned a quarter anticlockwise the
    // text runs up the strip with the tops of its letters towards the left edge.
    painter.translate(0, height() - kCaptionBottomGap);
    painter.rotate(-90);
    painter.drawText(QPointF(0, QFontMetricsF(captionFont).ascent()), caption_);
    painter.restore();
}

}  // namespace tarvolin::ui
