/*
 * Installs one key filter, owned by root, on the push buttons found under root; it turns an Enter
 * or Return with no modifier into an animated click of an enabled button.
 */
#include "ui/enter_clicks.h"

#include <QKeyEvent>
#include <QPushButton>

namespace tarvolin::ui {
namespace {

class EnterClicks final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that bit is masked off; any other modifier, as
        // in Ctrl+Enter, leaves the key to the button.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->isEnabled()) {
            return false;
        }
        button->animateClick();
        return true;
    }
};

}  // namespace

void installEnterClicks(QWidget* root) {
    auto* filter = new EnterClicks(root);
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        button->installEventFilter(filter);
    }
}

}  // namespace tarvolin::ui
