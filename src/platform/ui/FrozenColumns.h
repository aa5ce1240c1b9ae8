#pragma once
// The leading columns of a table view kept in place while the rest scroll sideways ("Fixed Col" of
// the grids): a second view over the same model and selection lies over the first columns and
// follows the main view's rows, widths and vertical scrolling.
#include <QObject>

class QTableView;

namespace ui {

class FrozenColumns : public QObject {
public:
    explicit FrozenColumns(QTableView* view);

    // How many leading columns stay in place; 0 shows the grid as it is.
    void setCount(int count);
    int count() const { return count_; }
    // The view over the frozen columns (hidden while none are frozen).
    QTableView* overlay() const { return frozen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateColumns();
    void updateGeometry();

    QTableView* view_;
    QTableView* frozen_;
    int count_ = 0;
};

} // namespace ui
