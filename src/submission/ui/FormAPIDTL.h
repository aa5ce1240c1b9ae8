#pragma once
// "Submission Records Dialog": the employees of one submitted document, a search by name, and
// "Cancel Record", which withdraws the current employee from the whole submission after a
// confirmation.
#include <QDialog>
#include <QVariantMap>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormAPIDTL : public QDialog {
    Q_OBJECT
public:
    TFormAPIDTL(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormAPIDTL() override;

    // Opens the document's detail rows; false with the error shown.
    bool OpenDocument(qint64 recordId, const QString& submissionId);
    bool RefreshDetails();
    // The name search's look-up: the document's employees by name; a choice moves the grid.
    void wwDBLookupComboDlg1CustomDlg();
    // Clears the name search; the grid stays where it is.
    void ClearSearch();
    // Moves the grid to the detail row of the chosen employee (exact employee number).
    void wwDBLookupComboDlg1Change();
    // "Cancel Record".
    void BitBtn2Click();

    int CurrentRow() const;
    QVariantMap CurrentDetail() const;

    QString DetailSubmissionId;
    qint64 DetailRecordId = 0;
    QString SearchEmpNo;  // the employee number of the name search's choice
    std::vector<QVariantMap> Details;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* wwDBLookupComboDlg1 = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnClose = nullptr;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

extern TFormAPIDTL* FormAPIDTL;
