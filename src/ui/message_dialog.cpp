/*
 * Builds, without showing it, a message dialog: an optional standard icon beside wrapped text, a
 * scrolling list of lines, and OK. The caller owns the dialog through the returned unique_ptr, and
 * every widget is a child of the dialog. Sizes come from the available area of the parent's
 * screen, or of the primary screen when there is no parent.
 */
#include "ui/message_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tarvolin::ui {
namespace {

// Any icon other than Error gets the information picture. None never reaches here, because the
// caller skips the icon.
QStyle::StandardPixmap standardIcon(MessageIcon icon) {
    return icon == MessageIcon::Error ? QStyle::SP_MessageBoxCritical
                                      : QStyle::SP_MessageBoxInformation;
}

QSize screenSize(const QWidget* parent) {
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, sizing assumes 800×600.
    return screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
}

}  // namespace

std::unique_ptr<QDialog> makeListMessage(const QString& text, const QString& title,
                                         MessageIcon icon, const QStringList& lines,
                                         QWidget* parent) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("ListMessage"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog.get());
    auto* top = new QHBoxLayout;
    if (icon != MessageIcon::None) {
        auto* picture = new QLabel(dialog.get());
        const int size = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        picture->setPixmap(dialog->style()->standardIcon(standardIcon(icon)).pixmap(size, size));
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* label = new QLabel(text, dialog.get());
    label->setWordWrap(true);
    top->addWidget(label, 1);
    column->addLayout(top);

    auto* list = new QListWidget(dialog.get());
    list->setObjectName(QStringLiteral("ListMessageLines"));
    list->addItems(lines);
    // Long lines lose their middle, so both the start and the end of a path stay visible.
    list->setTextElideMode(Qt::ElideMiddle);
    column->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    column->addWidget(buttons);

    // Wide enough for the lines and tall enough for a dozen of them, as far as a part of the
    // screen allows; the dialog never grows past three quarters of it.
    const QSize screen = screenSize(parent);
    // The 2 extra pixels per row and the 24 added to the widest item leave room around the text.
    const int lineHeight = list->fontMetrics().lineSpacing() + 2;
    const int wanted = list->sizeHintForColumn(0) + 4 * list->frameWidth() + 24;
    // With 30 lines, 12 rows are asked for. At 17 px spacing that is 12 × 19 + 8 = 236 px, well
    // under a third of a 1080-high screen, and the rest scroll.
    const int shown = std::min<int>(static_cast<int>(lines.size()), 12);
    list->setMinimumSize(std::min(wanted, screen.width() / 2),
                         std::min(lineHeight * shown + 8, screen.height() / 3));
    // The list's minimum caps (half the width, a third of the height) fit inside this limit, so OK
    // stays on screen.
    dialog->setMaximumSize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    return dialog;
}

}  // namespace tarvolin::ui
