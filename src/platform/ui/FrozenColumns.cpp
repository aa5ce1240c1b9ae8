/*
 * Lays a second table view over the main one and hides in it the columns from count_ on. Both
 * share one model and one selection model, taken in the constructor, so the main view needs its
 * model before this object is made. setCount() and the model's signals lead to updateColumns(),
 * which ends in updateGeometry(); resizing or showing the main view leads to updateGeometry()
 * alone.
 */
#include "FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ui {

FrozenColumns::FrozenColumns(QTableView* view)
    : QObject(view), view_(view), frozen_(new QTableView(view)), horizontal_(view->horizontalHeader()),
      vertical_(view->verticalHeader()), frozenGuard_(frozen_)
{
    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    frozen_->setModel(view->model());
    frozen_->setSelectionModel(view->selectionModel());
    frozen_->setSelectionBehavior(view->selectionBehavior());
    frozen_->setSelectionMode(view->selectionMode());
    frozen_->setEditTriggers(view->editTriggers());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    // Widths are set from the main view's columns and cannot be dragged here.
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(view->verticalScrollMode());
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    view->viewport()->stackUnder(frozen_);

    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (alive() && column < count_) {
            frozen_->setColumnWidth(column, size);
            updateGeometry();
        }
    });
    connect(view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) {
                if (alive())
                    frozen_->setRowHeight(row, size);
            });
    // The two scroll bars drive each other. This comes to rest because setValue() with the present
    // value emits no signal.
    connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(view->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::updateColumns);
    connect(view->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::updateColumns);
    view->installEventFilter(this);
}

void FrozenColumns::setCount(int count)
{
    count_ = qMax(0, count);
    updateColumns();
}

void FrozenColumns::updateColumns()
{
    if (!alive())
        return;
    const int columns = view_->model() ? view_->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // Columns are hidden, not left out, so a column number means the same in both views.
        frozen_->setColumnHidden(c, c >= count_);
        if (c < count_)
            frozen_->setColumnWidth(c, view_->columnWidth(c));
    }
    frozen_->setVisible(count_ > 0 && columns > 0);
    updateGeometry();
}

void FrozenColumns::updateGeometry()
{
    if (!alive())
        return;
    int width = 0;
    // The count may exceed the model's columns, so it is capped here.
    const int columns = view_->model() ? qMin(count_, view_->model()->columnCount()) : 0;
    for (int c = 0; c < columns; ++c)
        width += view_->columnWidth(c);
    frozen_->horizontalHeader()->setFixedHeight(view_->horizontalHeader()->height());
    // Starts to the right of the row header and covers column header and rows: two frozen columns
    // of 80 and 60 give a width of 140.
    frozen_->setGeometry(view_->verticalHeader()->width() + view_->frameWidth(), view_->frameWidth(), width,
                         view_->viewport()->height() + view_->horizontalHeader()->height());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; the main view still handles it.
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        updateGeometry();
    return QObject::eventFilter(watched, event);
}

} // namespace ui
