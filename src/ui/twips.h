#pragma once

#include <QPaintDevice>

#include <cmath>

namespace tarvolin::ui {

// The window's design unit: 1440 twips per inch, converted at the screen's logical DPI.
inline int twipsToPixels(double twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}
inline int pixelsToTwips(int pixels, int dpi) {
    return static_cast<int>(std::lround(pixels * 1440.0 / dpi));
}
inline int twipsX(const QPaintDevice& device, double twips) {
    return twipsToPixels(twips, device.logicalDpiX());
}
inline int twipsY(const QPaintDevice& device, double twips) {
    return twipsToPixels(twips, device.logicalDpiY());
}

}  // namespace tarvolin::ui
