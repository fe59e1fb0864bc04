#pragma once

#include <QStringList>

#include <memory>

#include "ui/desktop.h"

class QDialog;
class QWidget;

namespace tarvolin::ui {

// A message whose details are a list of any length (every file a batch left out, every file a
// drop refused): the text, then the lines in a list that scrolls, then OK. However long the
// list, the dialog keeps to a part of the screen, so OK is always within reach.
std::unique_ptr<QDialog> makeListMessage(const QString& text, const QString& title,
                                         MessageIcon icon, const QStringList& lines,
                                         QWidget* parent);

}  // namespace tarvolin::ui
