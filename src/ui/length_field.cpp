/*
 * Filters what can go into a milliseconds field, and draws a read-only field on the window's
 * background. LengthField drops any typed key whose text holds something other than ASCII digits
 * or Backspace, but lets the standard editing shortcuts through. After each user edit it strips
 * the non-digits that a paste or drop left, and keeps the cursor beside the same digits.
 * LockedField takes its base colour from the application palette when it is built and again on
 * each theme change.
 */
#include "ui/length_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace tarvolin::ui {
namespace {

// The editing shortcuts produce control characters, but they stand for no character of their
// own: they go through, and a paste is cleaned by keepDigits like any other paste.
bool isEditingShortcut(QKeyEvent* event) {
    // Each standard key is matched against the platform's own binding for it, so the check follows
    // whatever key Paste or Undo uses on the desktop.
    for (const auto key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                           QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
        if (event->matches(key)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isAcceptedLengthKey(QChar c) {
    // QChar(8) is the Backspace character, which a Backspace key press carries as its text.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

LengthField::LengthField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    // textEdited comes only from user edits, never from setText, so the setText inside keepDigits
    // does not call keepDigits again.
    connect(this, &QLineEdit::textEdited, this, &LengthField::keepDigits);
}

void LengthField::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys with no text, such as the arrows and Home, go straight to QLineEdit, so moving the
    // cursor is never filtered.
    if (!typed.isEmpty() && !isEditingShortcut(event)) {
        for (const QChar c : typed) {
            if (!isAcceptedLengthKey(c)) {
                // Accepting the event without calling the base swallows the key: nothing is
                // inserted and the event goes no further.
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LengthField::focusOutEvent(QFocusEvent* event) {
    // focusLost is emitted after QLineEdit's own focus-out handling, which includes its
    // editingFinished.
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void LengthField::keepDigits(const QString& edited) {
    QString digits;
    int cursor = 0;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        // isDigit alone also passes digits of other scripts; the check below 128 keeps only 0 to
        // 9.
        if (edited[i].isDigit() && edited[i].unicode() < 128) {
            digits += edited[i];
            // cursorPosition() still reads the edited text, so cursor counts the kept digits
            // before it: pasting "1a2" into an empty field leaves the cursor at 3, and the result
            // is "12" with the cursor at 2.
            if (i < cursorPosition()) {
                ++cursor;
            }
        }
    }
    // Text that is already all digits is left alone, so plain typing does not go through setText,
    // which would reset the undo history.
    if (digits != edited) {
        setText(digits);
        setCursorPosition(cursor);
    }
}

LockedField::LockedField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setReadOnly(true);
    showAsReadOnly();
}

void LockedField::showAsReadOnly() {
    QPalette colours = palette();
    // The colours come from the application's palette, so each call starts from the current theme
    // rather than from this field's already changed palette.
    const QPalette desktop = QApplication::palette(this);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, desktop.color(group, QPalette::Window));
    }
    setPalette(colours);
}

void LockedField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A new desktop theme brings new colours: follow it.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        showAsReadOnly();
    }
}

}  // namespace tarvolin::ui
