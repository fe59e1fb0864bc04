#pragma once

#include <QIcon>

namespace tarvolin::ui {

// The toolbar's images, 1 to 11 in toolbar order: the desktop theme's icon where it has one,
// else a picture drawn here, so a button never shows empty.
QIcon toolbarIcon(int image);

// The program's own icon, drawn at the sizes a desktop asks for (the window's title bar, the
// task switcher, the dock).
QIcon appIcon();

}  // namespace tarvolin::ui
