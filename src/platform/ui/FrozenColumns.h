#pragma once
// The leading columns of a table view kept in place while the rest scroll sideways ("Fixed Col" of
// the grids): a second view over the same model and selection lies over the first columns and
// follows the main view's rows, widths and vertical scrolling.
#include <QHeaderView>
#include <QObject>
#include <QPointer>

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

    bool alive() const { return frozenGuard_ && horizontal_ && vertical_; }

    QTableView* view_;
    QTableView* frozen_;
    // The view's children go before its frozen view when the view is destroyed, and its model
    // still signals a reset then: these tell that the view is being taken down.
    QPointer<QHeaderView> horizontal_;
    QPointer<QHeaderView> vertical_;
    QPointer<QTableView> frozenGuard_;
    int count_ = 0;
};

} // namespace ui
