#pragma once
// "Stock Option Data": the employees with share-option rows of the year, the way in to the entry form,
// the year's deletion, the recalculation, the template download and the import.
#include "shell/WorkingContext.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TFormShare;

namespace db {
class Connection;
class Query;
}
namespace dataui {
class QueryGridModel;
}

class TFormShareList : public QDialog {
    Q_OBJECT
public:
    TFormShareList(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormShareList() override;

    QTableView* wwDBGrid1;
    dataui::QueryGridModel* list;
    QComboBox* cboSearch;
    QLineEdit* EditLookup;
    QPushButton* BitBtnNew;
    QPushButton* BitBtnEdit;
    QPushButton* BitBtnDelete;
    QPushButton* BitBtnRecalc;
    QPushButton* BitBtnDownload;
    QComboBox* cboFileType;
    QPushButton* BitBtnImport;
    QPushButton* BitBtnClose;

    void OpenList();
    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnDeleteClick();
    void BitBtnRecalcClick();
    void BitBtnDownloadClick();
    void BitBtnImportClick();

    // The entry form the list opens, shown modally; tests look at it while it is shown.
    std::function<void(TFormShare&)> beforeEntryShown;

private:
    void showEntry(const QString& empNo, const QString& empName);
    int currentRow() const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

// The "Import / Download Share option " dialog: a message list and a Close button, shown after an
// import only when it holds lines.
class TFormImportShare : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportShare(QWidget* parent = nullptr);
    QStringList Lines() const;
    void AddLine(const QString& line);

private:
    QPlainTextEdit* Memo1;
};

// The main window's "Shares Option": the list, shown modally.
void RunShareList(db::Connection& connection, const shell::WorkingContext& context);
