#pragma once
// "Search Dialog": lets the user find one row of a table by a text contained in one of its columns.
// The opener gives the base statement and the searchable columns, and reads the wanted column of
// the current row afterwards.
#include "platform/db/Query.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormSearch2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormSearch2(db::Connection& conn, QWidget* parent = nullptr);
    ~TFormSearch2() override;

    void setBaseSql(const QString& sql) { baseSql_ = sql; }
    void setSearchColumns(const QStringList& columns) { columns_ = columns; }

    // On show: the column list with its first entry chosen, a first search, focus in the text.
    void FormShow();
    // "Search" or Enter in the text box. False after a message when the database refuses the search.
    bool SearchClick();
    // A double-click on a row ends the dialog as "&OK" does.
    void GridDoubleClick(int row);

    // A column of the current row of the result (empty without a row).
    QString currentValue(const QString& column) const;
    int resultCount() const;
    bool setCurrentRow(int row);

    QComboBox* ComboSearchBy;
    QLineEdit* EditSearchText;
    QPushButton* ButtonSearch;
    QPushButton* ButtonOk;
    QTableWidget* Grid;

protected:
    void showEvent(QShowEvent* event) override;

private:
    mutable db::Query query_;
    QString baseSql_;
    QStringList columns_;
    bool shown_ = false;
};

namespace shell {

// Opens the search dialog over the base statement and the searchable columns. `flags` and `tables`
// (the tables that need the free-table password) are the callers' lists; the database layer gives
// every statement its passwords itself, so they steer nothing. Afterwards `value` holds the result column
// of the dialog's current row (empty when there is none). True when the user ended it with OK.
bool ShowSearchDialog(const QString& baseSql, const QString& resultColumn, const QStringList& columns, QString& value,
                      const QStringList& flags, const QStringList& tables);

} // namespace shell
