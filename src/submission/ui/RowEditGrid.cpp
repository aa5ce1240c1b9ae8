/*
 * Adds row-wise saving and keyboard movement to a table view whose model edits one row at a time.
 * Leaving the edited row posts it, and a refused post brings the user back to that row.
 * RowEditGrid watches the view's selection and keys, while RowEditDelegate supplies the cell
 * editors and passes values between them and the model. Both belong to the view and go with it,
 * but they hold the model by reference, so the model must stay alive as long as they are in use.
 */
#include "submission/ui/RowEditGrid.h"

#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>

GridWindowParts LayOutGridWindow(QDialog& dialog, const QString& note)
{
    GridWindowParts parts{new QTableView, new QLabel(note), new QPushButton(QStringLiteral("Close"))};
    QFont bold = parts.note->font();
    bold.setBold(true);
    parts.note->setFont(bold);
    parts.note->setWordWrap(true);
    QObject::connect(parts.close, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(parts.close);
    // Installing the layout on the dialog makes the dialog the owner of the widgets added below,
    // which have no parent until then.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(parts.grid, 1);
    layout->addWidget(parts.note);
    layout->addLayout(bottom);
    return parts;
}

RowEditGrid::RowEditGrid(QTableView& view, RowEditModel& model) : QObject(&view), view_(view), model_(model)
{
    view_.setModel(&model_);
    view_.setItemDelegate(new RowEditDelegate(*this, model_, &view_));
    view_.installEventFilter(this);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(view_.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!model_.isEditing() || current.row() == model_.editingRow())
                    return;
                // The editor may still be closing when the row changes; the save follows once it has.
                QTimer::singleShot(0, this, [this] { postShowingError(); });
            });
}

bool RowEditGrid::postShowingError()
{
    // Kept from before the post, as the place to return to if the model refuses the row.
    const int row = model_.editingRow();
    if (model_.post())
        return true;
    ui::showError(model_.lastError());
    // Without a current cell the column is -1, which max turns into the first column.
    const QModelIndex back = model_.index(row, std::max(view_.currentIndex().column(), 0));
    // This changes the current row again, but the handler above ignores a move onto the row being
    // edited, so no second post follows.
    view_.setCurrentIndex(back);
    return false;
}

void RowEditGrid::moveToNextCell()
{
    const QModelIndex at = view_.currentIndex();
    if (!at.isValid()) {
        view_.setCurrentIndex(model_.index(0, 0));
        return;
    }
    int row = at.row();
    int column = at.column() + 1;
    // With five columns and three rows, the cell after row 0, column 4 is row 1, column 0. From
    // row 2, column 4 the row stays at 2, so the move goes back to the start of the last row.
    if (column >= model_.columnCount()) {
        column = 0;
        row = std::min(row + 1, model_.rowCount() - 1);
    }
    view_.setCurrentIndex(model_.index(row, column));
}

bool RowEditGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys between edits count; Return inside an editor first saves the cell.
    if (watched == &view_ && event->type() == QEvent::KeyPress && !view_.indexWidget(view_.currentIndex())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveToNextCell();
            // Consumes the key, so the view does not act on it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

RowEditDelegate::RowEditDelegate(RowEditGrid& grid, RowEditModel& model, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), model_(model)
{
}

QWidget* RowEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridEditor kind = model_.columns().value(index.column()).Editor;
    if (kind == GridEditor::Gender) {
        auto* box = new QComboBox(parent);
        // The text is for display; the letter stored as item data is what the model reads and
        // receives.
        box->addItem(QStringLiteral("FEMALE"), QStringLiteral("F"));
        box->addItem(QStringLiteral("MALE"), QStringLiteral("M"));
        return box;
    }
    if (kind == GridEditor::NationalityLookup) {
        auto* box = new QComboBox(parent);
        // Pads the code to eight characters so the descriptions line up in a fixed-width font: a
        // two-letter code gets six spaces and then the separator. The item data keeps the code
        // unpadded for the lookup in setEditorData.
        for (const auto& [code, desc] : grid_.nationalityCodes())
            box->addItem(code.leftJustified(8) + QLatin1Char(' ') + desc, code);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void RowEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A value that is not in the list gives -1, which leaves the box without a selection.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RowEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected the model is left alone, so opening and closing the editor over an
        // unlisted value does not erase it.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
