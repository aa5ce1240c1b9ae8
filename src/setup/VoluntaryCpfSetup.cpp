/*
 * Reads the lists behind the CPF set-up and writes two things: EMPLOYEE.CATEGORY and the EMPVOL
 * rows of a two-year span of periods. The readers build one query, copy its rows into a vector and
 * return nullopt with the error text when the query fails, so an empty vector means no rows and
 * not a failure. The writers hand a lambda to inTransaction, which treats an empty string as
 * success and a non-empty one as the reason to roll back. Helpers such as insertRates and
 * deletePeriods follow the same convention and open no transaction themselves, so they can be
 * chained inside one lambda.
 */
#include "setup/VoluntaryCpfSetup.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"

#include <algorithm>
#include <functional>

namespace setup {

namespace {

// T appears only in the return type and can't be deduced, so callers name it, as in
// failed<std::vector<FundClass>>(q, error).
template <typename T>
std::optional<T> failed(const db::Query& q, QString* error)
{
    // The readers accept a null `error` from callers that don't want the text.
    if (error)
        *error = q.lastError();
    return std::nullopt;
}

// Runs `work` in one transaction; its error or the commit's rolls everything back.
RunResult inTransaction(db::Connection& conn, const std::function<QString()>& work)
{
    db::Transaction tx(conn);
    // Without an open transaction `work` must not run at all, because its changes could not be
    // taken back.
    if (!tx.isOpen())
        return RunResult::Failure(conn.lastError());
    // The text is the sole sign of failure: work that returns an empty string goes on to the
    // commit.
    const QString error = work();
    if (!error.isEmpty()) {
        tx.rollback();
        return RunResult::Failure(error);
    }
    if (!tx.commit())
        return RunResult::Failure(conn.lastError());
    return RunResult::Success();
}

// With income year "2024" the span runs from "202401" to "202512". Both ends are six digits, so
// comparing them as text in BETWEEN gives calendar order. The span must match what
// VoluntaryPeriods lists, or rows would be seeded that the reads and deletes miss.
QString firstPeriod(const QString& incomeYear) { return incomeYear + QStringLiteral("01"); }
QString lastPeriod(const QString& incomeYear) { return QString::number(incomeYear.toInt() + 1) + QStringLiteral("12"); }

// The recalculation adds the rates to the statutory ones: a percentage outside 0 to 100 is a typing
// mistake, never a rate.
bool ratesInRange(const Currency& ee, const Currency& er)
{
    // Both ends count as valid: 0 and 100 pass, while 100.01 and -0.01 don't.
    const auto inRange = [](const Currency& rate) { return rate >= Currency() && rate <= Currency::fromWhole(100); };
    return inRange(ee) && inRange(er);
}

QString insertRates(db::Connection& conn, const QString& empNo, const QString& period, const Currency& ee,
                    const Currency& er)
{
    // Checked before the insert, so rates of 5 and 120 write no row. The employee number is in the
    // text because UpdateAllVolEmp works through many employees and the message is the one clue to
    // whose record stopped the run.
    if (!ratesInRange(ee, er))
        return QStringLiteral("Employee# ") + empNo + QStringLiteral(" : ") + QString::fromLatin1(InvalidVoluntaryRateText);
    db::Query q(conn);
    q.setSql(QStringLiteral("INSERT INTO EMPVOL (EMP_NO, PERIOD, EE_VOL, ER_VOL) VALUES (:E, :P, :EE, :ER)"));
    q.bindAll({{QStringLiteral("E"), empNo}, {QStringLiteral("P"), period}, {QStringLiteral("EE"), ee.toVariant()},
               {QStringLiteral("ER"), er.toVariant()}});
    return q.exec() ? QString() : q.lastError();
}

// Finding no rows is not an error, so an employee without rates passes through. It runs inside the
// caller's transaction, which lets UpdateAllVolEmp pair it with the inserts that follow.
QString deletePeriods(db::Connection& conn, const QString& incomeYear, const QString& empNo)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM EMPVOL WHERE EMP_NO = :E AND PERIOD BETWEEN :P1 AND :P2"));
    q.bindAll({{QStringLiteral("E"), empNo}, {QStringLiteral("P1"), firstPeriod(incomeYear)},
               {QStringLiteral("P2"), lastPeriod(incomeYear)}});
    return q.exec() ? QString() : q.lastError();
}

// START_DATE of the group's January and END_DATE of its December; null dates when a row is missing.
std::pair<QDate, QDate> payGroupYear(db::Connection& conn, const QString& payGroup, const QString& incomeYear,
                                     QString* error)
{
    db::Query q(conn);
    // Two scalar subqueries give one result row even when PGRP_TRX lacks a period, so a missing
    // January leaves S null without losing December's date in E.
    q.setSql(QStringLiteral("SELECT (SELECT START_DATE FROM PGRP_TRX WHERE PAY_GROUP = :G AND PERIOD = :P1) AS S, "
                            "(SELECT END_DATE FROM PGRP_TRX WHERE PAY_GROUP = :G AND PERIOD = :P2) AS E"));
    q.bindAll({{QStringLiteral("G"), payGroup}, {QStringLiteral("P1"), incomeYear + QStringLiteral("01")},
               {QStringLiteral("P2"), incomeYear + QStringLiteral("12")}});
    // A failed query also yields two null dates, just like missing rows, so callers must test the
    // error text and not the dates. `error` must not be null here.
    if (!q.open()) {
        *error = q.lastError();
        return {};
    }
    return {q.asDate(QStringLiteral("S")), q.asDate(QStringLiteral("E"))};
}

} // namespace

std::optional<std::vector<FundClassEmployee>> FundClassEmployees(db::Connection& conn,
                                                                 const shell::WorkingContext& context, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
                            "EMPLOYEE.FUND_LEVY, EMPLOYEE.CATEGORY"));
    shell::UserEmployeeFilters filters;
    // Turns off the user's current selection, so the list covers the employees the access filter
    // admits.
    filters.selection = false;
    // The SELECT above ends without a FROM and the lines below start with AND, so this call has to
    // stand between them.
    shell::AppendUserEmployees(q, context, filters);
    // Someone who left on the very first day of the year is still listed; a null date means no
    // termination.
    q.addLine(QStringLiteral("AND (EMPLOYEE.TERMINATION_DATE >= :DATE1 OR EMPLOYEE.TERMINATION_DATE IS NULL)"));
    q.addLine(QStringLiteral("AND EMPLOYEE.FUND_LEVY IN ('CLASS1','PR','PR_ER','VOL1','VOL2','VOL3','VOL4','VOL5',"
                             "'COW','CSM','NPE','PENSION')"));
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    q.bind(QStringLiteral("DATE1"), context.YearStart());
    if (!q.open())
        return failed<std::vector<FundClassEmployee>>(q, error);
    std::vector<FundClassEmployee> out;
    // FUND_LEVY and CATEGORY are trimmed so that padded column values compare equal to the plain
    // class codes.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out.push_back({q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME")),
                       q.asDate(QStringLiteral("HIRED_DATE")), q.asDate(QStringLiteral("TERMINATION_DATE")),
                       q.asString(QStringLiteral("FUND_LEVY")).trimmed(), q.asString(QStringLiteral("CATEGORY")).trimmed()});
    return out;
}

std::optional<std::vector<FundClass>> FundClassesOfYear(db::Connection& conn, const QString& year, QString* error)
{
    db::Query q(conn);
    // DISTINCT folds repeated rows of a class into one, but a class with two descriptions or
    // categories still appears twice. DESC is an SQL keyword and needs its brackets.
    q.setSql(QStringLiteral("SELECT DISTINCT CLASS,[DESC],CATEGORY FROM FW_LEVY WHERE [YEAR]=:YEAR ORDER BY CLASS"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return failed<std::vector<FundClass>>(q, error);
    std::vector<FundClass> out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out.push_back({q.asString(QStringLiteral("CLASS")).trimmed(), q.asString(QStringLiteral("DESC")).trimmed(),
                       q.asString(QStringLiteral("CATEGORY")).trimmed()});
    return out;
}

RunResult StoreFundClass(db::Connection& conn, const QString& year, const QString& empNo, const QString& category)
{
    const QString value = category.trimmed();
    // Clearing the class skips the look-up, so it works even for a year without FW_LEVY rows.
    if (!value.isEmpty()) {
        QString error;
        const auto classes = FundClassesOfYear(conn, year, &error);
        if (!classes)
            return RunResult::Failure(error);
        // The comparison is exact and case-sensitive on trimmed text: " VOL1 " matches the class
        // "VOL1" and is stored without its blanks, while "vol1" is refused.
        const bool listed = std::any_of(classes->begin(), classes->end(),
                                        [&](const FundClass& c) { return c.CLASS == value; });
        if (!listed)
            return RunResult::Failure(QString::fromLatin1(InvalidClassCodeText));
    }
    return inTransaction(conn, [&]() -> QString {
        db::Query q(conn);
        q.setSql(QStringLiteral("UPDATE EMPLOYEE SET CATEGORY = :C WHERE EMP_NO = :E"));
        // An empty class is bound as a null variant and not as an empty string.
        q.bindAll({{QStringLiteral("C"), value.isEmpty() ? QVariant() : QVariant(value)}, {QStringLiteral("E"), empNo}});
        return q.exec() ? QString() : q.lastError();
    });
}

QStringList VoluntaryPeriods(const QString& incomeYear)
{
    QStringList periods;
    // "2024" gives 202401 to 202412, then 202501 to 202512. The month is padded to two digits;
    // without that, January would read "20241" and fall outside the text range the queries use.
    for (const int year : {incomeYear.toInt(), incomeYear.toInt() + 1})
        for (int m = 1; m <= 12; ++m)
            periods << QStringLiteral("%1%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
    return periods;
}

std::optional<std::vector<VoluntaryEmployee>> VoluntaryEmployees(db::Connection& conn,
                                                                 const shell::WorkingContext& context,
                                                                 const VoluntaryEmployeeQuery& how, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.ER_VOLNTRY_FUND, EMPLOYEE.EE_VOLNTRY_FUND, "
                            "EMPLOYEE.PAY_GROUP, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
                            "EMPLOYEE.LAST_PAYMENT_DATE"));
    shell::AppendUserEmployees(q, context);
    // `contributorsOnly` counts only within the rebuilt list; with `rebuilt` false it has no
    // effect and employees come back whatever their last payment.
    if (how.rebuilt) {
        // Employees without a last payment date stay in the list, so somebody newly hired and not
        // yet paid can be given rates.
        q.addLine(QStringLiteral("AND (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR EMPLOYEE.LAST_PAYMENT_DATE >= :DATE1)"));
        q.bind(QStringLiteral("DATE1"), context.YearStart());
        if (how.contributorsOnly)
            q.addLine(QStringLiteral("AND (EMPLOYEE.ER_VOLNTRY_FUND <> 0 OR EMPLOYEE.EE_VOLNTRY_FUND <> 0)"));
    }
    // The number breaks ties between employees of the same name, which keeps their order stable.
    q.addLine(how.byName ? QStringLiteral("ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO")
                         : QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    if (!q.open())
        return failed<std::vector<VoluntaryEmployee>>(q, error);
    std::vector<VoluntaryEmployee> out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out.push_back({q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME")),
                       Currency::fromVariant(q.value(QStringLiteral("ER_VOLNTRY_FUND"))),
                       Currency::fromVariant(q.value(QStringLiteral("EE_VOLNTRY_FUND"))),
                       q.asString(QStringLiteral("PAY_GROUP")).trimmed(), q.asDate(QStringLiteral("HIRED_DATE")),
                       q.asDate(QStringLiteral("TERMINATION_DATE")), q.asDate(QStringLiteral("LAST_PAYMENT_DATE"))});
    return out;
}

std::optional<std::vector<PeriodVoluntaryRates>> VoluntaryRatesOf(db::Connection& conn, const QString& incomeYear,
                                                            const QString& empNo, QString* error)
{
    db::Query q(conn);
    // The result may hold fewer than 24 rows: periods without a stored row are left out, not
    // filled with zeros. SeedVoluntaryPeriods relies on this to find the gaps.
    q.setSql(QStringLiteral("SELECT PERIOD, EE_VOL, ER_VOL FROM EMPVOL WHERE EMP_NO = :E AND PERIOD BETWEEN :P1 AND :P2 "
                            "ORDER BY PERIOD"));
    q.bindAll({{QStringLiteral("E"), empNo}, {QStringLiteral("P1"), firstPeriod(incomeYear)},
               {QStringLiteral("P2"), lastPeriod(incomeYear)}});
    if (!q.open())
        return failed<std::vector<PeriodVoluntaryRates>>(q, error);
    std::vector<PeriodVoluntaryRates> out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out.push_back({q.asString(QStringLiteral("PERIOD")), Currency::fromVariant(q.value(QStringLiteral("EE_VOL"))),
                       Currency::fromVariant(q.value(QStringLiteral("ER_VOL")))});
    return out;
}

RunResult StoreVoluntaryRates(db::Connection& conn, const QString& empNo, const PeriodVoluntaryRates& rates)
{
    // Tested before the transaction is opened, so a refused rate doesn't reach the database.
    if (!ratesInRange(rates.EE_VOL, rates.ER_VOL))
        return RunResult::Failure(QString::fromLatin1(InvalidVoluntaryRateText));
    return inTransaction(conn, [&]() -> QString {
        db::Query q(conn);
        // This changes a row and doesn't create one; rows come from SeedVoluntaryPeriods or
        // UpdateAllVolEmp.
        q.setSql(QStringLiteral("UPDATE EMPVOL SET EE_VOL = :EE, ER_VOL = :ER WHERE EMP_NO = :E AND PERIOD = :P"));
        q.bindAll({{QStringLiteral("EE"), rates.EE_VOL.toVariant()}, {QStringLiteral("ER"), rates.ER_VOL.toVariant()},
                   {QStringLiteral("E"), empNo}, {QStringLiteral("P"), rates.PERIOD}});
        return q.exec() ? QString() : q.lastError();
    });
}

RunResult SeedVoluntaryPeriods(db::Connection& conn, const QString& incomeYear, const QString& empNo)
{
    // The standing rates, the existing rows and the inserts share one transaction, so a failure at
    // a later period also removes the periods inserted before it.
    return inTransaction(conn, [&]() -> QString {
        db::Query standing(conn);
        standing.setSql(QStringLiteral("SELECT EE_VOLNTRY_FUND, ER_VOLNTRY_FUND FROM EMPLOYEE WHERE EMP_NO = :E"));
        standing.bind(QStringLiteral("E"), empNo);
        if (!standing.open())
            return standing.lastError();
        const Currency ee = Currency::fromVariant(standing.value(QStringLiteral("EE_VOLNTRY_FUND")));
        const Currency er = Currency::fromVariant(standing.value(QStringLiteral("ER_VOLNTRY_FUND")));
        QString error;
        const auto existing = VoluntaryRatesOf(conn, incomeYear, empNo, &error);
        if (!existing)
            return error;
        QStringList have;
        for (const PeriodVoluntaryRates& r : *existing)
            have << r.PERIOD;
        for (const QString& period : VoluntaryPeriods(incomeYear)) {
            // Rates already set for a period are kept. With 202401 to 202403 present, the other 21
            // periods are inserted.
            if (have.contains(period))
                continue;
            // The range check sits in insertRates, so the standing rates are checked only when a
            // period is missing; with the 24 rows in place this succeeds whatever they are.
            const QString failure = insertRates(conn, empNo, period, ee, er);
            if (!failure.isEmpty())
                return failure;
        }
        return {};
    });
}

RunResult DeleteVoluntaryPeriods(db::Connection& conn, const QString& incomeYear, const QString& empNo)
{
    return inTransaction(conn, [&] { return deletePeriods(conn, incomeYear, empNo); });
}

AddAllResult UpdateAllVolEmp(db::Connection& conn, const shell::WorkingContext& context)
{
    AddAllResult result;
    const RunResult run = inTransaction(conn, [&]() -> QString {
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.PAY_GROUP, EMPLOYEE.LAST_PAYMENT_DATE, "
                                "EMPLOYEE.HIRED_DATE, EMPLOYEE.EE_VOLNTRY_FUND, EMPLOYEE.ER_VOLNTRY_FUND"));
        shell::UserEmployeeFilters filters;
        filters.selection = false;
        // As in FundClassEmployees, the selection is ignored, so what is picked on screen doesn't
        // limit the run.
        shell::AppendUserEmployees(q, context, filters);
        q.addLine(QStringLiteral("AND (EMPLOYEE.ER_VOLNTRY_FUND <> 0 OR EMPLOYEE.EE_VOLNTRY_FUND <> 0)"));
        q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
        if (!q.open())
            return q.lastError();
        QString error;
        // The "STD" dates are the same for the whole run and are read once, before the loop.
        const auto standard = payGroupYear(conn, QStringLiteral("STD"), context.IncomeYear, &error);
        if (!error.isEmpty())
            return error;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString empNo = q.asString(QStringLiteral("EMP_NO"));
            // The error text is still empty here, because every earlier failure has returned, so a
            // non-empty text below belongs to this employee's look-up.
            auto [start, end] = payGroupYear(conn, q.asString(QStringLiteral("PAY_GROUP")).trimmed(),
                                             context.IncomeYear, &error);
            if (!error.isEmpty())
                return error;
            // A date the employee's own pay group lacks comes from "STD", then from the year itself.
            if (!start.isValid())
                start = standard.first.isValid() ? standard.first : context.YearStart();
            if (!end.isValid())
                end = standard.second.isValid() ? standard.second : context.YearEnd();
            const QDate lastPayment = q.asDate(QStringLiteral("LAST_PAYMENT_DATE"));
            const QDate hired = q.asDate(QStringLiteral("HIRED_DATE"));
            // With a start of 1 January 2024, a last payment on 31 December 2023 skips the
            // employee and one on 1 January does not. A missing date never causes a skip. The test
            // precedes the delete, so a skipped employee keeps the existing rows.
            if ((lastPayment.isValid() && lastPayment < start) || (hired.isValid() && hired > end)) {
                ++result.Skipped;
                continue;
            }
            // The old rows go first, so rates edited by hand for single periods are replaced by
            // the standing ones, unlike in SeedVoluntaryPeriods.
            const QString failure = deletePeriods(conn, context.IncomeYear, empNo);
            if (!failure.isEmpty())
                return failure;
            const Currency ee = Currency::fromVariant(q.value(QStringLiteral("EE_VOLNTRY_FUND")));
            const Currency er = Currency::fromVariant(q.value(QStringLiteral("ER_VOLNTRY_FUND")));
            for (const QString& period : VoluntaryPeriods(context.IncomeYear)) {
                const QString failed = insertRates(conn, empNo, period, ee, er);
                if (!failed.isEmpty())
                    return failed;
            }
            // Counted once the employee's 24 rows are in, so it counts employees and not periods.
            ++result.Seeded;
        }
        return {};
    });
    result.Status = run.Status;
    result.Message = run.Message;
    // After a failure the rollback has undone the employees already handled, so their counts must
    // not be reported.
    if (!run.IsOk())
        result.Seeded = result.Skipped = 0;
    return result;
}

} // namespace setup
