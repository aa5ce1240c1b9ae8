#pragma once
// Form IR8A's report host: the employee query of the run, the year's company and parameter rows, its
// layouts (the form ppReport1, Form E ppReport2, the Medisave report ppReport3, the remuneration report
// ppReport4 and the customised form ppReportCustomization) and its outputs: print and preview, the Excel
// export, the per-employee PDF store in E_IRAS and the archive export. Never shown; a run creates it,
// runs it and drops it.
#include "EmployeePdfRun.h"
#include "FormReportHost.h"
#include "Ir8aRecordCells.h"
#include "common/Currency.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace db {
class Query;
}

class TFormIR8A : public FormReportHost {
public:
    // FormCreate: the year's PAYPARA1 and IR8APARA rows ("Company Year not found!", "IRPARA Year not
    // found!" go to Messages and the form stays usable with those cells empty).
    TFormIR8A(db::Connection& connection, const shell::WorkingContext& context,
              const FormRunOptions& options);

    // Run fields.
    QString BatchLetter;
    int BatchRevision = 0;
    bool RoundDown = true;
    QString ReportYear;

    // The print run's heading: with the IR8E heading the form's instructions, code, penalty and
    // signature lines give way to the statement; chkStatement hides the computer-generated line.
    void ApplyHeading(bool ir8eHeading, bool removeStatement);
    // The electronic copies' heading: the nine elements hidden, the statement shown.
    void ApplyStatementLayout();

    // The IR8A employee query of the print run, read into the layout's rows.
    RunResult OpenEmployeeQuery();
    // The print run: preparation, query, the layout of the report mode to the printer when the action
    // code is "P", then the preview; then the Excel export when chkExportExcel is ticked.
    ReportStepResult ButtonPrintClick();
    // The layout the print run prints for the dialog's report mode and options.
    report::Layout& ChosenLayout();
    // The Excel export: every IR8AR row of the user with the batch's IRDX8A columns, written to the
    // dialog's file and opened with the spreadsheet program; its message in Lines.
    ReportStepResult Button1Click();
    // The PDF runs: each employee's pages into E_IRAS (type "1"), or into the archive folder.
    PdfRunResult StoreIr8aPdfs(RunFeedback& feedback, PdfRunDiagnostics* diagnostics);
    PdfRunResult ExportIr8aPdfs(const QString& folder, const QString& fileTemplate, const QString& reportName,
                                RunFeedback& feedback, PdfRunDiagnostics* diagnostics);

    report::Layout ppReport1;
    report::Layout ppReport2;
    report::Layout ppReport3;
    report::Layout ppReport4;
    report::Layout ppReportCustomization;

    // Page amounts of the page being printed.
    Currency FundPaidByEmployer, IncBorneEmployee, IncBorneEmployer, AccruedTo1992, AccruedFrom1993,
        ExemptIncome;
    QString FundRemark;

private:
    void BuildLayout();
    void BuildFormE();
    void BuildMedisave();
    void BuildRemuneration();
    void BuildCustomization();
    void NumberEmployees();
    void PrepareCustomization();
    void PrepareCustomizationPage();
    void PrepareRun(bool electronic);
    void ppDetailBand1BeforePrint();
    RunResult LoadRows(db::Query& query);
    void BuildEmployeeSql(db::Query& q, const QString& oneEmployee, bool typeFilterAlways) const;
    // One employee's records after another through one statement, prepared for the whole run.
    std::function<RunResult(const QString& empNo)> EmployeeLoader(bool typeFilterAlways);
    // The run's document over EmployeeLoader(typeFilterAlways), which the render workers copy onto
    // connections of their own.
    PdfDocument ThreadedDocument(bool typeFilterAlways);
    QString RecordTable() const;

    QVariantMap irdx_;
    ir8a::RecordCells cells_;
    std::vector<int> employeeOrdinal_; // the remuneration report's running employee count, per row
    std::map<QString, std::function<QString()>> cellTexts_; // Form IR8A's cell rules, by element
};

// Registers the IR8A form's steps (print, store, export) in a factory.
void RegisterIr8aFormSteps(ReportStepFactory& factory);
