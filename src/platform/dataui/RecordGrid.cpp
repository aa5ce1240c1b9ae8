/*
 * Puts database rows into Qt tables in two ways: as an editable grid over a live record set, and
 * as a markable list over a copy of a query's result. In the editable grid the record set owns the
 * current row: cursor moves are passed to it after pending changes are posted, and its signals
 * bring the cursor back to the row it stands on. Typed text travels from the delegate's editor to
 * the model, which converts it by the column's kind and writes it to the set. Both models share
 * the row marks and the display formatting, and a search helper moves either one to the first row
 * that begins with the typed text.
 */
#include "platform/dataui/RecordGrid.h"

#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace dataui {

namespace {

// A stored date may arrive as a date or as text. Only the first ten characters of text are read,
// so "2024-03-05 00:00:00" gives 5 March 2024. Anything else gives an invalid date, which
// displayText shows as an empty cell.
QDate storedDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Display and typed input both take their format from here, so a column without one reads day and
// month in the order it shows them.
QString dateFormatOf(const GridColumn& column)
{
    return column.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : column.format;
}

} // namespace

// The header title is also the state: it decides what the next click does. Marking single rows
// does not change it, so while it reads "Selected" a click marks all rows even if some are marked
// already, and while it reads "De-Selected" a click clears them all even if some were unmarked by
// hand.
void RowMarks::toggleAll(int rowCount)
{
    if (title_ == QLatin1String("Selected")) {
        for (int r = 0; r < rowCount; ++r)
            marked_.insert(r);
        title_ = QStringLiteral("De-Selected");
    } else {
        clear();
    }
}

void RowMarks::clear()
{
    marked_.clear();
    title_ = QStringLiteral("Selected");
}

void RowMarks::setMarked(int row, bool marked)
{
    if (marked)
        marked_.insert(row);
    else
        marked_.remove(row);
}

// Sorted so that callers get ascending row numbers whatever the order of marking: marks set on 7,
// 2 and 5 come back as 2, 5, 7.
QList<int> RowMarks::rows() const
{
    QList<int> rows(marked_.begin(), marked_.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

RecordGridModel::RecordGridModel(db::RecordSet* set, const QList<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), set_(set), columns_(columns)
{
    connect(set_, &db::RecordSet::rowsChanged, this, [this] {
        beginResetModel();
        // Marks are plain row numbers, so after the rows change they could point at other records;
        // they are dropped inside the reset, before views read the model again.
        marks_ = RowMarks();
        endResetModel();
    });
    connect(set_, &db::RecordSet::stateChanged, this, [this] {
        // An insert shows (or drops) the row after the last; other changes of state only repaint.
        const int rows = rowCount();
        // shownRows_ is the count the views were last told. With 10 records, starting an insert
        // makes rowCount() 11, which differs and needs a reset; a dataChanged signal alone cannot
        // announce an added row.
        if (rows != shownRows_) {
            beginResetModel();
            endResetModel();
        } else if (rows > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        }
    });
    // Resets made elsewhere in the model pass here too, so shownRows_ stays right without each of
    // them updating it.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { shownRows_ = rowCount(); });
    connect(set_, &db::RecordSet::valueChanged, this, [this] {
        // During an insert the row being filled is the extra one after the last record, at index
        // recordCount(), not at recNo().
        const int row = set_->state() == db::RecordSet::State::Insert ? set_->recordCount() : set_->recNo();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

// Translates a view section to a column. With the selection column on, section 0 gives null and
// section 3 gives columns_[2]; callers must check for null.
const GridColumn* RecordGridModel::columnAt(int section) const
{
    const int i = section - (selectionColumn_ ? 1 : 0);
    return i >= 0 && i < columns_.size() ? &columns_[i] : nullptr;
}

void RecordGridModel::setSelectionColumn(bool on)
{
    // Switching the selection column changes the column count and shifts the other sections by
    // one, so views have to start afresh.
    beginResetModel();
    selectionColumn_ = on;
    endResetModel();
}

void RecordGridModel::toggleSelectAll()
{
    // Only stored records are marked; the row of an insert in progress lies beyond recordCount()
    // and is left out.
    marks_.toggleAll(set_->recordCount());
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void RecordGridModel::clearSelection()
{
    marks_.clear();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void RecordGridModel::setRowSelected(int row, bool selected)
{
    // With 10 records the rows 0 to 9 can be marked; row 10, shown during an insert, is refused
    // because it is not a record yet.
    if (row < 0 || row >= set_->recordCount())
        return;
    marks_.setMarked(row, selected);
    emit dataChanged(index(row, 0), index(row, 0));
}

// A closed set shows no rows. An insert in progress adds one row at the end, which is the row
// setData and followRecordSet treat as the insert row.
int RecordGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !set_->isOpen())
        return 0;
    return set_->recordCount() + (set_->state() == db::RecordSet::State::Insert ? 1 : 0);
}

int RecordGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size()) + (selectionColumn_ ? 1 : 0);
}

// Used by both models, so a column looks the same in a grid and in a query list. Null is shown as
// empty before any formatting. A choice code that is not in the list is shown as the code itself,
// so the stored value stays visible, and a check column has no text because its box shows the
// state.
QString RecordGridModel::displayText(const GridColumn& column, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (column.editor) {
    case GridColumn::Editor::Number:
        return column.format.isEmpty() ? numberText(value, column.mask) : report::formatValue(column.format, value);
    case GridColumn::Editor::Date: {
        const QDate date = storedDate(value);
        return date.isValid() ? date.toString(fourDigitYearFormat(dateFormatOf(column))) : QString();
    }
    case GridColumn::Editor::Choice:
        for (const DbChoice::Item& item : column.choices) {
            if (item.code == value.toString())
                return item.caption;
        }
        return value.toString();
    case GridColumn::Editor::Check:
        return {};
    case GridColumn::Editor::Text:
        break;
    }
    return column.format.isEmpty() ? value.toString() : report::formatValue(column.format, value);
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (selectionColumn_ && index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return marks_.isMarked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const GridColumn* column = columnAt(index.column());
    if (!column)
        return {};
    // A calculated column gets its value from its function and the row number; its field is not
    // read here.
    const QVariant value = column->calculated ? column->calculated(*set_, index.row()) : set_->valueAt(index.row(), column->field);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*column, value);
    case Qt::EditRole:
        // The editor gets the number by its mask, not by column.format: setData reads it back with
        // the same mask unless the column has a parse function of its own.
        if (column->editor == GridColumn::Editor::Number)
            return numberText(value, column->mask);
        if (column->editor == GridColumn::Editor::Date)
            return displayText(*column, value);
        return value.isNull() ? QString() : value.toString();
    case Qt::CheckStateRole:
        if (column->editor == GridColumn::Editor::Check)
            return value.toString() == column->checkedCode ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column->editor == GridColumn::Editor::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const QColor background = column->background ? column->background(*set_, index.row()) : QColor();
        // Text is forced to black only where the column supplies a background colour; elsewhere
        // both roles stay empty and the view's palette applies.
        if (!background.isValid())
            return {};
        return role == Qt::BackgroundRole ? QBrush(background) : QBrush(Qt::black);
    }
    default:
        return {};
    }
}

// Stores one edited cell: the set is first moved to the cell's row, then the value is converted by
// the column's kind, then written. A refusal at any of these steps returns false, and the field is
// not written.
bool RecordGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (selectionColumn_ && index.column() == 0) {
        if (role != Qt::CheckStateRole)
            return false;
        setRowSelected(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    const GridColumn* column = columnAt(index.column());
    if (!column || column->readOnly || column->calculated)
        return false;
    // setValue takes no row, so the set must stand on the edited row first. The insert row is
    // excepted, since it is not among the stored records that can be sought.
    const bool insertRow = set_->state() == db::RecordSet::State::Insert && index.row() == set_->recordCount();
    if (!insertRow && index.row() != set_->recNo() && !set_->seek(index.row()))
        return refuseWithSetError();
    // Stays null when a date cell is emptied, so clearing the text writes null to the field.
    QVariant stored;
    if (column->editor == GridColumn::Editor::Check) {
        if (role != Qt::CheckStateRole)
            return false;
        stored = value.toInt() == Qt::Checked ? column->checkedCode : column->uncheckedCode;
    } else if (role != Qt::EditRole) {
        // A column's own parse function replaces the mask check for text and number columns only;
        // it returns no value to refuse the text and gives the reason in why.
        return false;
    } else if (column->parse && (column->editor == GridColumn::Editor::Text || column->editor == GridColumn::Editor::Number)) {
        QString why;
        const std::optional<QVariant> parsed = column->parse(value.toString(), &why);
        if (!parsed)
            return refuse(why);
        stored = *parsed;
    } else if (column->editor == GridColumn::Editor::Number) {
        const std::optional<QVariant> number = numberValue(value.toString(), column->mask);
        if (!number)
            return refuse(QStringLiteral("'%1' is not a valid value.").arg(value.toString()));
        stored = *number;
    } else if (column->editor == GridColumn::Editor::Date) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            const QDate date = typedDate(text, dateFormatOf(*column));
            if (!date.isValid())
                return refuse(QStringLiteral("'%1' is not a valid date.").arg(text));
            stored = date;
        }
    } else {
        // Plain text and choices arrive here; for a choice the delegate has already passed the
        // code, not the caption.
        stored = value;
    }
    if (!set_->setValue(column->field, stored))
        return refuseWithSetError();
    emit dataChanged(index, index);
    return true;
}

// Returns false in all cases, so that callers can end with it. An empty message refuses silently.
// While an editor is committing, the message is queued until control is back in the event loop,
// because opening a message box at once would take the focus from an editor that is still handing
// over its value.
bool RecordGridModel::refuse(const QString& message)
{
    if (message.isEmpty())
        return false;
    if (editorCommitting_)
        QMetaObject::invokeMethod(this, [message] { ui::showError(message); }, Qt::QueuedConnection);
    else
        ui::showError(message);
    return false;
}

bool RecordGridModel::refuseWithSetError()
{
    return refuse(set_->lastError());
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (selectionColumn_ && section == 0)
        return marks_.title();
    const GridColumn* column = columnAt(section);
    if (!column)
        return {};
    QString title = column->title.isEmpty() ? column->field : column->title;
    // A tilde in a title marks a line break, so "Basic~Pay" is shown on two lines; a field name
    // used for want of a title is treated the same way.
    return title.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

// A cell can be changed only if the column, the set and the field all allow it and its value is
// not calculated. Check columns are made checkable rather than editable, so they toggle in place
// without opening an editor.
Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (selectionColumn_ && index.column() == 0)
        return f | Qt::ItemIsUserCheckable;
    const GridColumn* column = columnAt(index.column());
    if (!column || column->readOnly || column->calculated || set_->isReadOnly() || set_->isFieldReadOnly(column->field))
        return f;
    if (column->editor == GridColumn::Editor::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QWidget* RecordGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RecordGridModel*>(index.model());
    const GridColumn* column = model ? model->columnAt(index.column()) : nullptr;
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (column->editor == GridColumn::Editor::Choice) {
        auto* box = new QComboBox(parent);
        // The caption is shown and the code kept as item data; setEditorData and setModelData work
        // with the code.
        for (const DbChoice::Item& item : column->choices)
            box->addItem(item.caption, item.code);
        return box;
    }
    auto* edit = new QLineEdit(parent);
    if (column->editor == GridColumn::Editor::Number) {
        // The validator blocks keys that do not fit the mask. A column with its own parse function
        // goes without it, since that function may accept text the mask would not let be typed.
        if (!column->parse)
            edit->setValidator(new QRegularExpressionValidator(numberPattern(column->mask), edit));
        edit->setAlignment(Qt::AlignRight);
    }
    return edit;
}

void RecordGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Looked up by code, because the edit role of a choice column returns the stored code and
        // not the caption shown in the cell.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* records = qobject_cast<RecordGridModel*>(model);
    // The flag must cover the whole setData call and be cleared right after it: refuse() reads it
    // to decide whether its message has to wait.
    if (records)
        records->editorCommitting_ = true;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentData(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    if (records)
        records->editorCommitting_ = false;
}

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new RecordGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (model_ && model_->hasSelectionColumn() && section == 0)
            model_->toggleSelectAll();
    });
}

// Widths are placed by whether the selection column is on at this moment, so it has to be switched
// on in the model before this call: with it, the width of columns()[0] goes to section 1.
void RecordGrid::setRecordModel(RecordGridModel* model)
{
    model_ = model;
    setModel(model);
    for (int c = 0; c < model->columns().size(); ++c) {
        if (model->columns()[c].width > 0)
            setColumnWidth(c + (model->hasSelectionColumn() ? 1 : 0), model->columns()[c].width);
    }
    connect(model->recordSet(), &db::RecordSet::currentChanged, this, [this] { followRecordSet(); });
    // A reset makes the view lose its current cell, so the cursor is put back on the set's row.
    // Connected after setModel, this runs once the view has handled the reset itself.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followRecordSet(); });
    followRecordSet();
}

// Moves the cursor to the set's row; moveToRow works the other way. moving_ keeps the two apart:
// without it, setCurrentIndex would call currentChanged, which would ask the set to move again. If
// the set's row is not shown in the model, the cursor is left where it is.
void RecordGrid::followRecordSet()
{
    if (!model_ || moving_)
        return;
    db::RecordSet* set = model_->recordSet();
    const int row = set->state() == db::RecordSet::State::Insert ? set->recordCount() : set->recNo();
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keeps the user's column when there is one, otherwise starts at the first data column, past
    // the check boxes; the minimum below keeps it inside the table.
    const int column = currentIndex().isValid() ? currentIndex().column() : (model_->hasSelectionColumn() ? 1 : 0);
    moving_ = true;
    setCurrentIndex(model_->index(row, std::min(column, model_->columnCount() - 1)));
    moving_ = false;
}

// Moves the set to a row the user chose, posting unsaved changes first. If the post is refused,
// the error is shown, the cursor returns to the unsaved row and the result is false, so no edit is
// left behind unnoticed.
bool RecordGrid::moveToRow(int row)
{
    if (!model_)
        return false;
    db::RecordSet* set = model_->recordSet();
    // During an insert the set stands on the extra last row, so only that row counts as already
    // reached; going to any other has to post the new record first.
    const bool onInsertRow = set->state() == db::RecordSet::State::Insert && row == set->recordCount();
    if (onInsertRow || (row == set->recNo() && set->state() != db::RecordSet::State::Insert))
        return true;
    // The record set's own signals would pull the cursor back while the row is stored.
    moving_ = true;
    if (!set->postPending()) {
        moving_ = false;
        showError(*set);
        followRecordSet();
        return false;
    }
    const bool moved = set->seek(row);
    moving_ = false;
    // Runs after a failed seek as well, so the cursor does not stay on a row the set did not
    // reach.
    followRecordSet();
    return moved;
}

// Text in an open editor has not reached the record set yet; this writes it through the delegate
// as leaving the cell would. Committing must come before closing, which discards the editor, and
// NoHint keeps Qt from opening the next cell.
void RecordGrid::commitOpenEditor()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RecordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moving between cells of one row does not post the record; only a change of row does. Moves
    // made by followRecordSet or during a post are skipped through moving_.
    if (moving_ || !model_ || !current.isValid() || current.row() == previous.row())
        return;
    moveToRow(current.row());
}

// The set's change to the insert state makes the model show the extra row; the cursor is then
// placed on it.
bool RecordGrid::insertRow()
{
    if (!model_ || !allowInsert_)
        return false;
    db::RecordSet* set = model_->recordSet();
    if (!set->append())
        return showError(*set);
    followRecordSet();
    return true;
}

bool RecordGrid::deleteCurrentRow()
{
    if (!model_ || !allowDelete_)
        return false;
    db::RecordSet* set = model_->recordSet();
    // A new row in an otherwise empty set can still be deleted: recordCount() is 0 then, but the
    // state is Insert.
    if (set->recordCount() == 0 && set->state() != db::RecordSet::State::Insert)
        return false;
    if (ui::ask(deleteQuestion_, ui::Buttons::YesNo, ui::Answer::No, deleteIcon_) != ui::Answer::Yes)
        return false;
    if (!set->remove())
        return showError(*set);
    followRecordSet();
    return true;
}

// Insert and F4 act only without modifiers; with Ctrl, Shift or Alt they go on to Qt's own
// handling.
void RecordGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        insertRow();
        return;
    }
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        deleteCurrentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

QueryGridModel::QueryGridModel(const QList<GridColumn>& columns, QObject* parent) : QAbstractTableModel(parent), columns_(columns)
{
}

// Copies the whole result into memory, so the model does not read from the query afterwards.
// Values are kept in the order of fieldNames(), which is how value() finds them, and old marks are
// cleared because they are numbers of the former rows.
void QueryGridModel::setRows(db::Query& query)
{
    beginResetModel();
    fields_ = query.fieldNames();
    rows_.clear();
    marks_.clear();
    for (bool row = query.first(); row; row = query.next()) {
        QVariantList values;
        for (int c = 0; c < fields_.size(); ++c)
            values << query.value(c);
        rows_.push_back(std::move(values));
    }
    endResetModel();
}

// Field names match without regard to case; if two match, the first wins. An unknown field or a
// row out of range gives an invalid value, which displayText shows as empty.
QVariant QueryGridModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    for (int c = 0; c < fields_.size(); ++c) {
        if (fields_[c].compare(field, Qt::CaseInsensitive) == 0)
            return rows_[std::size_t(row)][c];
    }
    return {};
}

// Searches downwards from the given row without wrapping round; a negative start counts as 0.
// Without case sensitivity "sm" finds "Smith". An empty text matches the first row looked at, so
// search() filters it out beforehand.
int QueryGridModel::findPrefix(const QString& field, const QString& text, bool caseSensitive, int from) const
{
    for (int r = std::max(from, 0); r < int(rows_.size()); ++r) {
        if (value(r, field).toString().startsWith(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return r;
    }
    return -1;
}

void QueryGridModel::toggleSelectAll()
{
    marks_.toggleAll(int(rows_.size()));
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0));
}

void QueryGridModel::clearSelection()
{
    marks_.clear();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0));
}

int QueryGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueryGridModel::columnCount(const QModelIndex& parent) const
{
    // The check box column is a fixed part of this model, so table column 1 is columns_[0].
    return parent.isValid() ? 0 : int(columns_.size()) + 1;
}

QVariant QueryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(marks_.isMarked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const GridColumn& column = columns_[index.column() - 1];
    return RecordGridModel::displayText(column, value(index.row(), column.field));
}

bool QueryGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the marks can be changed; the fetched values are read-only.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    marks_.setMarked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index);
    return true;
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return marks_.title();
    // Section 0 is the marks, so with 4 columns the sections 1 to 4 are valid and 5 is the first
    // one out of range.
    if (section > columns_.size())
        return {};
    const GridColumn& column = columns_[section - 1];
    QString title = column.title.isEmpty() ? column.field : column.title;
    return title.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
}

GridSearch::GridSearch(db::RecordSet* set, QComboBox* fieldChoice, QLineEdit* text, const QList<Field>& fields,
                       bool caseSensitive, QObject* parent)
    : QObject(parent), set_(set), fieldChoice_(fieldChoice), text_(text), fields_(fields), caseSensitive_(caseSensitive)
{
    fillChoice();
}

// The view must be showing this list, because search() hands it an index made by the list.
GridSearch::GridSearch(QueryGridModel* list, QTableView* view, QComboBox* fieldChoice, QLineEdit* text,
                       const QList<Field>& fields, bool caseSensitive, QObject* parent)
    : QObject(parent), list_(list), view_(view), fieldChoice_(fieldChoice), text_(text), fields_(fields), caseSensitive_(caseSensitive)
{
    fillChoice();
}

void GridSearch::fillChoice()
{
    fieldChoice_->clear();
    // Added in the order of fields_, since search() uses the box's index as an index into that
    // list.
    for (const Field& f : fields_)
        fieldChoice_->addItem(f.caption);
    if (!fields_.isEmpty())
        fieldChoice_->setCurrentIndex(0);
    // textEdited fires for the user's typing but not for setText, so filling the box from code
    // starts no search.
    connect(text_, &QLineEdit::textEdited, this, [this] { search(); });
}

bool GridSearch::search()
{
    const int i = fieldChoice_->currentIndex();
    const QString text = text_->text();
    if (i < 0 || i >= fields_.size() || text.isEmpty())
        return false;
    if (list_) {
        // Each keystroke searches from the top again, so a longer text can move to a later row and
        // a shortened one back to an earlier row.
        const int row = list_->findPrefix(fields_[i].field, text, caseSensitive_);
        if (row < 0)
            return false;
        // Column 1 is the first data column, past the check boxes; a list without columns falls
        // back to column 0.
        view_->setCurrentIndex(list_->index(row, std::min(1, list_->columnCount() - 1)));
        return true;
    }
    db::LocateOptions options;
    options.partialKey = true;
    options.caseInsensitive = !caseSensitive_;
    // Only the record set is asked to move here; a RecordGrid over it follows through the
    // currentChanged signal.
    return set_->locate(fields_[i].field, {text}, options);
}

} // namespace dataui
