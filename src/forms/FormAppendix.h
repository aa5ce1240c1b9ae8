#pragma once
// The Appendix 8A report host: one statement page per Appendix 8A record of the user's employees, its
// print and preview run, the per-employee PDFs stored in E_IRAS and the archive export. Never shown; a
// run creates it, runs it and drops it.
#include "EmployeePdfRun.h"
#include "FormAppendixValues.h"
#include "FormReportHost.h"
#include "platform/report/Report.h"

#include <QSet>
#include <QString>

namespace db {
class Query;
}

class TFormAppendix : public FormReportHost {
public:
    TFormAppendix(db::Connection& connection, const shell::WorkingContext& context,
                  const FormRunOptions& options);

    // Set by the dialog: the rounding always, the batch by the print run (the PDF runs take the
    // dialog's batch for their documents all the same).
    bool RoundDown = true;
    QString BatchLetter;
    int BatchRevision = 0;

    quint16 DaysInYear = 365;
    QString CurrentEmpNo;
    // The values of the record computed last.
    Appendix8aValues Values;

    // The print run: set-up, employee query, printer when the action code is "P", then the preview.
    ReportStepResult ButtonPrintClick(PdfRunDiagnostics* diagnostics = nullptr);
    // The "PDF" button: the store.
    PdfRunResult btnPrintPDFClick(RunFeedback& feedback, PdfRunDiagnostics* diagnostics = nullptr);
    // Each employee's pages into E_IRAS (type "3"); the count message ends the run.
    PdfRunResult StoreAppendix8aPdfs(RunFeedback& feedback, PdfRunDiagnostics* diagnostics = nullptr);
    // Each employee's pages into the archive folder, logged in P_HIST2.
    PdfRunResult ExportAppendix8aPdfs(const QString& folder, const QString& fileTemplate,
                                      const QString& reportName, RunFeedback& feedback,
                                      PdfRunDiagnostics* diagnostics = nullptr);

    // The print run's employee query, its rows read through the record filter.
    RunResult OpenEmployeeQuery();

    report::Layout ppReport1;

private:
    void BuildLayout();
    // The header texts and the employer's rows ("Company Name not found !", ... go to Messages); an
    // Error only when the database fails.
    RunResult ReportSetUp(bool electronic);
    // The values of the layout's current row, and of a record read by the query.
    void ComputeAppendix8aValues();
    void ComputeValues(const QVariantMap& record);
    // The document of the batch: a final run ("Z") writes original documents.
    QString DocumentLetter() const;
    void AppendDocument(db::Query& q) const;
    void AppendSelection(db::Query& q) const;
    void BuildEmployeeSql(db::Query& q) const;
    void BuildPdfSql(db::Query& q, const QString& empNo, bool store) const;
    // The employees of the range with a record the PDF statement selects.
    void BuildPdfEmployeesSql(db::Query& q, bool store) const;
    void AppendPdfRecords(db::Query& q, bool store) const;
    RunResult LoadPdfEmployees(bool store);
    RunResult LoadRows(db::Query& q, bool filtered);
    void SaveStatement(const QString& fileName, const QString& sql) const;
    PdfDocument Document(bool store, PdfRunDiagnostics* diagnostics);
    // Document, which the render workers copy onto connections of their own.
    PdfDocument ThreadedDocument(bool store, PdfRunDiagnostics* diagnostics);
    QVariant Row(const char* field) const;
    QString RowText(const char* field) const;
    QString EmployerText(const char* field) const;

    QSet<QString> pdfEmployees_;
};

// Registers the Appendix 8A steps (print, store, export) in a factory.
void RegisterAppendix8aFormSteps(ReportStepFactory& factory);
