/*
 * Builds the toolbar's icons and the program's own icon as Qt pixmaps painted with QPainter.
 * toolbarIcon maps a 1-based image number onto a fixed table. Each row names a desktop-theme icon,
 * a QStyle standard pixmap, a paint function, or a mix of these. When the theme has the icon it is
 * used, and the painted or standard image is its fallback. Painted toolbar images go through
 * picture, which paints on a transparent 32-pixel square; the four tool pictures call tile first
 * for their coloured square and white pen. appIcon paints one 128-unit drawing at seven sizes by
 * scaling the painter.
 */
#include "ui/toolbar_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <array>

namespace tarvolin::ui {
namespace {

// The paint functions use fixed coordinates on this 32-by-32 canvas, so changing it alone would
// misplace their shapes.
constexpr int kSize = 32;  // drawn large, scaled down by the toolbar

// A transparent square with what paint draws on it, smoothed.
QPixmap picture(void (*paint)(QPainter&)) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Smoothing matters because most shapes sit on fractional coordinates such as 1.5 or 8.2.
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Ending the painter before returning means all painting on the pixmap is finished when the
    // caller gets it.
    p.end();
    return pixmap;
}

// The blue shared by the batch and help pictures, which draw no tile; the batch page outlines use
// its darker shade.
const QColor kWave(40, 90, 170);

// The four tools are told apart by colour first and shape second: a tile of its own colour
// with a white sign on it.
void tile(QPainter& p, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Starting at 1.5 with a side of 29 ends the square at 30.5, leaving a 1.5-unit transparent
    // margin on every edge of the 32 canvas.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    // Callers are left with a white round-capped pen and no brush, so they can stroke a sign at
    // once; those that fill shapes set their own brush and pen.
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// Trim: the ends cut off, brackets closing in on what is kept.
void paintTrim(QPainter& p) {
    tile(p, QColor(226, 105, 28));
    // The two brackets mirror each other about x = 16: the left spans 7 to 10 and the right 22 to
    // 25.
    p.drawPolyline(QPolygonF({{10, 8}, {7, 8}, {7, 24}, {10, 24}}));
    p.drawPolyline(QPolygonF({{22, 8}, {25, 8}, {25, 24}, {22, 24}}));
    p.setBrush(Qt::white);
    // The kept block runs from 12 to 20, centred on the same x = 16.
    p.drawRect(QRectF(12, 13, 8, 6));
}

// Split: one piece of audio cut in three.
void paintSplit(QPainter& p) {
    tile(p, QColor(37, 99, 205));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Left edges at 5, 13.2 and 21.4 with width 5.6 end the last block at 27 and leave gaps of
        // 2.6 between blocks.
        p.drawRect(QRectF(5 + i * 8.2, 11, 5.6, 10));
    }
}

// Join: two pieces and the sign that adds them.
void paintJoin(QPainter& p) {
    tile(p, QColor(34, 150, 80));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // The two blocks span 4.5 to 11.5 and 20.5 to 27.5, leaving the middle free for the plus
    // centred at (16, 16).
    p.drawRect(QRectF(4.5, 11, 7, 10));
    p.drawRect(QRectF(20.5, 11, 7, 10));
    // A pen is needed again because the lines below would draw nothing with the NoPen set above.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 12), QPointF(16, 20));
    p.drawLine(QPointF(12, 16), QPointF(20, 16));
}

// Preview: play the start.
void paintPreview(QPainter& p) {
    tile(p, QColor(140, 60, 180));
    QPainterPath triangle;
    triangle.moveTo(11, 8);
    triangle.lineTo(24, 16);
    triangle.lineTo(11, 24);
    triangle.closeSubpath();
    // fillPath uses the given brush and no pen, so the white stroke left by tile does not outline
    // the triangle.
    p.fillPath(triangle, Qt::white);
}

void paintBatch(QPainter& p) {
    // Counting down paints the page at offset 12 first and the one at offset 4 last, so the front
    // page covers the two behind it.
    for (int i = 2; i >= 0; --i) {
        const QRectF page(4 + i * 4, 4 + i * 4, 18, 20);
        p.setPen(QPen(kWave.darker(), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 2, 2);
    }
    p.setPen(QPen(kWave, 1.5));
    for (int line = 0; line < 3; ++line) {
        // Three text lines at y = 15, 19 and 23, running from x = 12 to 23.
        p.drawLine(QPointF(12, 15 + line * 4), QPointF(23, 15 + line * 4));
    }
}

void paintHelp(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWave);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // Starting from the painter's font keeps its family; only the weight and a 20-pixel size
    // inside the 26-unit circle are set.
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

// One toolbar image: an optional theme name, a standard style pixmap, and a paint function that
// takes precedence over the standard pixmap when set.
struct IconSource {
    const char* theme;
    QStyle::StandardPixmap standard;  // used when paint is nullptr
    void (*paint)(QPainter&);
};

// Row k serves image k + 1, so rows follow the toolbar's order. The painted rows carry
// SP_CustomBase only to fill the field, and the help row has both a theme name and a painting.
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

// The program's icon, as packaging/tarvolin.svg draws it, on a canvas of 128 units.
void paintAppIcon(QPainter& p) {
    // The gradient runs from y = 122 up to y = 6, so the first colour lies at the bottom of the
    // rounded square and the second at its top.
    QLinearGradient strip(0, 122, 0, 6);
    strip.setColorAt(0, QColor(0x12, 0x30, 0x6b));
    strip.setColorAt(1, QColor(0x3f, 0x7f, 0xd6));
    p.setPen(Qt::NoPen);
    p.setBrush(strip);
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 20, 20);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    // Each row is {x, top, bottom} of one vertical stroke.
    constexpr std::array<std::array<int, 3>, 8> wave = {{{22, 56, 72},
                                                         {32, 44, 84},
                                                         {42, 34, 94},
                                                         {52, 48, 80},
                                                         {76, 40, 88},
                                                         {86, 30, 98},
                                                         {96, 50, 78},
                                                         {106, 58, 70}}};
    for (const auto& [x, y1, y2] : wave) {
        p.drawLine(x, y1, x, y2);
    }
    const QColor cut(0xff, 0xc9, 0x3c);
    QPen dashed(cut, 3, Qt::CustomDashLine, Qt::RoundCap);
    // Qt measures dash patterns in pen widths, so at width 3 this gives dashes of 6 units and gaps
    // of 5 units.
    dashed.setDashPattern({2, 5.0 / 3});
    p.setPen(dashed);
    p.drawLine(64, 38, 64, 102);
    p.setPen(QPen(cut, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(56, 15), 5, 5);
    p.drawEllipse(QPointF(72, 15), 5, 5);
    p.drawLine(59, 20, 69, 36);
    p.drawLine(69, 20, 59, 36);
    p.drawPolyline(QPolygonF({{57, 114}, {64, 104}, {71, 114}}));
}

}  // namespace

// Each size gets its own pixmap, painted from the 128-unit drawing through scale(size / 128). For
// example, 16 pixels uses a factor of 0.125 and 256 uses 2.
QIcon appIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 128.0, size / 128.0);
        paintAppIcon(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Numbers outside 1 to 11, such as 0 or 12, give an empty QIcon instead of indexing past the
// table.
QIcon toolbarIcon(int image) {
    if (image < 1 || image > static_cast<int>(kIcons.size())) {
        return {};
    }
    const IconSource& source = kIcons[static_cast<std::size_t>(image - 1)];
    // The fallback is built even for themed rows because fromTheme takes it as the image to use
    // when the theme lacks the name.
    const QIcon fallback = source.paint != nullptr
                               ? QIcon(picture(source.paint))
                               : QApplication::style()->standardIcon(source.standard);
    if (source.theme == nullptr) {
        return fallback;
    }
    return QIcon::fromTheme(QString::fromLatin1(source.theme), fallback);
}

}  // namespace tarvolin::ui
