#pragma once
// The editors' grid over a record set: titles with "~" as line break, display formats, read-only
// columns and per-column editors, an optional "Selected" check-box column whose title click marks or
// clears every row, the row stored when the user moves off it, Insert for a new row and F4 to delete
// after a question, and a search box that moves to the first row beginning with the typed text.
#include "platform/dataui/BoundControls.h"
#include "platform/ui/Ui.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace db {
class Query;
}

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
    // A value worked out for a row rather than stored (such a column is read-only).
    std::function<QVariant(const db::RecordSet& set, int row)> calculated;
    // Text and Number: the stored value of the typed text, or nothing with the reason it is refused;
    // a Number column with its own reading takes any typed text.
    std::function<std::optional<QVariant>(const QString& typed, QString* why)> parse;
    // A row's background in this column (black text on it); an invalid colour leaves the view's own.
    std::function<QColor(const db::RecordSet& set, int row)> background;
};

// The marks of a "Selected" check-box column: a title click on "Selected" marks every row and shows
// "De-Selected"; on "De-Selected" it clears them and shows "Selected".
class RowMarks {
public:
    QString title() const { return title_; }
    void toggleAll(int rowCount);
    void clear();  // the title back to "Selected"
    bool isMarked(int row) const { return marked_.contains(row); }
    void setMarked(int row, bool marked);
    QList<int> rows() const;

private:
    QSet<int> marked_;
    QString title_ = QStringLiteral("Selected");
};

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordGridModel(db::RecordSet* set, const QList<GridColumn>& columns, QObject* parent = nullptr);

    db::RecordSet* recordSet() const { return set_; }
    const QList<GridColumn>& columns() const { return columns_; }
    const GridColumn* columnAt(int section) const;

    // The check-box column in front of the fields, titled "Selected" (see RowMarks).
    void setSelectionColumn(bool on);
    bool hasSelectionColumn() const { return selectionColumn_; }
    void toggleSelectAll();
    void clearSelection();
    QString selectionTitle() const { return marks_.title(); }
    QList<int> selectedRows() const { return marks_.rows(); }
    bool isRowSelected(int row) const { return marks_.isMarked(row); }
    void setRowSelected(int row, bool selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text shown for a stored value in a column.
    static QString displayText(const GridColumn& column, const QVariant& value);

private:
    friend class RecordGridDelegate;
    // Shows why an edit was refused; while a cell editor is handing over its text the box waits until
    // the editor has closed, as a modal box would otherwise run events under the editor.
    bool refuse(const QString& message);
    bool refuseWithSetError();

    db::RecordSet* set_;
    QList<GridColumn> columns_;
    bool editorCommitting_ = false;
    bool selectionColumn_ = false;
    RowMarks marks_;
    int shownRows_ = 0;
};

// A read-only list of a query's rows with the "Selected" column in front, for the screens whose list
// joins several tables.
class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryGridModel(const QList<GridColumn>& columns, QObject* parent = nullptr);

    // Takes every row of the opened query; the marks are cleared.
    void setRows(db::Query& query);
    QVariant value(int row, const QString& field) const;
    // The first row from `from` on whose field begins with the text; -1 when there is none.
    int findPrefix(const QString& field, const QString& text, bool caseSensitive, int from = 0) const;

    void toggleSelectAll();
    QString selectionTitle() const { return marks_.title(); }
    QList<int> selectedRows() const { return marks_.rows(); }
    void clearSelection();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<GridColumn> columns_;
    QStringList fields_;
    std::vector<QVariantList> rows_;
    RowMarks marks_;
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
    void setDeleteQuestion(const QString& question, ui::Icon icon = ui::Icon::Question)
    {
        deleteQuestion_ = question;
        deleteIcon_ = icon;
    }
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
    ui::Icon deleteIcon_ = ui::Icon::Question;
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
    // Over a read-only list: the view's current row moves.
    GridSearch(QueryGridModel* list, QTableView* view, QComboBox* fieldChoice, QLineEdit* text, const QList<Field>& fields,
               bool caseSensitive = true, QObject* parent = nullptr);
    // Moves to the first row whose chosen field begins with the text; false when there is none.
    bool search();

private:
    void fillChoice();

    db::RecordSet* set_ = nullptr;
    QueryGridModel* list_ = nullptr;
    QTableView* view_ = nullptr;
    QComboBox* fieldChoice_;
    QLineEdit* text_;
    QList<Field> fields_;
    bool caseSensitive_;
};

} // namespace dataui
