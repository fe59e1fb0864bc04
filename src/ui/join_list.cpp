#include "ui/join_list.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <utility>

#include "ui/desktop.h"
#include "ui/record_text.h"

namespace tarvolin::ui {
namespace {

QStringList localFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

}  // namespace

JoinList::JoinList(Desktop& desktop, QWidget* parent) : QListWidget(parent), desktop_(desktop) {
    setObjectName(QStringLiteral("JoinListMP3"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void JoinList::append(const core::Mp3FileRecord& record) {
    joinFiles_.push_back(record);
    addItem(joinLineText(count() + 1, record));
    setCurrentRow(count() - 1);
}

int JoinList::selectedLine() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? 0 : row(selected.constFirst()) + 1;
}

void JoinList::rebuild() {
    clear();
    for (std::size_t i = 0; i < joinFiles_.size(); ++i) {
        addItem(joinLineText(static_cast<int>(i) + 1, joinFiles_[i]));
    }
}

void JoinList::deleteSelected() {
    const int s = selectedLine();
    if (s == 0) {
        desktop_.message(QStringLiteral("Please Select A File To Delete"),
                         QStringLiteral("Rodorir Udirar: Join File - Delete"),
                         MessageIcon::Information);
        return;
    }
    joinFiles_.erase(joinFiles_.begin() + (s - 1));
    rebuild();
    if (count() > 0) {
        setCurrentRow(0);
    }
}

void JoinList::moveSelectedUp() {
    const QString title = QStringLiteral("Rodorir Udirar: Join File - Move Up");
    const int s = selectedLine();
    if (s == 0) {
        desktop_.message(QStringLiteral("Please Select A File To Move Up"), title,
                         MessageIcon::Information);
        return;
    }
    if (s == 1) {
        desktop_.message(QStringLiteral("Can't Move Any Higher Up The List"), title,
                         MessageIcon::Information);
        return;
    }
    std::swap(joinFiles_[s - 2], joinFiles_[s - 1]);
    rebuild();
    setCurrentRow(s - 2);
}

void JoinList::moveSelectedDown() {
    const QString title = QStringLiteral("Rodorir Udirar: Join File - Move Down");
    const int s = selectedLine();
    if (s == 0) {
        desktop_.message(QStringLiteral("Please Select A File To Move Down"), title,
                         MessageIcon::Information);
        return;
    }
    if (s == count()) {
        desktop_.message(QStringLiteral("Can't Move Any Lower Down The List"), title,
                         MessageIcon::Information);
        return;
    }
    std::swap(joinFiles_[s - 1], joinFiles_[s]);
    rebuild();
    setCurrentRow(s);
}

void JoinList::dragEnterEvent(QDragEnterEvent* event) {
    // Only files can join; text and other drops are refused at the door.
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void JoinList::dragMoveEvent(QDragMoveEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void JoinList::dropEvent(QDropEvent* event) {
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

}  // namespace tarvolin::ui
