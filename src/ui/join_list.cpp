/*
 * Keeps the list's lines and the records behind them, joinFiles_, in step: every change edits
 * joinFiles_ first and then appends or rebuilds lines, so line n (1-based) shows joinFiles_[n-1].
 * Lines are reordered with Delete and Ctrl+Up/Down, or by dragging within the list, which carries
 * the list's address and row in a private MIME format. Local files dropped from outside are not
 * added here but passed on through filesDropped.
 */
#include "ui/join_list.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <utility>

#include "ui/desktop.h"
#include "ui/record_text.h"

namespace tarvolin::ui {
namespace {

// A line dragged within a join list: the list's address and the line's row.
const QString kRowFormat = QStringLiteral("application/x-tarvolin-join-row");

}  // namespace

QStringList droppedFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        // URLs that are not local files are skipped, so a drop made only of those gives an empty
        // list and is refused.
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

JoinList::JoinList(Desktop& desktop, QWidget* parent) : QListWidget(parent), desktop_(desktop) {
    setObjectName(QStringLiteral("JoinListMP3"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    // Files come in from outside; lines are dragged to another place in the list.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

bool JoinList::event(QEvent* event) {
    // The list's own keys win over the window's shortcuts while it has the focus: Ctrl+C copies
    // the selected line and Ctrl+A is not the About box.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver these keys as key presses to this list, instead
        // of firing a window shortcut bound to the same keys.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
            key->key() == Qt::Key_Delete ||
            (key->modifiers() == Qt::ControlModifier &&
             (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))) {
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void JoinList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteSelected();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Up) {
        moveSelectedUp();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Down) {
        moveSelectedDown();
    } else {
        QListWidget::keyPressEvent(event);
    }
}

QMimeData* JoinList::mimeData(const QList<QListWidgetItem*>& items) const {
    QMimeData* mime = QListWidget::mimeData(items);
    if (mime != nullptr && items.size() == 1) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        // The list's own address is stored so that draggedRow can tell its lines from a drag out
        // of another join list; a drag of several items gets no row data.
        out << reinterpret_cast<quintptr>(this) << static_cast<qint32>(row(items.constFirst()));
        mime->setData(kRowFormat, data);
    }
    return mime;
}

void JoinList::startDrag(Qt::DropActions supportedActions) {
    QListWidgetItem* item = currentItem();
    if (item == nullptr || !supportedActions.testFlag(Qt::MoveAction)) {
        return;
    }
    // The drop moves the line and its record itself; whatever the drag reports afterwards,
    // nothing is taken out here (the view's own drag would remove the line a second time).
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    drag->exec(Qt::MoveAction);
}

int JoinList::draggedRow(const QMimeData* mime) const {
    if (mime == nullptr || !mime->hasFormat(kRowFormat)) {
        return -1;
    }
    QDataStream in(mime->data(kRowFormat));
    quintptr list = 0;
    qint32 line = -1;
    in >> list >> line;
    // Gives -1 for another list's data or for a row no longer in range, so such a drag is treated
    // as a file drop or refused.
    return list == reinterpret_cast<quintptr>(this) && line >= 0 && line < count() ? line : -1;
}

int JoinList::dropRow(QPoint pos) const {
    const QModelIndex target = indexAt(pos);
    if (!target.isValid()) {
        return count();  // below the last line: to the end
    }
    const QRect rect = visualRect(target);
    // Example: a drop in the upper half of row 2 gives 2 (before it), a drop in the lower half
    // gives 3 (after it).
    return pos.y() < rect.center().y() ? target.row() : target.row() + 1;
}

void JoinList::moveLine(int from, int to) {
    // to is an insertion point counted before the line is taken out: moving row 1 to point 4 lands
    // it at row 3. Dropping a line just above or just below itself gives at equal to from, so only
    // the current row is set.
    const int at = to > from ? to - 1 : to;
    if (at != from) {
        core::Mp3FileRecord moved = std::move(joinFiles_[static_cast<std::size_t>(from)]);
        joinFiles_.erase(joinFiles_.begin() + from);
        joinFiles_.insert(joinFiles_.begin() + at, std::move(moved));
        rebuild();
    }
    setCurrentRow(at);
}

void JoinList::append(const core::Mp3FileRecord& record) {
    joinFiles_.push_back(record);
    // count() is read before addItem, so count() + 1 is the new line's 1-based number.
    addItem(joinLineText(count() + 1, record));
    setCurrentRow(count() - 1);
}

int JoinList::selectedLine() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    // Gives the 1-based line number, or 0 when nothing is selected; the delete and move commands
    // rely on that.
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
        // After a delete the selection goes back to the first line, not to a neighbour of the line
        // removed.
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
    // s is 1-based, so s - 1 is the selected record and s - 2 the one above it; the selection
    // follows the line to row s - 2.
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
    // Files and this list's own lines; text and other drops are refused at the door.
    if (draggedRow(event->mimeData()) < 0 && droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void JoinList::dragMoveEvent(QDragMoveEvent* event) {
    if (draggedRow(event->mimeData()) >= 0) {
        QListWidget::dragMoveEvent(event);  // shows where the line will go
        event->accept();
        return;
    }
    if (droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void JoinList::dropEvent(QDropEvent* event) {
    const int from = draggedRow(event->mimeData());
    if (from >= 0) {
        // The line's drop is handled here rather than by QListWidget, so its record in joinFiles_
        // moves with it.
        moveLine(from, dropRow(event->position().toPoint()));
        event->acceptProposedAction();
        return;
    }
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The paths are accepted but not added here; whoever receives filesDropped decides what to do
    // with them.
    emit filesDropped(paths);
}

}  // namespace tarvolin::ui
