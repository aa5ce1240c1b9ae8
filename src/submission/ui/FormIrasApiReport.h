#pragma once
// "IRAS API Report": one of the year's submitted IR8A submissions chosen by its submission date,
// its employees written to the user's report rows and previewed; also driven without being shown by
// the API console for the submission just generated.
#include "submission/ApiReport.h"
#include "submission/ApiReportLayout.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;
namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

class TFormIrasApiReport : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate.
    TFormIrasApiReport(db::Connection& connection, const shell::WorkingContext& context, QWidget* parent = nullptr);
    ~TFormIrasApiReport() override;

    void FormCreate();
    // What the dialog does when it is shown: LoadSubmissionList.
    void FormShow();
    void LoadSubmissionList();
    // False when nothing was previewed (no submission chosen, or the error shown).
    bool BtnReportClick();
    RunResult FillApiReportTable();
    bool OpenReportRows(QString* error);

    QString ReportName;
    QString ReportCompany;
    QString ReportYear;
    QString SubmissionId;
    QString SubmittedOnly;

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* wwDBLookupComboSubDate1 = nullptr;
    QPushButton* BtnReport = nullptr;
    QPushButton* BitBtn1 = nullptr;

    std::vector<ApiSubmissionChoice> Submissions;
    ApiReportLayout Report;

private:
    db::Connection& conn_;
    const shell::WorkingContext& context_;
};

extern TFormIrasApiReport* FormIrasApiReport;

// The main window's "IRAS API Report": the dialog for the company, modal, then freed.
void RunIrasApiReport(db::Connection& connection, const shell::WorkingContext& context, const QString& company);

// The console's "View Records Generated": the submission's employees of any status, previewed under
// "GENERATED EMPLOYEE(S) LIST FROM API" without showing the dialog. False with the error shown.
bool PreviewGeneratedEmployees(db::Connection& connection, const shell::WorkingContext& context, const QString& year,
                               const QString& submissionId);
