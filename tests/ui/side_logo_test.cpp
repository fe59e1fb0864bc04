/*
 * Checks the side logo in two layers: the free functions logoBands and logoFontPixelSize are
 * checked against worked numbers, and a SideLogo widget is rendered into images whose rows and
 * pixels are read back. logoBands stacks bands of one step's height from the bottom edge upward,
 * with height / step + 1 bands, so the last one always reaches to or past the top row. Each band's
 * colour moves from the start colour toward the end colour with each channel rounded half to even.
 * The widget tests paint those bands with a caption turned to read upward, and follow the colour
 * setters, their change signals and a label's palette.
 */
#include "ui/side_logo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <ostream>
#include <string>

namespace tarvolin::ui {
namespace {

// Every band and every rendered image uses this width, so a row is uniform only when a band spans
// it fully.
constexpr int kStripWidth = 17;

// The widget is resized before rendering, so the band layout always follows the height asked for
// here.
QImage render(SideLogo& logo, int height) {
    logo.resize(kStripWidth, height);
    QImage image(logo.size(), QImage::Format_RGB32);
    image.fill(Qt::red);  // any pixel the logo misses shows up red
    logo.render(&image);
    return image;
}

// Grey level of row `row`, or -1 when the row is not one uniform grey.
int rowGrey(const QImage& image, int row) {
    // A red pixel left by render's fill fails the grey check, so an unpainted row also gives -1.
    const QRgb first = image.pixel(0, row);
    for (int x = 1; x < image.width(); ++x) {
        if (image.pixel(x, row) != first) {
            return -1;
        }
    }
    if (qRed(first) != qGreen(first) || qGreen(first) != qBlue(first)) {
        return -1;
    }
    return qRed(first);
}

// step is the band height the layout is expected to choose for height, count is height / step + 1,
// and lastBand is where the topmost band ends up.
struct BandLayoutCase {
    int height;
    int step;
    int count;
    QRect lastBand;
};

// Names a failing case by its height alone, which is enough to tell the worked cases apart.
void PrintTo(const BandLayoutCase& c, std::ostream* out) {
    *out << "height " << c.height;
}

class LogoBandLayout : public testing::TestWithParam<BandLayoutCase> {};

TEST_P(LogoBandLayout, StacksBandsFromTheBottomUp) {
    const BandLayoutCase& c = GetParam();
    const auto bands = logoBands(kStripWidth, c.height, Qt::black, Qt::white);
    ASSERT_EQ(static_cast<int>(bands.size()), c.count);
    for (std::size_t j = 0; j < bands.size(); ++j) {
        // Band j's bottom edge lies j steps above the strip's bottom, e.g. height 600, step 2:
        // band 3 covers rows 592 to 593.
        const int bottom = c.height - static_cast<int>(j) * c.step;
        EXPECT_EQ(bands[j].rect, QRect(0, bottom - c.step, kStripWidth, c.step)) << "band " << j;
    }
    // The same rule already fixes the last band; restating it here makes each case's top-edge
    // overhang visible on its own line.
    EXPECT_EQ(bands.back().rect, c.lastBand);
}

INSTANTIATE_TEST_SUITE_P(WorkedHeights, LogoBandLayout,
                         testing::Values(
                             // the last band lies just above the top edge
                             BandLayoutCase{200, 1, 201, QRect(0, -1, kStripWidth, 1)},
                             // two-pixel bands, the last wholly above the top edge
                             BandLayoutCase{600, 2, 301, QRect(0, -2, kStripWidth, 2)},
                             // two-pixel bands, the last covering only the top row
                             BandLayoutCase{701, 2, 351, QRect(0, -1, kStripWidth, 2)},
                             BandLayoutCase{255, 1, 256, QRect(0, -1, kStripWidth, 1)},
                             BandLayoutCase{1, 1, 2, QRect(0, -1, kStripWidth, 1)},
                             BandLayoutCase{765, 3, 256, QRect(0, -3, kStripWidth, 3)}),
                         [](const testing::TestParamInfo<BandLayoutCase>& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

// A height of 0 gives an empty list rather than the single band that height / step + 1 would
// suggest.
TEST(LogoBands, NoHeightGivesNoBands) {
    EXPECT_TRUE(logoBands(kStripWidth, 0, Qt::black, Qt::white).empty());
}

// Band 0 and band 1 are both black: band j sits (j - 1) steps of the height along the ramp, so
// with height 255 band j is grey j - 1 and band 255 would be 254.
TEST(LogoBands, BlackToWhiteClimbsOneGreyLevelPerBand) {
    const auto bands = logoBands(kStripWidth, 255, Qt::black, Qt::white);
    ASSERT_EQ(bands.size(), 256u);
    EXPECT_EQ(bands[0].color, QColor(0, 0, 0));
    for (int j = 1; j < 256; ++j) {
        EXPECT_EQ(bands[j].color, QColor(j - 1, j - 1, j - 1)) << "band " << j;
    }
}

TEST(LogoBands, ChannelsRoundHalfToEven) {
    // With a height of 2 the third band sits at (1 * d / 2 + start): every case is a half.
    const auto rising = logoBands(kStripWidth, 2, QColor(0, 0, 0), QColor(1, 3, 5));
    ASSERT_EQ(rising.size(), 3u);
    EXPECT_EQ(rising[2].color, QColor(0, 2, 2));  // 0.5, 1.5, 2.5

    const auto falling = logoBands(kStripWidth, 2, QColor(5, 5, 5), QColor(4, 2, 0));
    EXPECT_EQ(falling[2].color, QColor(4, 4, 2));  // 4.5, 3.5, 2.5
}

TEST(LogoBands, EachChannelFollowsItsOwnDifference) {
    const QColor start(10, 200, 40);
    const QColor end(250, 0, 40);
    const int height = 600;
    const auto bands = logoBands(kStripWidth, height, start, end);
    // Bands 0 and 1 both sit at share 0, so the loop starts at band 2, where share is (j - 1) *
    // step / height with step 2.
    for (std::size_t j = 2; j < bands.size(); ++j) {
        const double share = static_cast<double>((j - 1) * 2) / height;
        EXPECT_NEAR(bands[j].color.red(), 10 + share * 240, 0.5) << "band " << j;
        EXPECT_NEAR(bands[j].color.green(), 200 - share * 200, 0.5) << "band " << j;
        EXPECT_EQ(bands[j].color.blue(), 40) << "band " << j;
    }
}

TEST(LogoFont, PointsBecomePixelsAtTheScreensResolution) {
    struct Case {
        double points;
        int dpi;
        int pixels;
    };
    // In each case the points are rounded half to even to a whole number, then pixels are points *
    // dpi / 72 rounded to nearest, e.g. 9 pt at 144 dpi gives 18.
    constexpr Case cases[] = {
        {9.75, 96, 13},   // 10 pt: 13.33 rounds down
        {9.75, 120, 17},  // 16.67 rounds up
        {8.5, 96, 11},    // 8.5 pt counts as 8 (half to even), 10.67 rounds up
        {10.5, 96, 13},   // 10.5 pt counts as 10
        {9, 144, 18},    {12, 72, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logoFontPixelSize(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
    }
}

class SideLogoTest : public testing::Test {
protected:
    // The fixture sets black to white in the constructor, before any test connects to the change
    // signals.
    SideLogoTest() {
        logo.setStartColor(Qt::black);
        logo.setEndColor(Qt::white);
    }
    SideLogo logo;
};

TEST_F(SideLogoTest, StripOf255PixelsShowsTheWorkedGreyRamp) {
    // Band j covers row 254 - j with grey j - 1, so row r shows grey 253 - r and the bottom two
    // rows are both black; band 255 lies at row -1, off the image.
    const QImage image = render(logo, 255);
    EXPECT_EQ(rowGrey(image, 254), 0);
    EXPECT_EQ(rowGrey(image, 253), 0);
    for (int r = 0; r <= 253; ++r) {
        EXPECT_EQ(rowGrey(image, r), 253 - r) << "row " << r;
    }
}

TEST_F(SideLogoTest, TallStripsPaintTwoPixelBandsUpToTheTopRow) {
    const QImage six = render(logo, 600);
    EXPECT_EQ(rowGrey(six, 599), 0);
    EXPECT_EQ(rowGrey(six, 596), 0);
    EXPECT_EQ(rowGrey(six, 595), 1);  // 2 * 255 / 600 = 0.85
    // Rows 0 and 1 are band 299, at share 298 * 2 / 600 of 255 = 253.3, rounded to 253; band 300
    // lies wholly above the image.
    EXPECT_EQ(rowGrey(six, 1), 253);
    EXPECT_EQ(rowGrey(six, 0), 253);

    const QImage seven = render(logo, 701);
    EXPECT_EQ(rowGrey(seven, 700), 0);
    EXPECT_EQ(rowGrey(seven, 2), 253);
    EXPECT_EQ(rowGrey(seven, 1), 253);
    // Band 350 starts at row -1 and keeps only row 0, at share 349 * 2 / 701 of 255 = 253.9,
    // rounded to 254.
    EXPECT_EQ(rowGrey(seven, 0), 254);  // the last band, cut to the top row
}

TEST_F(SideLogoTest, CaptionRunsUpFromFivePixelsAboveTheBottom) {
    // With both colours black the whole background is grey 0, so any non-zero pixel is caption
    // ink.
    logo.setEndColor(Qt::black);
    // Heavy letters first, light dots last: reading upward puts the ink low in the strip.
    logo.setCaption(QStringLiteral("MMMM........"));
    const int height = 255;
    const QImage image = render(logo, height);

    QRect ink;
    int brightest = 0;
    int inkLow = 0;
    int inkHigh = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey == 0) {
                continue;
            }
            ink |= QRect(x, y, 1, 1);
            brightest = std::max(brightest, grey);
            (y > height / 2 ? inkLow : inkHigh) += grey;
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    // The lowest ink row is at most height - 6, leaving at least five background rows below the
    // caption.
    EXPECT_LE(ink.bottom(), height - 5 - 1);
    EXPECT_GT(ink.height(), 3 * ink.width());  // tall and narrow: the text is turned
    EXPECT_GT(inkLow, 2 * inkHigh);            // and starts at the bottom
    EXPECT_GE(brightest, 250);                 // written in white
}

TEST_F(SideLogoTest, CaptionTakesTheTextColour) {
    // A black background mixed with red text can only give pixels whose green and blue stay 0, so
    // each pixel is checked for that.
    logo.setEndColor(Qt::black);
    logo.setCaption(QStringLiteral("Tarvolin - Version 1.0"));
    logo.setTextColor(Qt::red);
    const QImage image = render(logo, 300);
    int reddish = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            EXPECT_EQ(qGreen(pixel), 0);
            EXPECT_EQ(qBlue(pixel), 0);
            reddish += qRed(pixel) > 0 ? 1 : 0;
        }
    }
    // More than 50 pixels with some red shows the caption was drawn at all, not merely kept off
    // green and blue.
    EXPECT_GT(reddish, 50);
}

TEST_F(SideLogoTest, RewritingAColourChangesNothing) {
    int startChanges = 0;
    int endChanges = 0;
    QObject::connect(&logo, &SideLogo::startColorChanged, [&] { ++startChanges; });
    QObject::connect(&logo, &SideLogo::endColorChanged, [&] { ++endChanges; });
    logo.setStartColor(QColor(0, 0, 128));
    // Setting the same colour again must not emit; end is already white from the fixture, so
    // setting white emits nothing.
    logo.setStartColor(QColor(0, 0, 128));
    logo.setEndColor(Qt::white);
    EXPECT_EQ(startChanges, 1);
    EXPECT_EQ(endChanges, 0);
}

TEST_F(SideLogoTest, TakesItsColoursFromTheTitleLabel) {
    QLabel title(QStringLiteral(" Trim Tool"));
    QPalette palette = title.palette();
    palette.setColor(title.backgroundRole(), QColor(0, 0, 128));
    palette.setColor(title.foregroundRole(), QColor(255, 255, 0));
    title.setPalette(palette);

    // The start colour comes from the label's background role and the end colour from its
    // foreground role.
    logo.setColorsFrom(title);
    EXPECT_EQ(logo.startColor(), QColor(0, 0, 128));
    EXPECT_EQ(logo.endColor(), QColor(255, 255, 0));

    const QImage image = render(logo, 255);
    EXPECT_EQ(image.pixel(5, 254), qRgb(0, 0, 128));
    // Row 0 is band 254, at share 253 / 255: red and green 255 * 253 / 255 = 253, blue 128 * 2 /
    // 255 = 1.004, rounded to 1.
    EXPECT_EQ(image.pixel(5, 0), qRgb(253, 253, 1));  // 253 / 255 of the way
}

TEST(SideLogo, StartsAsTheWindowExpectsIt) {
    // A fresh logo is used rather than the fixture's, whose constructor has already replaced the
    // default colours.
    SideLogo logo;
    EXPECT_EQ(logo.objectName(), QStringLiteral("sidelogo"));
    EXPECT_TRUE(logo.font().bold());
    EXPECT_DOUBLE_EQ(logo.font().pointSizeF(), 9.75);
    EXPECT_EQ(logo.textColor(), QColor(Qt::white));
    EXPECT_EQ(logo.startColor(), logo.palette().color(QPalette::Highlight));
    EXPECT_EQ(logo.endColor(), logo.palette().color(QPalette::HighlightedText));
    EXPECT_TRUE(logo.caption().isEmpty());
}

}  // namespace
}  // namespace tarvolin::ui

int main(int argc, char** argv) {
    // The logo is drawn into images only; no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The variable is set only when empty, so a platform chosen in the environment still wins.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The QApplication is made before any test body, since the widgets in the tests need it to
    // exist.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
