#pragma once

#include <QListWidget>
#include <QStringList>

#include <vector>

#include "core/mp3_file.h"

namespace tarvolin::ui {

class Desktop;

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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    int selectedLine() const;  // 1-based; 0 when nothing is selected

    Desktop& desktop_;
    std::vector<core::Mp3FileRecord> joinFiles_;
};

}  // namespace tarvolin::ui
