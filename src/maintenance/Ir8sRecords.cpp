/*
 * Builds and maintains an employee's yearly IR8S month rows and IRREFUND refund rows, and checks
 * what is typed into them. The month rows are summed from YTDEMPL, including the pay of a linked
 * record, and their additional wages are then corrected by the bonuses in EMPBONUS. The refund row
 * is filled from the figures of the CPF maximum module. Writing goes through inTransaction, while
 * the helpers beneath it open no transaction of their own and so can be combined in one. The
 * checks at the end touch no database and return their messages.
 */
#include "maintenance/Ir8sRecords.h"

#include "engine/DataModuleCPFMAX.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

#include <QMap>

namespace maintenance {

namespace {

// The names serve as YTDEMPL columns, IR8S columns and bind names alike. The order matters too:
// appendMonths adjusts CPFAWWAGE by its index, 1.
const QStringList kMonthColumns = {QStringLiteral("CPFOWWAGE"), QStringLiteral("CPFAWWAGE"), QStringLiteral("OWCPFEMPER"),
                                   QStringLiteral("OWCPFEMPEE"), QStringLiteral("AWCPFEMPER"), QStringLiteral("AWCPFEMPEE")};

// An invalid date comes back for a missing calendar row and for a failed query alike. The column
// name is put into the SQL text itself, so it must be a fixed name and no input.
QDate calendarDate(db::Connection& connection, const QString& payGroup, const QString& period, const char* column)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT %1 AS D FROM PGRP_TRX WHERE PAY_GROUP = :GROUP AND PERIOD = :PERIOD")
                 .arg(QString::fromLatin1(column)));
    q.bind(QStringLiteral("GROUP"), payGroup);
    q.bind(QStringLiteral("PERIOD"), period);
    return q.open() && !q.eof() ? q.asDate(QStringLiteral("D")) : QDate();
}

// False can also mean that the query failed, so callers test the error before they use the answer.
// The error is not cleared on success and must be empty on entry.
bool hasRow(db::Connection& connection, const QString& sql, const QVariantMap& binds, QString* error)
{
    db::Query q(connection);
    q.setSql(sql);
    q.bindAll(binds);
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    return !q.eof();
}

// Adds up the year's pay per period, then inserts twelve rows, one for each month. It does not
// look for existing rows; newRows does that before calling it.
RunResult appendMonths(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    // Without a link this is empNo itself, and the IN list then names the same employee twice,
    // which counts no row twice.
    const QString linked = LinkedEmployeeOf(connection, empNo);
    db::Query sums(connection);
    sums.setSql(QStringLiteral("SELECT PERIOD, %1 FROM YTDEMPL WHERE EMPCODE IN (:E, :L) AND PERIOD BETWEEN :Y01 AND :Y12 "
                               "ORDER BY PERIOD")
                    .arg(kMonthColumns.join(QStringLiteral(", "))));
    sums.bind(QStringLiteral("E"), empNo);
    sums.bind(QStringLiteral("L"), linked);
    sums.bind(QStringLiteral("Y01"), context.FirstPeriod());
    sums.bind(QStringLiteral("Y12"), context.LastPeriod());
    if (!sums.open())
        return RunResult::Failure(sums.lastError());
    QMap<QString, QList<Currency>> months;
    for (sums.first(); !sums.eof(); sums.next()) {
        // A period can bring several rows, such as one from each linked record, so amounts are
        // added to the period's total. A new period starts with six zeros.
        QList<Currency>& total = months[sums.asString(QStringLiteral("PERIOD"))];
        if (total.isEmpty())
            total = QList<Currency>(kMonthColumns.size());
        for (int i = 0; i < kMonthColumns.size(); ++i)
            total[i] = total[i] + Currency::fromVariant(sums.value(kMonthColumns.at(i)));
    }

    db::Query insert(connection);
    insert.setSql(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, %1) VALUES (:EMPCODE, :PERIOD, :%2)")
                      .arg(kMonthColumns.join(QStringLiteral(", ")), kMonthColumns.join(QStringLiteral(", :"))));
    for (int month = 1; month <= 12; ++month) {
        const QString period = context.IncomeYear + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        insert.clearBinds();
        insert.bind(QStringLiteral("EMPCODE"), empNo);
        insert.bind(QStringLiteral("PERIOD"), period);
        // Nulls are bound first, so a month without pay rows is still stored, with blank amounts.
        for (const QString& column : kMonthColumns)
            insert.bind(column, QVariant());
        if (months.contains(period)) {
            // Rounded to cents only after all rows of the month are added, so that the rounding
            // differences of single rows do not pile up.
            QList<Currency> total = months.value(period);
            for (Currency& amount : total)
                amount = amount.rounded(2);
            QString error;
            total[1] = AdjustIr8sBonus(connection, context, empNo, period, total[1], &error);
            if (!error.isEmpty())
                return RunResult::Failure(error);
            for (int i = 0; i < kMonthColumns.size(); ++i)
                insert.bind(kMonthColumns.at(i), total.at(i).toVariant());
        }
        if (!insert.exec())
            return RunResult::Failure(insert.lastError());
    }
    return RunResult::Success();
}

// Three rows that carry only employee and year; the same bound statement is run three times.
RunResult appendRefundRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    db::Query insert(connection);
    insert.setSql(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1) VALUES (:EMPCODE, :YEAR1)"));
    insert.bind(QStringLiteral("EMPCODE"), empNo);
    insert.bind(QStringLiteral("YEAR1"), context.IncomeYear);
    for (int i = 0; i < 3; ++i) {
        if (!insert.exec())
            return RunResult::Failure(insert.lastError());
    }
    return RunResult::Success();
}

// Adds only what is lacking: the January row stands for all twelve months, and a single refund row
// for the three. A call that finds both writes nothing.
RunResult newRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    QString error;
    const bool hasJanuary = hasRow(connection, QStringLiteral("SELECT 1 FROM IR8S WHERE EMPCODE = :E AND PERIOD = :P"),
                                   {{QStringLiteral("E"), empNo}, {QStringLiteral("P"), context.FirstPeriod()}}, &error);
    if (!error.isEmpty())
        return RunResult::Failure(error);
    if (!hasJanuary) {
        const RunResult filled = appendMonths(connection, context, empNo);
        if (!filled.IsOk())
            return filled;
    }
    const bool hasRefund = hasRow(connection, QStringLiteral("SELECT 1 FROM IRREFUND WHERE EMPCODE = :E AND YEAR1 = :Y"),
                                  {{QStringLiteral("E"), empNo}, {QStringLiteral("Y"), context.IncomeYear}}, &error);
    if (!error.isEmpty())
        return RunResult::Failure(error);
    return hasRefund ? RunResult::Success() : appendRefundRows(connection, context, empNo);
}

// Commits only if the work reports success, so the work must return its errors as a failed result.
// If the commit fails, that failure replaces the work's result.
template <typename Work>
RunResult inTransaction(db::Connection& connection, Work work)
{
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    RunResult result = work();
    if (result.IsOk() && !tx.commit())
        return RunResult::Failure(connection.lastError());
    return result;
}

RunResult deleteRows(db::Connection& connection, const QString& sql, const QVariantMap& binds)
{
    return inTransaction(connection, [&] {
        db::Query q(connection);
        q.setSql(sql);
        q.bindAll(binds);
        return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
    });
}

} // namespace

// Lists the user's employees whose employment touches the pay year. The year runs from the start
// of the pay group's first period to the end of its last, which need not be the calendar year.
QList<Ir8sEmployee> Ir8sEmployees(db::Connection& connection, const shell::WorkingContext& context, bool byName,
                                  QString* error)
{
    db::Query q(connection);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, EMPLOYEE.HIRED_DATE, "
                             "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.LAST_PAYMENT_DATE"));
    // This call has to supply the FROM clause, as the text before it ends with the column list and
    // the text after it is the ORDER BY.
    shell::AppendUserEmployees(q, context);
    q.addLine(byName ? QStringLiteral("ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO") : QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    QList<Ir8sEmployee> list;
    if (!q.open()) {
        *error = q.lastError();
        return list;
    }
    for (q.first(); !q.eof(); q.next()) {
        const QString group = q.asString(QStringLiteral("PAY_GROUP"));
        QDate start = calendarDate(connection, group, context.FirstPeriod(), "START_DATE");
        QDate end = calendarDate(connection, group, context.LastPeriod(), "END_DATE");
        // A pay group without a usable calendar date falls back to the context's own year limits,
        // each end on its own.
        if (!start.isValid())
            start = context.YearStart();
        if (!end.isValid())
            end = context.YearEnd();
        const QDate lastPaid = q.asDate(QStringLiteral("LAST_PAYMENT_DATE"));
        const QDate ceased = q.asDate(QStringLiteral("TERMINATION_DATE"));
        const QDate hired = q.asDate(QStringLiteral("HIRED_DATE"));
        // A blank date excludes nobody, and the limits themselves still count as inside. With a
        // start of 26 December, someone who ceased on 28 December stays in the list, and someone
        // who ceased on the 25th is left out.
        if ((lastPaid.isValid() && lastPaid < start) || (ceased.isValid() && ceased < start) || (hired.isValid() && hired > end))
            continue;
        list.push_back({q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME"))});
    }
    return list;
}

// Follows one link only: with A linked to B and B to C, the answer for C is B. With several links
// the lowest EMP_NO1 is taken, and no link or a failed query gives empNo back.
QString LinkedEmployeeOf(db::Connection& connection, const QString& empNo)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT EMP_NO1 FROM EMPMERGE WHERE EMP_NO2 = :E ORDER BY EMP_NO1"));
    q.bind(QStringLiteral("E"), empNo);
    if (q.open() && !q.eof() && !q.asString(QStringLiteral("EMP_NO1")).isEmpty())
        return q.asString(QStringLiteral("EMP_NO1"));
    return empNo;
}

// Takes the month's own bonuses out of its additional wages and, for December, adds those recorded
// in later years. Example: income year 2024, assessment year 2025, period 202412 and wages of
// 5,000; a bonus of 1,000 in 202412 leaves 4,000, and one of 2,000 in 202503 makes 6,000. On a
// query error the wages come back unchanged with the error set.
Currency AdjustIr8sBonus(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                         const QString& period, Currency additionalWages, QString* error)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT PERIOD, BONUS FROM EMPBONUS WHERE EMPCODE = :E AND PERIOD >= :P AND PERIOD <= :LAST "
                            "ORDER BY PERIOD, CYCLE"));
    q.bind(QStringLiteral("E"), empNo);
    q.bind(QStringLiteral("P"), period);
    q.bind(QStringLiteral("LAST"), context.AssessmentYear() + QStringLiteral("12"));
    if (!q.open()) {
        *error = q.lastError();
        return additionalWages;
    }
    const bool december = period.endsWith(QLatin1String("12"));
    for (q.first(); !q.eof(); q.next()) {
        const QString bonusPeriod = q.asString(QStringLiteral("PERIOD"));
        // Rows come in period order, so for other months the first later period ends the work.
        // December reads on to the last period of the query.
        if (!december && bonusPeriod != period)
            break;
        const Currency bonus = Currency::fromVariant(q.value(QStringLiteral("BONUS")));
        additionalWages = bonusPeriod.left(4) == context.IncomeYear ? additionalWages - bonus : additionalWages + bonus;
        additionalWages = additionalWages.rounded(2);
    }
    return additionalWages;
}

RunResult FillIr8sMonths(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    return inTransaction(connection, [&] { return appendMonths(connection, context, empNo); });
}

// Months and refund rows share one transaction, so a failure in the second step does not leave the
// first one committed alone.
RunResult NewIr8sRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    return inTransaction(connection, [&] { return newRows(connection, context, empNo); });
}

RunResult GetIr8sExcess(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                        RunFeedback& feedback)
{
    return inTransaction(connection, [&]() -> RunResult {
        // The update below needs a refund row to write to. The plain helper is called because the
        // transaction is already open here.
        const RunResult created = newRows(connection, context, empNo);
        if (!created.IsOk())
            return created;
        TDataModuleCPFMAX module(connection, context);
        const CpfMaxResult opened = module.OpenCpfQueries(feedback, empNo);
        if (!opened.IsOk()) {
            RunResult failed = RunResult::Failure(opened.Message);
            failed.Lines = opened.Lines;
            return failed;
        }
        const CpfMaxRow* row = module.Locate(empNo);
        // No figures for the employee is no error: the rows just created are still committed, and
        // the module's lines are passed on.
        if (!row || !row->figures) {
            RunResult nothing = RunResult::Success();
            nothing.Lines = opened.Lines;
            return nothing;
        }
        const CpfYearFigures& f = *row->figures;
        const Currency excess = f.PAID - f.CPFMAX;
        db::Query q(connection);
        q.addLine(QStringLiteral("UPDATE IRREFUND SET ADD_WAGES = :WAGES, ER_REFUND = :ER, EE_REFUND = :EE"));
        const QString period = module.FindAwPeriod(empNo);
        // Period 202402 gives 1 February 2024, and a month later less a day gives 29 February. If
        // the period does not form a date, the three date columns are left out of the update and
        // keep their values.
        const QDate first = QDate::fromString(period + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        if (first.isValid()) {
            q.addLine(QStringLiteral(", ADD_FROM_DATE = :FROM, ADD_TO_DATE = :TO, ADD_PAY_DATE = :TO"));
            q.bind(QStringLiteral("FROM"), first);
            q.bind(QStringLiteral("TO"), first.addMonths(1).addDays(-1));
        }
        // Only the refund row with the lowest RECNO is written; the others of the year stay as
        // they are.
        q.addLine(QStringLiteral("WHERE RECNO = (SELECT MIN(RECNO) FROM IRREFUND WHERE EMPCODE = :E AND YEAR1 = :Y)"));
        // Wages within the maximum are stored as zero: 30,000 paid against 27,000 gives 3,000,
        // while 20,000 gives 0. The two variances are stored with their sign.
        q.bind(QStringLiteral("WAGES"), (excess > Currency() ? excess : Currency()).toVariant());
        q.bind(QStringLiteral("ER"), f.EmperVariance.toVariant());
        q.bind(QStringLiteral("EE"), f.empeeVariance.toVariant());
        q.bind(QStringLiteral("E"), empNo);
        q.bind(QStringLiteral("Y"), context.IncomeYear);
        return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
    });
}

RunResult DeleteIr8sRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    return deleteRows(connection, QStringLiteral("DELETE FROM IR8S WHERE EMPCODE = :E AND PERIOD BETWEEN :Y01 AND :Y12"),
                      {{QStringLiteral("E"), empNo},
                       {QStringLiteral("Y01"), context.FirstPeriod()},
                       {QStringLiteral("Y12"), context.LastPeriod()}});
}

RunResult DeleteRefundRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo)
{
    return deleteRows(connection, QStringLiteral("DELETE FROM IRREFUND WHERE EMPCODE = :E AND YEAR1 = :Y"),
                      {{QStringLiteral("E"), empNo}, {QStringLiteral("Y"), context.IncomeYear}});
}

// Compares the year alone, so 202413 passes for 2024; CheckIr8sRow is the check that refuses such
// a month.
QString CheckIr8sPeriodEntry(const QString& year, const QString& period)
{
    return period.left(4) == year ? QString() : QStringLiteral("Invalid Period !");
}

QString CheckIr8sRow(const QString& year, const QString& period)
{
    // The periods are compared as text, which orders them rightly as long as year and month have
    // their fixed width.
    if (period < year + QStringLiteral("01") || period > year + QStringLiteral("12"))
        return QStringLiteral("invalid Period !");
    return {};
}

// Gathers every warning instead of stopping at the first. An invalid QDate stands for a blank
// field, and most date tests pass over blanks.
QStringList RefundWarnings(const QString& year, const RefundValues& row)
{
    QStringList warnings;
    const int yearNo = year.toInt();
    auto outsideYear = [yearNo](const QDate& d) { return d.isValid() && d.year() != yearNo; };
    // A From date without a To date is warned of as well; equal dates are accepted.
    if (row.from.isValid() && (!row.to.isValid() || row.from > row.to))
        warnings << QStringLiteral("To Date must be greater than From Date !");
    // Only these two dates are held to the year; payment and refunds may fall later. If both lie
    // outside it, the warning appears twice.
    for (const QDate& d : {row.from, row.to}) {
        if (outsideYear(d))
            warnings << QStringLiteral("Date must be within ") + year + QStringLiteral(" Year !");
    }
    if (row.paid.isValid() && row.to.isValid() && row.paid < row.to)
        warnings << QStringLiteral("Paid Date must be greater than or equal to To date !");
    if (row.employeeRefund.isValid() && row.paid.isValid() && row.employeeRefund < row.paid)
        warnings << QStringLiteral("Employee Refund Date must be greater than or equal to Paid Date !");
    if (row.employerRefund.isValid() && row.paid.isValid() && row.employerRefund < row.paid)
        warnings << QStringLiteral("Employer Refund Date must be greater than or equal to Paid Date !");
    // The four fields belong together: none or all of them may be filled, and one to three bring
    // the warning.
    const int set = int(row.wagesSet) + int(row.from.isValid()) + int(row.to.isValid()) + int(row.paid.isValid());
    if (set > 0 && set < 4)
        warnings << QStringLiteral("Additional wages & From Date & To date & Payment Date must not be blank !");
    // Either a positive wage or a From date is enough here, so the warnings below appear only when
    // both are lacking.
    const bool wagesGiven = row.wages > Currency() || row.from.isValid();
    if (row.employerRefund.isValid()) {
        if (!wagesGiven)
            warnings << QStringLiteral("Addtional Wages and From Date cannot be blank !");
        // An interest of zero counts as not entered.
        if (row.employerInterest == Currency())
            warnings << QStringLiteral("Refund amt applicable to interest on employer contribution cannot be blank !");
    }
    if (row.employeeRefund.isValid()) {
        if (!wagesGiven)
            warnings << QStringLiteral("Addtional Wages and From Date cannot be blank !");
        if (row.employeeInterest == Currency())
            warnings << QStringLiteral("Refund amt applicable to interest on employee contribution cannot be blank !");
    }
    return warnings;
}

} // namespace maintenance
