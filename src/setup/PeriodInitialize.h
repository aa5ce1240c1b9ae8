#pragma once
// Period Initialize: the CPF figures of a whole income year rebuilt from the payroll, every month
// and cycle of the year (and the first half of the next when the bonus of the year is paid then),
// in one transaction, with the warning rows left in MEMO for the checking report.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "setup/CountPayTrxObject.h"
#include "setup/CpfRecalcRun.h"
#include "shell/WorkingContext.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace setup {

// The four boxes of the window; all unticked unless the user ticked them after F10.
struct PeriodInitializeBoxes {
    bool recalculateWages = false;
    bool clearVoluntary = false;
    bool excludeBonusp = false;
    bool noBonusInCpfMax = false;
};

struct [[nodiscard]] PeriodInitializeResult : RunResult {
    int Employees = 0;
    int Steps = 0;           // period-cycle steps run
    QStringList Memo;        // the MEMO texts after the run, by employee code
    QStringList Notices;     // what the engine could not recompute, each line once
};

// The notice box of a run: its notices, or, above NoticeBoxLines of them, their count and the first
// NoticeBoxLines, so that the box stays within the screen with its button in reach.
constexpr int NoticeBoxLines = 10;
QString NoticeBoxText(const QStringList& notices);
// The lines of the checking report: the MEMO texts, then every notice when the box could not show
// them all.
QStringList CheckingReportLines(const PeriodInitializeResult& result);

// Whether PAYPARA1 has the year's row; nothing (with the driver's message) when it cannot be read.
std::optional<bool> PayrollYearDefined(db::Connection& conn, const QString& year, QString* error);

// "<year> Database Year not defined !..." of a year without its PAYPARA1 row.
QString YearNotDefinedText(const QString& incomeYear);

// Reads each table the run uses, in three groups, showing "Open File...,Please wait !" with a bar
// of 10; an unreadable table gives "error in opening file! " and the driver's message.
RunResult OpenPayrollTables(db::Connection& conn, RunFeedback& feedback);

// The run's steps: months 01-12 of the income year with cycles M, E, B, S, 1-5, then, when
// `nextYearMonths`, months 01-06 of the next year with M, E, B, S under the next run year.
std::vector<CpfRecalcStep> PeriodInitializeSteps(int incomeYear, bool nextYearMonths);

// Whether the next year's months belong to the run: PAYPARA1 has the next year and the year's
// first IR8APARA row of the company has BONUS_PAID_1999 "T". Nothing when a table cannot be read.
std::optional<bool> RunsNextYearMonths(db::Connection& conn, const shell::WorkingContext& context, QString* error);

// The whole run. The user's employees (access and selection filters) in EMP_NO order. MEMO is
// emptied and every row is written in one transaction (a savepoint inside the caller's), committed
// at the end; any error, or the user's stop, rolls all of it back and the result says so. The
// context is not changed.
PeriodInitializeResult RunPeriodInitialize(db::Connection& conn, const shell::WorkingContext& context,
                                           const PeriodInitializeBoxes& boxes, RunFeedback& feedback);

// The first IR8APARA row of (year, company) in YEAR;CO_REG;COMPANY_CODE order: its RECALCULATE_CPF,
// or nothing when there is no such row or no such column.
std::optional<bool> RecalculateCpfFlag(db::Connection& conn, const QString& year, const QString& coReg, QString* error);
// Marks that row's RECALCULATE_CPF true.
RunResult StoreRecalculateCpfFlag(db::Connection& conn, const QString& year, const QString& coReg);

// EMPBONUS emptied, every year and employee, in one transaction.
RunResult ClearAllBonusRecords(db::Connection& conn);

} // namespace setup
