#pragma once
// The Appendix 8B statement behind the "Report Printing" window: the statement rows of a range of the
// user's employees from APPD8B, the duplicate sub-record check with its error listing, the statement
// layout (ppReport1) and the listing (ppReport2), and the per-employee PDFs in E_IRAS or an archive.
#include "EmployeePdfRun.h"
#include "FormRunOptions.h"
#include "ReportStepFactory.h"
#include "platform/report/Report.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
class Query;
} // namespace db
namespace shell {
class WorkingContext;
}

// The window's switches as the print run reads them.
struct Appendix8bSwitches {
    QString EmpNo1;
    QString EmpNo2;
    bool CheckBox1 = false;       // "Print FORM8E Heading"
    bool CheckBoxRevised = false; // "Print Revised Copy"
    bool CheckBox2 = false;       // "Order By Name?"
    bool CheckBoxEmp8B = false;   // "Print Employee Number on Appendix 8B Form ?"
};

class Appendix8bReport {
public:
    // Reads the year's company row, parameter row and (multi-company) the selected company's row.
    Appendix8bReport(db::Connection& connection, const shell::WorkingContext& context);
    Appendix8bReport(const Appendix8bReport&) = delete;
    Appendix8bReport& operator=(const Appendix8bReport&) = delete;

    Appendix8bSwitches Switches;

    // Which report a print run ended in: Nothing also when the range holds no statement rows.
    enum class Printed { Nothing, Statement, ErrorListing };

    // BitBtn1Click: the statement rows, the duplicate check, then the listing (and the user's
    // ERRORLOG rows deleted) or the statement, each to the preview.
    RunResult BitBtn1Click(Printed* printed = nullptr);
    // The statement rows of the range (wwQuery3).
    RunResult OpenStatementRows();
    // Fills ERRORLOG with the duplicates of the statement's employees; `found` tells whether any.
    RunResult CheckDuplicateShareRecords(bool* found);
    RunResult AddShareError(const QString& message);

    // The PDF runs of the form dialog: range and sort from its options.
    PdfRunResult Button1Click(const FormRunOptions& options, RunFeedback& feedback,
                              PdfRunDiagnostics* diagnostics);
    PdfRunResult ExportAppendix8bPdfs(const FormRunOptions& options, const QString& folder,
                                      const QString& fileTemplate, const QString& reportName,
                                      RunFeedback& feedback, PdfRunDiagnostics* diagnostics);

    int RowCount() const { return rows_.rowCount(); }
    QString StatementSql() const { return statementSql_; }

    report::Layout ppReport1;
    report::Layout ppReport2;

private:
    void BuildStatementLayout();
    void BuildErrorListing();
    void PrepareStatement(bool pdf);
    RunResult OpenEmployeeRows(const QString& empNo, int sortIndex);
    // The FROM and WHERE of the statement and the PDF runs: the user's employees (all three filters)
    // with their APPD8B rows.
    void AppendEmployeeRows(db::Query& q) const;
    // The employees of the range with a row the PDF runs print.
    RunResult LoadPdfEmployees(const FormRunOptions& options);
    RunResult LoadErrorLog();
    RunResult DeleteUserErrors();
    PdfDocument Document(const FormRunOptions& options);
    // Document, which the render workers copy onto connections of their own.
    PdfDocument ThreadedDocument(const FormRunOptions& options);
    QString Row(const char* field) const;
    // The first row of a statement; a failure is kept in readError_ and stops the runs.
    QVariantMap ReadRow(const QString& sql, const QVariantMap& binds);
    bool Hatched(const QString& column) const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    report::MemoryDataSource rows_;
    QString readError_;
    report::MemoryDataSource errors_;
    QVariantMap company_;   // wwQuery4
    QVariantMap selected_;  // the selected company's PAYPARA2 row (multi-company)
    QVariantMap parameter_; // wwQuery5
    QString statementSql_;
    QString sectionType_; // TYPE of the section being printed
    QSet<QString> pdfEmployees_;
};

// Registers the Appendix 8B steps (the E_IRAS store of mode 103, the archive export of mode 1004).
void RegisterAppendix8bSteps(ReportStepFactory& factory);
