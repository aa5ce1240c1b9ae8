#pragma once
// The editors' grid over a record set: titles with "~" as line break, display formats, read-only
// columns and per-column editors, an optional "Selected" check-box column whose title click marks or
// clears every row, the row stored when the user moves off it, Insert for a new row and F4 to delete
// after a question, and a search box that moves to the first row beginning with the typed text.
#include "platform/dataui/BoundControls.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

class QComboBox;
class QLineEdit;

namespace dataui {

struct GridColumn {
    enum class Editor { Text, Number, Date, Check, Choice };

    QString field;
    QString title;  // "~" breaks the line
    Editor editor = Editor::Text;
    QString format;          // numbers: a display format such as "#,##0.00"; dates: a Qt date format
    NumberMask mask;         // Number
    QList<DbChoice::Item> choices;  // Choice
    QString checkedCode = QStringLiteral("T");
    QString uncheckedCode = QStringLiteral("F");
    bool readOnly = false;
    int width = 0;  // pixels; 0 leaves the view's default
};

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordGridModel(db::RecordSet* set, const QList<GridColumn>& columns, QObject* parent = nullptr);

    db::RecordSet* recordSet() const { return set_; }
    const QList<GridColumn>& columns() const { return columns_; }
    const GridColumn* columnAt(int section) const;

    // The check-box column in front of the fields, titled "Selected".
    void setSelectionColumn(bool on);
    bool hasSelectionColumn() const { return selectionColumn_; }
    // A title click on "Selected" marks every row and shows "De-Selected"; on "De-Selected" it clears
    // them and shows "Selected".
    void toggleSelectAll();
    void clearSelection();  // the title back to "Selected"
    QString selectionTitle() const { return selectionTitle_; }
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const { return selected_.contains(row); }
    void setRowSelected(int row, bool selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text shown for a stored value in a column.
    static QString displayText(const GridColumn& column, const QVariant& value);

private:
    db::RecordSet* set_;
    QList<GridColumn> columns_;
    bool selectionColumn_ = false;
    QString selectionTitle_ = QStringLiteral("Selected");
    QSet<int> selected_;
    int shownRows_ = 0;
};

// Per-column editors: masked numbers, dates and choices.
class RecordGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);
    void setRecordModel(RecordGridModel* model);
    RecordGridModel* recordModel() const { return model_; }

    // The question F4 asks before deleting the current row.
    void setDeleteQuestion(const QString& question) { deleteQuestion_ = question; }
    void setAllowInsert(bool on) { allowInsert_ = on; }
    void setAllowDelete(bool on) { allowDelete_ = on; }

    // Insert: a new row at the end, in edit.
    bool insertRow();
    // F4: the question, then the current row deleted; false when declined or refused.
    bool deleteCurrentRow();
    // Moves the cursor to a row, storing the row left first; false (staying) when that store failed.
    bool moveToRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followRecordSet();

    RecordGridModel* model_ = nullptr;
    QString deleteQuestion_ = QStringLiteral("Delete record?");
    bool allowInsert_ = true;
    bool allowDelete_ = true;
    bool moving_ = false;
};

// The search of the lists: a field choice and a text box; each key moves the grid to the first row
// whose chosen field begins with the text.
class GridSearch : public QObject {
    Q_OBJECT
public:
    struct Field {
        QString caption;
        QString field;
    };
    GridSearch(db::RecordSet* set, QComboBox* fieldChoice, QLineEdit* text, const QList<Field>& fields,
               bool caseSensitive = true, QObject* parent = nullptr);
    // Moves to the first row whose chosen field begins with the text; false when there is none.
    bool search();

private:
    db::RecordSet* set_;
    QComboBox* fieldChoice_;
    QLineEdit* text_;
    QList<Field> fields_;
    bool caseSensitive_;
};

} // namespace dataui
