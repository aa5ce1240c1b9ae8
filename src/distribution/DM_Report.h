#pragma once
// The pay-history data module: one per run. Its creation checks the dialog's period range, reads the
// year's bonus switches and ISP codes and deletes the user's old lines; ProcessHistoryFile fills the
// slot periods, builds the employee and pay queries, calls the line builder once per employee
// (leaving out IR21 employees when asked), completes the portrait rows and writes the lines. A run
// is one transaction: committed when the loop ends, also after the user stopped it, and rolled back
// on an error or when the module goes without a run.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "distribution/PayHistoryBuilder.h"
#include "distribution/PayHistoryLines.h"
#include "distribution/PayHistoryOptions.h"
#include "platform/db/Query.h"
#include "shell/WorkingContext.h"

#include <QHash>
#include <QSet>
#include <array>
#include <map>
#include <memory>

namespace db {
class Transaction;
}

// A Cancelled run has committed the lines built before the stop; the report goes on with them.
struct [[nodiscard]] PayHistoryResult : RunResult {
    int Employees = 0;  // employees built
    int Lines = 0;      // P_HIST1 rows written
};

class TDM_Report {
public:
    TDM_Report(db::Connection& connection, const shell::WorkingContext& context, const PayHistoryOptions& dialog,
               RunFeedback& feedback);
    // Rolls back what an unfinished run did.
    ~TDM_Report();
    TDM_Report(const TDM_Report&) = delete;
    TDM_Report& operator=(const TDM_Report&) = delete;

    [[nodiscard]] RunResult DM_ReportCreate();
    void DM_ReportDestroy();
    [[nodiscard]] PayHistoryResult ProcessHistoryFile();
    [[nodiscard]] RunResult ProcessPayHistory(const QString& fromPeriod, const QString& toPeriod);
    void BuildSlotPeriods();
    [[nodiscard]] RunResult BuildPayHistoryQueries();
    bool IsIr21Employee(const QString& empNo) const;
    // False when the user stopped it.
    bool SplitHalfYearLines();

    // "Invalid Period Range ! " for a period that is not "YYYYMM" with a month 01 to 12 or a
    // from-period after the to-period; empty when the range is good.
    static QString CheckPeriodRange(const PayHistoryOptions& dialog);
    // "YYYYMM" with a month 01 to 12.
    static bool IsPeriodText(const QString& period);

    bool ExcludeIr21 = false;
    bool IncludeNextYearBonus = false;
    bool IncludeNextYearBonusCpf = false;
    QString IspEmployeeCode;
    QString IspEmployerCode;
    bool ComparisonMode = false;
    QString ComparisonColumn;

    QString FromEmployee;
    QString ToEmployee;
    QString FromPeriod;
    QString ToPeriod;
    std::array<QString, 12> SlotPeriods;
    int PeriodCount = 0;

    db::Query QueryEmp;
    db::Query QueryP_HTRX;
    db::Query QueryYTDEMPL;
    db::Query QueryHeadCount;
    // The bonus of the year per period (EMPBONUS) and the employee CPF on it (YTDEMPL BONUSPEE).
    db::Query QueryP_HTRXBONUS;
    db::Query AdsQueryYTD;
    // Built per employee by the line builder: the capped CPF wages per period, the ISP total.
    db::Query AdsQuerySQL;
    db::Query adsqryAWISP;
    // The extra allowance codes of the nett-pay variant, for the current pay row.
    db::Query adsqryAW;
    // The approved leave days of one code, employee and date range.
    db::Query AdsQueryLEAVE;
    // The detail rows of the current pay row, opened per pay row.
    db::Query TableDTrxAW;
    db::Query TableDTrxNPLDay;
    db::Query TableDtrxNPLHour;
    db::Query TableDtrxAbsent;
    db::Query TableDTrxOT;
    db::Query TableDtrxSF;
    db::Query TableDtrxRestDay;
    // The user's lines of this run (TableP_Hist1), written to P_HIST1 when the run ends.
    PayHistoryLines TableP_Hist1;

    // Opens the employee's pay rows (QueryP_HTRX) and CPF wage rows (QueryYTDEMPL).
    [[nodiscard]] RunResult OpenEmployeeRows(const QString& empNo);
    // False when the detail table has no row of the pay row's key in the run's periods: most pay
    // rows have no no-pay, absence, overtime, shift, rest-day or ISP rows, and need not ask.
    bool MayHaveDetailRows(const db::Query& table, const QString& empCode, const QString& period,
                           const QString& cycle) const;
    // The first QueryP_HTRX row of the employee, or -1.
    int FirstPayRow(const QString& empNo) const;
    // The first QueryHeadCount row of the employee, or -1.
    int FirstHeadCountRow(const QString& empNo) const;
    // The QueryYTDEMPL row of the pay row's key, or -1.
    int FindYtdRow(const QString& empCode, const QString& period, const QString& cycle) const;

    const shell::WorkingContext& Context() const { return context_; }
    const PayHistoryOptions& Dialog() const { return dialog_; }
    RunFeedback& Feedback() const { return feedback_; }
    TPayHistoryBuilder& Builder() { return builder_; }
    db::Connection& Connection() const { return conn_; }

private:
    bool UsesHeadCount() const;
    [[nodiscard]] RunResult ReadDetailPayRows(const QString& fromPeriod, const QString& toPeriod);
    void PrepareLineQueries();
    RunResult Fail(const QString& message);

    db::Connection& conn_;
    shell::WorkingContext context_;
    PayHistoryOptions dialog_;
    RunFeedback& feedback_;
    TPayHistoryBuilder builder_;
    std::unique_ptr<db::Transaction> run_;
    QSet<QString> ir21_;
    // The pay-row keys that have rows in each of the sparse detail tables (and ISP items).
    std::map<const db::Query*, QSet<QString>> detailPayRows_;
    QString payRowsOf_;  // the employee whose rows QueryP_HTRX holds
    QHash<QString, int> firstHeadCountRow_;
    QHash<QString, int> ytdRows_;
    bool cancelled_ = false;
    int builtEmployees_ = 0;
};

// The module of the run in progress; null outside a run.
