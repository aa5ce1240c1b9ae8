/*
 * Fills one user's EMPSERV rows for a processing year. RefreshUserEmpServ runs the standard
 * employee query and passes it to FillEmpServRows, which can also take another query with the same
 * fields. For each employee it keeps, that function works out age and service with the small date
 * functions, lays the latest progression over them and then updates or inserts the row. All writes
 * share one transaction, so an error in a write undoes the earlier employees too, while a stop by
 * the user commits them.
 */
#include "shell/EmpServRows.h"

#include "common/RoundingFunctions.h"
#include "common/RunFeedback.h"
#include "platform/db/Transaction.h"
#include "shell/DbHelpers.h"


namespace {

QDate orBase(const QDate& d) { return d.isValid() ? d : EmptyDateBase(); }

// Unlike orBase, this keeps a missing date missing: the column is written as NULL, not as the base
// date.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

} // namespace

QDate EmptyDateBase() { return QDate(1899, 12, 30); }

double EmpServAge(const QDate& dob, int processYear)
{
    // Born in March 1980, processing year 2024: 44 + 0.25 = 44.25. Without a birth date the base
    // date counts, which gives 125 + 1 = 126.
    const QDate born = orBase(dob);
    return (processYear - born.year()) + RoundDecimals(2, born.month() / 12.0);
}

int ServiceDays(const QDate& hired, const QDate& termination, int processYear)
{
    const QDate from = orBase(hired);
    // The + 1 counts both the hire day and 31 December: hired on 1 July 2023 gives 183 + 1 = 184
    // days, then 6.0493 months and 0.5 years. A termination day itself is not counted. A hire date
    // after the end date gives a negative number, returned as 0.
    const qint64 days = termination.isValid() ? from.daysTo(termination)
                                              : from.daysTo(QDate(processYear, 12, 31)) + 1;
    return days > 0 ? static_cast<int>(days) : 0;
}

double ServiceMonths(int days) { return RoundDecimals(4, days * 12.0 / 365.0); }

double ServiceYears(double months) { return RoundDecimals(2, months / 12.0); }

bool EmployedInYear(const QDate& lastPayment, const QDate& hired, const QDate& yearStart, const QDate& yearEnd)
{
    // A last payment on the base date counts as no date, so the employee stays in. A missing hire
    // date does not exclude anybody either.
    if (lastPayment.isValid() && lastPayment > EmptyDateBase() && lastPayment < yearStart)
        return false;
    return !(hired.isValid() && hired > yearEnd);
}

std::optional<Progression> ApplyLatestProgression(db::Connection& conn, const QString& empNo, int processYear)
{
    db::Query q(conn);
    // A row without a pay date counts as the base date: it passes the year-end test but sorts
    // behind every row with a later date. The higher ID decides between rows of the same date.
    q.setSql(QStringLiteral(
        "SELECT * FROM EMP_PROS WHERE EMP_CODE = :EMP_CODE AND COALESCE(PAY_EFFECTIVE_DATE, '1899-12-30') <= :YEAREND "
        "ORDER BY COALESCE(PAY_EFFECTIVE_DATE, '1899-12-30') DESC, ID DESC LIMIT 1"));
    q.bind(QStringLiteral("EMP_CODE"), empNo);
    q.bind(QStringLiteral("YEAREND"), QDate(processYear, 12, 31));
    if (!q.open() || q.eof())
        return std::nullopt;
    Progression p;
    p.occupation = q.asString(QStringLiteral("OCCUPATION")).trimmed();
    p.oldSalary = q.value(QStringLiteral("OLD_SALARY"));
    p.increment = q.value(QStringLiteral("INCREMENT_AMT"));
    p.newSalary = q.value(QStringLiteral("NEW_SALARY"));
    // The row is chosen by PAY_EFFECTIVE_DATE, yet the effective date handed on is
    // PROGRESSION_DATE; the two must not be swapped.
    p.effectiveDate = q.asDate(QStringLiteral("PROGRESSION_DATE"));
    p.paymentDate = q.asDate(QStringLiteral("PAY_EFFECTIVE_DATE"));
    p.costCentre = q.asString(QStringLiteral("COST_CENTRE"));
    p.department = q.asString(QStringLiteral("DEPARTMENT"));
    p.category = q.asString(QStringLiteral("CATEGORY"));
    p.section = q.asString(QStringLiteral("SECTION"));
    p.company = q.asString(QStringLiteral("COMPANY"));
    return p;
}

RunResult RefreshUserEmpServ(db::Connection& conn, const QString& userId, int processYear, RunFeedback& feedback)
{
    db::Query employees(conn);
    employees.addLine(QStringLiteral(
        "SELECT EMPLOYEE.occupation_code,EMPLOYEE.EMP_NO,EMPLOYEE.TERMINATION_DATE,DOB,NTL_DATE,IS_SOCSO_OLD,PR_APPROVE_DATE,"));
    employees.addLine(QStringLiteral("EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,EMPLOYEE.LAST_PAYMENT_DATE,FUND_LEVY"));
    employees.addLine(QStringLiteral("FROM EMPLOYEE "));
    // An employee whose hire date is NULL fails this comparison and is left out here, although
    // EmployedInYear would keep the row.
    employees.addLine(QStringLiteral("where (EMPLOYEE.HIRED_DATE <= :ENDDATE) "));
    employees.addLine(QStringLiteral(
        "AND ( (EMPLOYEE.LAST_PAYMENT_DATE >= :STARTDATE and EMPLOYEE.LAST_PAYMENT_DATE <= :ENDDATE) OR "
        "(EMPLOYEE.LAST_PAYMENT_DATE IS NULL) OR (EMPLOYEE.LAST_PAYMENT_DATE >= :STARTDATE) ) "));
    employees.bind(QStringLiteral("STARTDATE"), QDate(processYear, 1, 1));
    employees.bind(QStringLiteral("ENDDATE"), QDate(processYear, 12, 31));
    if (!employees.open())
        return RunResult::Failure(employees.lastError() + employees.sql());
    return FillEmpServRows(conn, employees, userId, processYear, feedback);
}

RunResult FillEmpServRows(db::Connection& conn, db::Query& employees, const QString& userId, int processYear,
                          RunFeedback& feedback)
{
    const QDate yearStart(processYear, 1, 1);
    const QDate yearEnd(processYear, 12, 31);
    db::Transaction tx(conn);
    // Every database error after the transaction has opened leaves through here, so the rollback
    // and the end of the progress display cannot be forgotten.
    const auto fail = [&](const QString& error) {
        tx.rollback();
        feedback.EndProgress();
        return RunResult::Failure(error);
    };
    if (!tx.isOpen())
        return RunResult::Failure(conn.lastError());
    bool shown = false;
    for (bool more = employees.first(); more && !employees.eof(); more = employees.next()) {
        // Tested again for each row because the query may come from a caller whose conditions do
        // not limit the year.
        if (!EmployedInYear(employees.asDate(QStringLiteral("LAST_PAYMENT_DATE")),
                            employees.asDate(QStringLiteral("HIRED_DATE")), yearStart, yearEnd))
            continue;
        // Progress starts with the first employee kept, so a run without any shows none. The total
        // is the query's whole record count, skipped rows included, so the steps can end below it.
        if (!shown) {
            feedback.BeginProgress(employees.recordCount(), QStringLiteral("Initialing login...."));
            shown = true;
        }
        // A stop only leaves the loop; the commit below still runs and keeps the employees
        // finished so far.
        if (!feedback.StepProgress())
            break;

        const QString empNo = employees.asString(QStringLiteral("EMP_NO"));
        const QString occupationCode = employees.asString(QStringLiteral("OCCUPATION_CODE"));
        const double months =
            ServiceMonths(ServiceDays(employees.asDate(QStringLiteral("HIRED_DATE")),
                                      employees.asDate(QStringLiteral("TERMINATION_DATE")), processYear));
        // Each key serves as both EMPSERV column and parameter name in the SQL built below, so a
        // new entry needs a column of exactly that name.
        QVariantMap values{
            {QStringLiteral("USERID"), userId},
            {QStringLiteral("EMP_NO"), empNo},
            {QStringLiteral("OCCUPATION"), occupationCode},
            {QStringLiteral("AGE"), EmpServAge(employees.asDate(QStringLiteral("DOB")), processYear)},
            {QStringLiteral("LEN_OF_SVS_MTH"), months},
            {QStringLiteral("LEN_OF_SVS_YRS"), ServiceYears(months)},
        };
        // Without a progression these keys stay out of the map: an update then leaves the row's
        // earlier salary and department values as they are, and an insert does not name those
        // columns.
        if (const auto p = ApplyLatestProgression(conn, empNo, processYear)) {
            // A blank occupation in the progression must not wipe out the employee's own code.
            values[QStringLiteral("OCCUPATION")] = p->occupation.isEmpty() ? occupationCode : p->occupation;
            values[QStringLiteral("OLD_SALARY")] = p->oldSalary;
            values[QStringLiteral("INCREMENT_SALARY")] = p->increment;
            values[QStringLiteral("NEW_SALARY")] = p->newSalary;
            values[QStringLiteral("EFFECTIVE_DATE")] = dateOrNull(p->effectiveDate);
            values[QStringLiteral("PAYMENT_DATE")] = dateOrNull(p->paymentDate);
            values[QStringLiteral("COST_CENTRE")] = p->costCentre;
            values[QStringLiteral("DEPARTMENT")] = p->department;
            values[QStringLiteral("CATEGORY")] = p->category;
            values[QStringLiteral("SECTION")] = p->section;
            values[QStringLiteral("COMPANY")] = p->company;
            values[QStringLiteral("OLD_COMPANY")] = p->company;
        }

        // The count runs on the connection that holds the transaction, so an employee who appears
        // twice in the query is inserted first and updated the second time.
        db::Query exists(conn);
        exists.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM EMPSERV WHERE EMP_NO = :EMP_NO AND USERID = :USERID"));
        exists.bind(QStringLiteral("EMP_NO"), empNo);
        exists.bind(QStringLiteral("USERID"), userId);
        if (!exists.open())
            return fail(exists.lastError());
        const bool update = exists.asInt(QStringLiteral("N")) > 0;

        QStringList columns = values.keys();
        QString sql;
        if (update) {
            QStringList sets;
            // The two key columns are not set, but they stay in the map because the WHERE clause
            // binds them. The result reads like "AGE = :AGE, CATEGORY = :CATEGORY".
            for (const QString& c : columns)
                if (c != QLatin1String("EMP_NO") && c != QLatin1String("USERID"))
                    sets << c + QStringLiteral(" = :") + c;
            sql = QStringLiteral("UPDATE EMPSERV SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE EMP_NO = :EMP_NO AND USERID = :USERID");
        } else {
            QStringList params;
            // Columns and placeholders come from the same list, so they match by position.
            for (const QString& c : columns)
                params << QLatin1Char(':') + c;
            sql = QStringLiteral("INSERT INTO EMPSERV (") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        db::Query write(conn);
        write.setSql(sql);
        write.bindAll(values);
        if (!write.exec())
            return fail(write.lastError());
    }
    if (!tx.commit())
        return fail(conn.lastError());
    // Reached even when no employee was kept and BeginProgress never ran.
    feedback.EndProgress();
    return RunResult::Success();
}
