#pragma once
// Form IR8S's report host: the run's preparation, the employee query with its Section B/C filter, the
// layout ppReport1 (one page per employee) and its outputs: print and preview, the per-employee PDFs
// in E_IRAS and the archive export. Never shown; a run creates it, runs it once and drops it.
#include "EmployeePdfRun.h"
#include "FormReportHost.h"
#include "Ir8sFormValues.h"
#include "engine/Ir8sSourceRows.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <vector>

class RunFeedback;
namespace db {
class Query;
}

class TFormIR8SRB : public FormReportHost {
public:
    TFormIR8SRB(db::Connection& connection, const shell::WorkingContext& context,
                const FormRunOptions& options, RunFeedback& feedback);

    QString ReportYear;   // the run's income year, set by the preparation
    QString CurrentEmpNo; // the employee of the page being printed

    // The print run: preparation, employee query, printer when the action code is "P", then preview.
    ReportStepResult ButtonPrintClick();
    // The store run of mode 101.
    PdfRunResult btnPrintPDFClick(PdfRunDiagnostics* diagnostics = nullptr);
    PdfRunResult StoreIr8sPdfs(PdfRunDiagnostics* diagnostics = nullptr);
    // The archive run of mode 1005.
    PdfRunResult ExportIr8sPdfs(const QString& folder, const QString& fileTemplate, const QString& reportName,
                                PdfRunDiagnostics* diagnostics = nullptr);

    // The preparation shared by the three runs: the year's rows and the captions (its messages,
    // "Unable to locate Company Year Database!", ..., go to Messages).
    // `withFigures` false leaves the IR8S figures' rows to LoadFiguresOf.
    RunResult PrepareRun(bool electronic, bool withFigures = true);
    // The IR8S figures' rows of the listed employees alone, for a PDF run prepared without them.
    RunResult LoadFiguresOf(const QStringList& employees);
    // The same preparation from a form that made it, read from that form instead of the database: a
    // worker thread's form reads its rows while that form's thread goes on.
    void PrepareLike(const TFormIR8SRB& prepared, bool electronic);
    // The employee query over the dialog's range (or one employee), the filter applied.
    RunResult OpenEmployeeQuery(const QString& oneEmployee = {});
    // The same through `q`, built on its first use and kept prepared for the next employee of a run.
    RunResult OpenEmployeeQuery(const QString& oneEmployee, db::Query& q);

    // Leaves in `employees` those the range query gives a page.
    RunResult KeepEmployeesWithPages(QStringList& employees);
    const shell::WorkingContext& Context() const { return context_; }

    report::Layout ppReport1;

private:
    void SetCaptions(bool electronic);
    RunResult LoadEmployeeRows(db::Query& q);
    // The employee query's joins and conditions: the user's employees of the range (or `oneEmployee`)
    // (all three filters) with their pay rows of the year, under the dialog's selections.
    void AppendEmployeeYear(db::Query& q, const QString& oneEmployee) const;
    void AppendEmployeeRange(db::Query& q, const QString& oneEmployee) const;
    void BindYear(db::Query& q) const;
    void BuildLayout();
    void ppDetailBand2BeforePrint();
    // A PDF run after the preparation, its messages before the run's own lines.
    PdfRunResult PdfRun(const std::function<PdfRunResult(const PdfDocument&)>& run);
    Ir8sFilterFacts FilterFacts(const QString& empNo, Currency ow, Currency aw) const;
    // `withFigures` false leaves the IR8S figures' rows to LoadFiguresOf.
    RunResult LoadRunRows(bool withFigures);
    QString RowText(const char* field) const;
    QString CompanyValue(const char* field) const;
    QString IrdxText(const char* field) const;

    RunFeedback& feedback_;
    Currency ceiling_;

    Ir8sSourceRows source_;
    Ir8sBonusSwitches switches_;
    QHash<QString, QVariantMap> sectionB_; // the user's IR8AR rows of TYPE "C", by employee
    QHash<QString, QVariantMap> irdx_;     // the first IRDX8A row of the year, by employee
    QHash<QString, std::vector<Ir8sRefundRow>> refunds_;
    QHash<QString, QVariant> merged_; // EMPMERGE.HIRED_DATE by EMP_NO2

    // The page being printed.
    std::vector<QString> cells_;
    std::array<Ir8sSectionCRow, 3> sectionC_;
    QVariantMap pageIrdx_;
    QVariantMap pageSectionB_;
};

// Registers the IR8S form's steps (print, store, export) in a factory.
void RegisterIr8sFormSteps(ReportStepFactory& factory);
