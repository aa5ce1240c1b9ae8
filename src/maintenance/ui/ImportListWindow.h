#pragma once
// What the list screens of the imports share: one line per employee with the "Selected" column in
// front, the search row, the New/Edit/Delete buttons, the template download with its file type, the
// choice of the workbook to import and the Close button. Each screen gives its query, its columns,
// its extra buttons and what its commands do.
#include "common/RunResult.h"
#include "platform/dataui/RecordGrid.h"
#include "shell/WorkingContext.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Connection;
class Query;
}

class ImportListWindow : public QDialog {
    Q_OBJECT
public:
    QTableView* wwDBGrid1;
    dataui::QueryGridModel* list;
    QComboBox* cboSearch;
    QLineEdit* EditSearch;
    QPushButton* BitBtnNew;
    QPushButton* BitBtnEdit;
    QPushButton* BitBtnDelete;
    QPushButton* BitBtnDownload;
    QComboBox* cboFileType;
    QPushButton* BitBtnClose;

    // Reads the rows again; a database error is shown and the list stays as it was.
    void OpenList();
    virtual void BitBtnNewClick() = 0;
    virtual void BitBtnEditClick() = 0;
    virtual void BitBtnDeleteClick() = 0;
    void BitBtnDownloadClick();

protected:
    // Where the list stands after it is read again.
    enum class ListPosition {
        Kept,   // the same row number, or the last row
        First,  // the first row
    };
    struct Design {
        QString title;
        QSize size;
        QList<dataui::GridColumn> columns;
        QString templateBaseName;  // of "D&ownload Template"
        ListPosition position = ListPosition::Kept;
    };

    ImportListWindow(db::Connection& connection, const shell::WorkingContext& context, const Design& design,
                     QWidget* parent = nullptr);

    // The layout: the search row, the list and one row of buttons: New, Edit, Delete, `afterDelete`,
    // the template download and its file type, `imports`, and Close at the right. Called once by the
    // screen's constructor, which then reads the list.
    void LayOutButtons(const QList<QWidget*>& afterDelete, const QList<QWidget*>& imports);

    // The screen's list statement, opened; false leaves the error in the query.
    virtual bool OpenListQuery(db::Query& query) = 0;

    // The current row; the first when none is current; -1 for an empty list.
    int CurrentRow() const;
    QString ListText(int row, const char* field) const;
    // Moves to the first row whose field equals the text; false when none does.
    bool MoveToRow(const char* field, const QString& text);

    // When "Delete Record?" is asked: before anything is looked at, or once marked rows are found.
    enum class DeleteQuestion { First, AfterMarks };
    // The marked rows to delete, or nothing when the list is empty, the answer was No, or no row is
    // marked ("Please select at least a record to delete!" shown).
    std::optional<QList<int>> MarkedRowsToDelete(DeleteQuestion question);
    // The outcome of a deletion that stops at its first refusal: the refusal unmarks every row and
    // is shown; a deletion reads the list again and says "Records Deleted.".
    void ReportDeletion(const RunResult& deleted);

    // The workbook to import, asked in the program folder with the file type's extension first;
    // empty when cancelled.
    QString ChooseWorkbook() const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;

private:
    QString templateBaseName_;
    ListPosition position_;
};
