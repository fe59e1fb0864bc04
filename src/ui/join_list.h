#pragma once

#include <QListWidget>
#include <QStringList>

#include <vector>

#include "core/mp3_file.h"

namespace tarvolin::ui {

class Desktop;

// The local files a drag carries, in its order; none for text and other drags.
QStringList droppedFiles(const QMimeData* mime);

// The join list: one line per file to join, and beside it the file records in the same order,
// from which the join takes its inputs. Lines and records change only together.
class JoinList : public QListWidget {
    Q_OBJECT
public:
    JoinList(Desktop& desktop, QWidget* parent = nullptr);

    // The records in join order (line 1 first).
    const std::vector<core::Mp3FileRecord>& joinFiles() const { return joinFiles_; }

    // Adds record as the last line and selects it.
    void append(const core::Mp3FileRecord& record);

    // The toolbar's Delete, Up and Down; each explains itself when it cannot act.
    void deleteSelected();
    void moveSelectedUp();
    void moveSelectedDown();

signals:
    // Local files dropped onto the list, in the order of the drop.
    void filesDropped(const QStringList& paths);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    int selectedLine() const;  // 1-based; 0 when nothing is selected
    // The line dragged within this list, from 0; -1 when the drag is not such a line.
    int draggedRow(const QMimeData* mime) const;
    // Where a line dropped at pos goes, from 0, counted before the dragged line is taken out.
    int dropRow(QPoint pos) const;
    // Moves line from to stand before line to (both from 0) and selects it.
    void moveLine(int from, int to);

    Desktop& desktop_;
    std::vector<core::Mp3FileRecord> joinFiles_;
};

}  // namespace tarvolin::ui
