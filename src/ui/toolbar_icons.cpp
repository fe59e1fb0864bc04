#include "ui/toolbar_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <array>

namespace tarvolin::ui {
namespace {

constexpr int kSize = 32;  // drawn large, scaled down by the toolbar

// A short stretch of waveform bars between x0 and x1, the picture of "some audio".
void drawWave(QPainter& p, double x0, double x1, const QColor& color) {
    constexpr std::array<double, 9> heights = {0.35, 0.7, 0.5, 0.9, 0.6, 0.8, 0.4, 0.65, 0.3};
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    const double step = (x1 - x0) / (heights.size() - 1);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double h = heights[i] * 10;
        const double x = x0 + step * static_cast<double>(i);
        p.drawLine(QPointF(x, 16 - h), QPointF(x, 16 + h));
    }
}

// A transparent square with what paint draws on it, smoothed.
QPixmap picture(void (*paint)(QPainter&)) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return pixmap;
}

const QColor kWave(40, 90, 170);
const QColor kMark(200, 40, 40);
const QColor kFaint(160, 170, 185);

void paintTrim(QPainter& p) {
    drawWave(p, 3, 29, kFaint);
    drawWave(p, 10, 22, kWave);
    p.setPen(QPen(kMark, 2));
    p.drawLine(8, 3, 8, 29);
    p.drawLine(24, 3, 24, 29);
}

void paintSplit(QPainter& p) {
    drawWave(p, 3, 13, kWave);
    drawWave(p, 19, 29, kWave);
    p.setPen(QPen(kMark, 2, Qt::DashLine));
    p.drawLine(16, 2, 16, 30);
}

void paintJoin(QPainter& p) {
    drawWave(p, 2, 11, kWave);
    drawWave(p, 21, 30, QColor(30, 140, 90));
    p.setPen(QPen(kMark, 2.5));
    p.drawLine(13, 16, 19, 16);
    p.drawLine(16, 13, 16, 19);
}

void paintPreview(QPainter& p) {
    drawWave(p, 3, 29, kFaint);
    drawWave(p, 3, 13, kWave);
    QPainterPath triangle;
    triangle.moveTo(15, 8);
    triangle.lineTo(29, 16);
    triangle.lineTo(15, 24);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(30, 140, 90));
}

void paintBatch(QPainter& p) {
    for (int i = 2; i >= 0; --i) {
        const QRectF page(4 + i * 4, 4 + i * 4, 18, 20);
        p.setPen(QPen(kWave.darker(), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 2, 2);
    }
    p.setPen(QPen(kWave, 1.5));
    for (int line = 0; line < 3; ++line) {
        p.drawLine(QPointF(12, 15 + line * 4), QPointF(23, 15 + line * 4));
    }
}

void paintHelp(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWave);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

struct IconSource {
    const char* theme;
    QStyle::StandardPixmap standard;  // used when paint is nullptr
    void (*paint)(QPainter&);
};

constexpr std::array<IconSource, 11> kIcons = {{
    {"document-open", QStyle::SP_DialogOpenButton, nullptr},
    {"document-save", QStyle::SP_DialogSaveButton, nullptr},
    {"list-remove", QStyle::SP_TrashIcon, nullptr},
    {"go-up", QStyle::SP_ArrowUp, nullptr},
    {"go-down", QStyle::SP_ArrowDown, nullptr},
    {nullptr, QStyle::SP_CustomBase, paintTrim},
    {nullptr, QStyle::SP_CustomBase, paintSplit},
    {nullptr, QStyle::SP_CustomBase, paintJoin},
    {nullptr, QStyle::SP_CustomBase, paintPreview},
    {nullptr, QStyle::SP_CustomBase, paintBatch},
    {"help-contents", QStyle::SP_CustomBase, paintHelp},
}};

}  // namespace

QIcon toolbarIcon(int image) {
    if (image < 1 || image > static_cast<int>(kIcons.size())) {
        return {};
    }
    const IconSource& source = kIcons[static_cast<std::size_t>(image - 1)];
    const QIcon fallback = source.paint != nullptr
                               ? QIcon(picture(source.paint))
                               : QApplication::style()->standardIcon(source.standard);
    if (source.theme == nullptr) {
        return fallback;
    }
    return QIcon::fromTheme(QString::fromLatin1(source.theme), fallback);
}

}  // namespace tarvolin::ui
