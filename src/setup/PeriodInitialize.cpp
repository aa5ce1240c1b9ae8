/*
 * Checks that the payroll year exists, works out the months and cycles to rebuild, and has
 * RecalculateCpf run them for the user's employees inside one transaction. RunPeriodInitialize
 * keeps a fixed order: the year, the next year's share, the employee list, then MEMO emptied, the
 * recalculation, the commit, and last the texts read back from MEMO. NoticeBoxText and
 * CheckingReportLines divide the resulting notices between box and report by one shared limit. The
 * other functions probe the tables, read or set the recalculation flag of one IR8APARA row, and
 * empty EMPBONUS.
 */
#include "PeriodInitialize.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

#include <QSet>

namespace setup {

namespace {

const QString OpenError = QStringLiteral("error in opening file! ");

// RunResult::Failure gives the base type, so the error is set here on the derived result; its
// counts stay 0 and its lists empty.
PeriodInitializeResult failed(const QString& message)
{
    PeriodInitializeResult result;
    result.Status = RunStatus::Error;
    result.Message = message;
    return result;
}

// The first IR8APARA row of the year and company, the order the payroll's key gives.
QString firstParameterRow(const db::Connection& conn)
{
    // The tail of a SELECT, with :YEAR and :CO_REG left for the caller to bind. Insertion order
    // settles ties between rows of equal key, so reading the flag and storing it pick the same
    // row.
    return QStringLiteral("FROM IR8APARA WHERE YEAR = :YEAR AND CO_REG = :CO_REG ORDER BY YEAR, CO_REG, COMPANY_CODE, ")
           + db::insertionOrder(conn) + QStringLiteral(" LIMIT 1");
}

} // namespace

// Three outcomes: true or false when the table could be read, nothing when it could not. The error
// text is written without a null test, so the caller must pass a string.
std::optional<bool> PayrollYearDefined(db::Connection& conn, const QString& year, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT YEAR FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open()) {
        *error = q.lastError();
        return std::nullopt;
    }
    return !q.eof();
}

QString YearNotDefinedText(const QString& incomeYear)
{
    return incomeYear + QStringLiteral(" Database Year not defined !\r\n\r\nYou never define parameter on year: ") +
           incomeYear + QStringLiteral("\r\nClose this window and go to Parameter menu first!");
}

RunResult OpenPayrollTables(db::Connection& conn, RunFeedback& feedback)
{
    static const QStringList groups[] = {
        {QStringLiteral("P_HTRX"), QStringLiteral("P_DTRXAW"), QStringLiteral("P_DTRXOT"), QStringLiteral("P_DTRXSF"),
         QStringLiteral("P_DTRXRD")},
        {QStringLiteral("PAYPARA1"), QStringLiteral("PPARA_OT"), QStringLiteral("PPARA_SF"), QStringLiteral("PGRP_TRX"),
         QStringLiteral("CYCLE"), QStringLiteral("ALLOWNCE"), QStringLiteral("IR8APARA")},
        {QStringLiteral("YTDEMPL"), QStringLiteral("EMPVOL"), QStringLiteral("CPFTRX")},
    };
    feedback.BeginProgress(10, QStringLiteral("Open File...,Please wait !"));
    RunResult result;
    for (const QStringList& group : groups) {
        for (const QString& table : group) {
            db::Query q(conn);
            // LIMIT 0 fetches no rows but still fails when the table is missing or unreadable,
            // which is all this check needs.
            q.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
            if (!q.open()) {
                // The progress display is closed on this way out too, before the failure is
                // returned.
                feedback.EndProgress();
                return RunResult::Failure(OpenError + q.lastError());
            }
        }
        (void)feedback.StepProgress();
    }
    feedback.EndProgress();
    return result;
}

std::vector<CpfRecalcStep> PeriodInitializeSteps(int incomeYear, bool nextYearMonths)
{
    std::vector<CpfRecalcStep> steps;
    // The month is padded to two digits: year 2024 and month 3 give "202403", so periods compared
    // as text stay in calendar order.
    const auto month = [](int year, int m) { return QStringLiteral("%1%2").arg(year).arg(m, 2, 10, QLatin1Char('0')); };
    for (int m = 1; m <= 12; ++m) {
        for (const char* cycle : {"M", "E", "B", "S", "1", "2", "3", "4", "5"})
            steps.push_back({month(incomeYear, m), QString::fromLatin1(cycle), incomeYear});
    }
    // A full year gives 12 x 9 = 108 steps. The next year's half adds 6 x 4 = 24, making 132, and
    // each of those carries the next year as its own run year.
    if (nextYearMonths) {
        for (int m = 1; m <= 6; ++m) {
            for (const char* cycle : {"M", "E", "B", "S"})
                steps.push_back({month(incomeYear + 1, m), QString::fromLatin1(cycle), incomeYear + 1});
        }
    }
    return steps;
}

std::optional<bool> RunsNextYearMonths(db::Connection& conn, const shell::WorkingContext& context, QString* error)
{
    // Both early outcomes are passed on as they are: nothing when PAYPARA1 could not be read, with
    // the error already filled, and false when the next year has no row. The bonus setting is read
    // only after that.
    const std::optional<bool> next = PayrollYearDefined(conn, QString::number(context.IncomeYearNo() + 1), error);
    if (!next || !*next)
        return next;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT BONUS_PAID_1999 ") + firstParameterRow(q.connection()));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("CO_REG"), context.CoReg);
    if (!q.open()) {
        *error = q.lastError();
        return std::nullopt;
    }
    // No parameter row counts as false, the same as a value other than "T".
    return !q.eof() && q.asString(QStringLiteral("BONUS_PAID_1999")).trimmed() == QLatin1String("T");
}

PeriodInitializeResult RunPeriodInitialize(db::Connection& conn, const shell::WorkingContext& context,
                                           const PeriodInitializeBoxes& boxes, RunFeedback& feedback)
{
    QString error;
    const std::optional<bool> defined = PayrollYearDefined(conn, context.IncomeYear, &error);
    if (!defined)
        return failed(OpenError + error);
    if (!*defined)
        return failed(YearNotDefinedText(context.IncomeYear));
    const std::optional<bool> nextYear = RunsNextYearMonths(conn, context, &error);
    if (!nextYear)
        return failed(OpenError + error);

    // The employee list is complete before the transaction starts, so the recalculation works on a
    // fixed set in EMP_NO order.
    QStringList employees;
    {
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
        shell::UserEmployeeFilters filters;
        filters.hideWage = false;
        shell::AppendUserEmployees(q, context, filters);
        q.addLine(QStringLiteral("order by Employee.emp_no"));
        if (!q.open())
            return failed(q.lastError());
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            employees << q.asString(QStringLiteral("EMP_NO"));
    }

    // Each return between here and the commit leaves the transaction uncommitted, and its changes
    // are undone with it.
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return failed(conn.lastError());
    {
        db::Query q(conn);
        // Emptied inside the transaction, so a run that fails or is stopped keeps the previous
        // run's MEMO rows.
        q.setSql(QStringLiteral("DELETE FROM MEMO"));
        if (!q.exec())
            return failed(q.lastError());
    }
    CpfRecalcOptions options;
    options.incomeYear = context.IncomeYearNo();
    options.runYear = options.incomeYear;
    options.CoReg = context.CoReg;
    options.MultiCompany = context.MultiCompany;
    options.recalculateWages = boxes.recalculateWages;
    options.clearVoluntary = boxes.clearVoluntary;
    options.excludeBonusp = boxes.excludeBonusp;
    options.noBonusInCpfMax = boxes.noBonusInCpfMax;
    // The same list drives the recalculation and gives the step count of the result.
    const std::vector<CpfRecalcStep> steps = PeriodInitializeSteps(options.incomeYear, *nextYear);
    const CpfRecalcResult run = RecalculateCpf(conn, options, employees, steps, &feedback);
    // Tested before the general failure, so that a stop by the user comes back as Cancelled and
    // not as an error with a message.
    if (run.IsCancelled()) {
        PeriodInitializeResult stopped;
        stopped.Status = RunStatus::Cancelled;
        return stopped;
    }
    if (!run.IsOk())
        return failed(run.Message);
    if (!tx.commit())
        return failed(conn.lastError());

    PeriodInitializeResult result;
    result.Employees = static_cast<int>(employees.size());
    result.Steps = static_cast<int>(steps.size());
    result.Lines = run.Lines;
    // Repeated notices are dropped while the order of first appearance is kept, which the set
    // alone would not give: A, B, A becomes A, B.
    QSet<QString> seen;
    for (const QString& line : run.Notices) {
        if (!seen.contains(line)) {
            seen.insert(line);
            result.Notices << line;
        }
    }
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT MEMO FROM MEMO ORDER BY EMPCODE"));
    if (!q.open())
        return failed(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        result.Memo << q.asString(QStringLiteral("MEMO"));
    return result;
}

QString NoticeBoxText(const QStringList& notices)
{
    // Exactly NoticeBoxLines notices still fit and are shown whole; with 11 the box says "11
    // warnings; the first 10 follow". The notices are joined on after the numbers are filled in,
    // so a percent sign in one is left alone.
    if (notices.size() <= NoticeBoxLines)
        return notices.join(QLatin1Char('\n'));
    return QStringLiteral("%1 warnings; the first %2 follow, and all of them are in the checking report.\n\n")
               .arg(notices.size())
               .arg(NoticeBoxLines) +
           notices.mid(0, NoticeBoxLines).join(QLatin1Char('\n'));
}

QStringList CheckingReportLines(const PeriodInitializeResult& result)
{
    // The comparison must stay the counterpart of the one in NoticeBoxText: notices the box shows
    // whole are not repeated here, and those it cuts short are all listed.
    return result.Notices.size() > NoticeBoxLines ? result.Memo + result.Notices : result.Memo;
}

std::optional<bool> RecalculateCpfFlag(db::Connection& conn, const QString& year, const QString& coReg, QString* error)
{
    db::Query q(conn);
    // All columns are selected because naming RECALCULATE_CPF would make the query fail on a
    // database without it; hasField then tells whether it is there.
    q.setSql(QStringLiteral("SELECT * ") + firstParameterRow(q.connection()));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("CO_REG"), coReg);
    // Only this failure fills the error text. A missing row or column also returns nothing but
    // leaves the text untouched, which lets a caller tell the cases apart.
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return std::nullopt;
    }
    if (q.eof() || !q.hasField(QStringLiteral("RECALCULATE_CPF")))
        return std::nullopt;
    return q.asBool(QStringLiteral("RECALCULATE_CPF"));
}

RunResult StoreRecalculateCpfFlag(db::Connection& conn, const QString& year, const QString& coReg)
{
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return RunResult::Failure(conn.lastError());
    db::Query q(conn);
    // The subselect narrows the update to one row by its row identity; the year and company alone
    // could match several rows with different COMPANY_CODE values.
    q.setSql(QStringLiteral("UPDATE IR8APARA SET RECALCULATE_CPF = 1 WHERE %1 = (SELECT %1 ").arg(db::rowId(conn))
             + firstParameterRow(conn) + QStringLiteral(")"));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("CO_REG"), coReg);
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    if (!tx.commit())
        return RunResult::Failure(conn.lastError());
    return RunResult::Success();
}

RunResult ClearAllBonusRecords(db::Connection& conn)
{
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return RunResult::Failure(conn.lastError());
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM EMPBONUS"));
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    if (!tx.commit())
        return RunResult::Failure(conn.lastError());
    return RunResult::Success();
}

} // namespace setup
