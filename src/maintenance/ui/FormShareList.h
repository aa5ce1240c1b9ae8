#pragma once
// "Stock Option Data": the employees with share-option rows of the year, the way in to the entry form,
// the year's deletion, the recalculation, the template download and the import.
#include "maintenance/ui/ImportListWindow.h"

#include <functional>

class QPlainTextEdit;
class TFormShare;

class TFormShareList : public ImportListWindow {
    Q_OBJECT
public:
    TFormShareList(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormShareList() override;

    QLineEdit* EditLookup;  // the search text
    QPushButton* BitBtnRecalc;
    QPushButton* BitBtnImport;

    void BitBtnNewClick() override;
    void BitBtnEditClick() override;
    void BitBtnDeleteClick() override;
    void BitBtnRecalcClick();
    void BitBtnImportClick();

    // The entry form the list opens, shown modally; tests look at it while it is shown.
    std::function<void(TFormShare&)> beforeEntryShown;

protected:
    bool OpenListQuery(db::Query& query) override;

private:
    void showEntry(const QString& empNo, const QString& empName);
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
