#pragma once
// The pay-history report form: the portrait layout (six month columns, a line in two rows) and the
// landscape one (twelve columns), filled from the user's P_HIST1 lines of the dialog's range, and the
// company checking export of the year's pay records. Never shown; a run creates it, runs it and drops
// it.
#include "common/RunResult.h"
#include "distribution/PayHistoryOptions.h"
#include "forms/EmployeePdfRun.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace db {
class Connection;
class Query;
}
namespace shell {
class WorkingContext;
}

class RunFeedback;

// The landscape layout's spelling of the month names, January first.
extern const std::array<const char*, 12> LandscapeMonthNames;

// The end of a "YYYYMM" period as the archive rows write it: "yyyy-mm-dd-00:00" with the month's last
// day.
QString PayHistoryPeriodEnd(const QString& period);

class TQRFormEmpYTD1 {
public:
    // FormCreate: `printerName` is the printer of the context's PrinterIndex, `paperName` the portrait
    // layout's paper (the main window's GetPaperName; empty or unknown keeps Letter).
    TQRFormEmpYTD1(db::Connection& connection, const shell::WorkingContext& context,
                   const QString& printerName, const QString& paperName);
    TQRFormEmpYTD1(const TQRFormEmpYTD1&) = delete;
    TQRFormEmpYTD1& operator=(const TQRFormEmpYTD1&) = delete;

    // The dialog's print options.
    bool NewPageForSecondHalf = false; // CheckBoxPgBrkDept
    bool SortByName = true;            // CheckBoxSort
    bool HideEmployeeHeader = false;   // CheckBox1

    bool ArchiveMode = false;
    QString ArchiveReportName;
    QString ArchiveFolder;
    QString ArchiveFileTemplate;

    // Set by each run from the dialog's periods and the context's filters.
    std::array<QString, 12> ColumnMonthNames;
    int ReportPeriodCount = 0;
    QString ReportEmployeeFilter;

    // The print run: Query1 over the user's lines, then the preview of the layout of the print format.
    // An error ends the run with its message and nothing is previewed.
    [[nodiscard]] RunResult PrintPayHistory(const PayHistoryOptions& dialog);
    // Query1 of the print run, read into the layouts' rows.
    [[nodiscard]] RunResult OpenQuery1(const PayHistoryOptions& dialog);

    // The "Generate" run: one landscape PDF per employee of the range who has a record of the user's
    // generation run and lines of the user, each employee once. E-document mode stores each in E_IRAS
    // (type "4") and ends with the count message in the result's lines; archive mode writes it into
    // ArchiveFolder under ArchiveFileTemplate's name with its P_HIST4 row. An employee without lines
    // gets neither.
    [[nodiscard]] PdfRunResult GeneratePayHistoryPdfs(const PayHistoryOptions& dialog, RunFeedback& feedback);
    // AdsQueryEmp: the user's employees of the dialog's range that have an IR8AR row of the user.
    [[nodiscard]] RunResult EmployeesWithRecords(const PayHistoryOptions& dialog, QStringList& employees);
    // Query1 of one employee: the user's lines with department and cost centre from EMPLOYEE.
    [[nodiscard]] RunResult OpenEmployeeLinesQuery(const QString& empNo);
    // The P_HIST4 row of an archived PDF, found by user, report name and employee or appended.
    [[nodiscard]] RunResult SavePayHistoryArchiveFile(db::Connection& connection, const QString& empNo, const QString& gpid,
                                                      const QString& fileName, const QString& fileDate,
                                                      const QString& toPeriod);
    // The support account is shown Query1's text when an employee has no lines.
    std::function<void(const QString& text)> TellSupport;
    int RowCount() const { return rows_.rowCount(); }
    QString Query1Sql() const { return query1Sql_; }

    // The year's pay records with the company of the career row in force at each month's end, written
    // to `fileName` (a Windows path, mapped). An error names the file; nothing is written then.
    [[nodiscard]] RunResult
    ExportCompanyCheckingReport(const QString& fileName = QStringLiteral("C:\\TEMP\\CHECKING_RPT.xlsx"));

    report::Layout ppReport1; // portrait
    report::Layout ppReport2; // landscape

private:
    // One employee's landscape PDF, none without lines.
    RunResult RenderEmployeePdf(const QString& empNo, const QString& path, QByteArray& pdf);
    void BuildPortrait();
    void BuildLandscape();
    void BuildCommon(report::Layout& layout, bool landscape);
    void ppGroupHeaderBand2BeforePrint();
    void SetRunTexts(const PayHistoryOptions& dialog);
    QStringList Query1Columns(bool serviceUnits) const;
    RunResult ReadRows(db::Query& q);
    QString Flag(bool cpf) const;
    std::pair<QString, QString> ReadFlags(const QString& code, const QString& text) const; // CPF, tax
    QString CodeDescription(const QString& category, const QString& code) const;
    QString SlotCompany(int slot) const;
    QString RowText(const char* field) const;

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    QString printerName_;
    QString paperName_;
    QString fromPeriod_;
    QString title_;
    QString selectionCaption_;
    report::MemoryDataSource rows_;
    QString query1Sql_;
    // One employee's lines after another through one prepared statement, made for the sort and user
    // it was built with.
    std::shared_ptr<db::Query> linesQuery_;
    QString linesQueryKey_;
    mutable QHash<QString, std::pair<QString, QString>> flags_; // code and description -> CPF, tax flag
};
