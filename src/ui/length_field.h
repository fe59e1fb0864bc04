#pragma once

#include <QLineEdit>

namespace tarvolin::ui {

// A milliseconds field: typing lets through only digits and Backspace; text that arrives by
// pasting or dropping keeps only its digits. Tells when it loses the focus, so the panel can
// show the same length in frames.
class LengthField : public QLineEdit {
    Q_OBJECT
public:
    explicit LengthField(const QString& text, QWidget* parent = nullptr);

signals:
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keepDigits(const QString& edited);
};

// A frames or total field, or a path the user chooses by other means: shows text that can be
// selected and copied, not typed into. It has the window's background instead of a text field's,
// so that it does not look like a place to type.
class LockedField : public QLineEdit {
public:
    explicit LockedField(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showAsReadOnly();
};

// Whether a typed character passes the milliseconds filter.
bool isAcceptedLengthKey(QChar c);

}  // namespace tarvolin::ui
