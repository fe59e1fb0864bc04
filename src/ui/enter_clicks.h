#pragma once

class QWidget;

namespace tarvolin::ui {

// Enter and Return press the push button that has the focus, as Space does. Outside a dialog Qt
// leaves both keys to the button's parent; a keyboard user expects them to act. Applies to every
// push button under root at the time of the call.
void installEnterClicks(QWidget* root);

}  // namespace tarvolin::ui
