/*
 * Works out the gains of share-option rows and adds, deletes and recalculates those rows in
 * APPD8B. The arithmetic runs on 128-bit integers made from the doubles, so binary fractions do
 * not shift a cent: ShareCents gives one gain, ComputeShareAmounts combines gains by plan kind,
 * and computeShare applies them through two callables to a stored row or to a map of values. The
 * writing functions open a transaction, leave without committing on an error and commit as their
 * last step. NewShareGroupRows wraps AppendBlankShareRows, so a transaction may lie inside
 * another.
 */
#include "maintenance/ShareOptions.h"

#include "common/DecimalNumber.h"
#include "common/RoundingFunctions.h"
#include "platform/db/Query.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "shell/EmpServRows.h"
#include "shell/UserEmployees.h"

namespace maintenance {

using kovra::detail::Int128;

namespace {

// The value in units of 10^-scale, from its shortest decimal form; 0 when it does not fit.
Int128 scaled(double value, int scale)
{
    // The shortest decimal form gives back the double's plain decimal digits: 0.1 at scale 5
    // becomes exactly 10000, where multiplying the double would carry its binary error along.
    const auto decimal = kovra::detail::decimalFromDouble(value);
    if (!decimal)
        return 0;
    return kovra::detail::scaleDecimal(*decimal, scale, RoundingMode::HalfAwayFromZero).value_or(0);
}

// n / divisor to the nearest integer, ties to the even neighbour (divisor > 0).
Int128 divideHalfEven(Int128 n, Int128 divisor)
{
    Int128 q = n / divisor;
    const Int128 r = n % divisor;
    const Int128 twice = 2 * (r < 0 ? -r : r);
    // A tie moves only an odd q. With divisor 10, 25 gives q = 2 and r = 5 and stays 2, while -15
    // gives q = -1 and r = -5 and goes to -2.
    if (twice > divisor || (twice == divisor && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// An empty result stands for a kind without an exempt column, and ComputeShareAmounts takes it as
// the sign that the row has no amounts; "A_ESOP" therefore has to be handled before this is asked.
QString exemptColumnOf(const QString& type)
{
    if (type == QLatin1String("B_EESOP"))
        return QStringLiteral("EESOP");
    if (type == QLatin1String("C_CSOP"))
        return QStringLiteral("CSOP");
    if (type == QLatin1String("D_ERIS"))
        return QStringLiteral("ERIS");
    return {};
}

} // namespace

bool OpenShareList(db::Query& query, const shell::WorkingContext& context)
{
    query.clear();
    // The join yields a line for each APPD8B row and DISTINCT folds them; because COMPANY_CODE is
    // selected, an employee with rows under two companies keeps two lines.
    query.addLine(QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, EMPLOYEE.DEPARTMENT_CODE, "
                                 "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, APPD8B.COMPANY_CODE"));
    shell::AppendUserEmployees(query, context, {}, QStringLiteral("INNER JOIN APPD8B ON APPD8B.EMP_NO = EMPLOYEE.EMP_NO"));
    query.addLine(QStringLiteral("AND APPD8B.YEAR = :YEAR"));
    query.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    query.bind(QStringLiteral("YEAR"), context.IncomeYear);
    return query.open();
}

// Leaves the query ready but unopened. The two forms of the sub-select part the user's employees
// into those with rows of the year and those without. The rows still need IsShareEmployee, since
// the hiring date is selected but not tested here.
void PrepareShareEmployeeQuery(db::Query& q, const shell::WorkingContext& context, bool withRows)
{
    q.clear();
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.LAST_PAYMENT_DATE, "
                             "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE"));
    shell::AppendUserEmployees(q, context);
    q.addLine(QStringLiteral("AND (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR EMPLOYEE.LAST_PAYMENT_DATE >= :YEARSTART)"));
    q.addLine(withRows ? QStringLiteral("AND EMPLOYEE.EMP_NO IN (SELECT EMP_NO FROM APPD8B WHERE YEAR = :YEAR)")
                       : QStringLiteral("AND EMPLOYEE.EMP_NO NOT IN (SELECT EMP_NO FROM APPD8B WHERE YEAR = :YEAR)"));
    q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    q.bind(QStringLiteral("YEARSTART"), QDate(context.IncomeYearNo(), 1, 1));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
}

bool IsShareEmployee(const db::Query& q, const shell::WorkingContext& context)
{
    return EmployedInYear(q.asDate(QStringLiteral("LAST_PAYMENT_DATE")), q.asDate(QStringLiteral("HIRED_DATE")),
                          QDate(context.IncomeYearNo(), 1, 1), QDate(context.IncomeYearNo(), 12, 31));
}

QList<ShareEmployee> ShareEmployees(db::Connection& connection, const shell::WorkingContext& context, bool withRows,
                                    QString* error)
{
    db::Query q(connection);
    PrepareShareEmployeeQuery(q, context, withRows);
    QList<ShareEmployee> employees;
    // A failed query gives an empty list just as a year without employees does, so a caller tells
    // them apart through error, which is written on failure only.
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return employees;
    }
    for (bool row = !q.eof(); row; row = q.next()) {
        if (IsShareEmployee(q, context))
            employees.append({q.asString(QStringLiteral("EMP_NO")), q.asString(QStringLiteral("EMP_NAME"))});
    }
    return employees;
}

QStringList SharePlanKinds()
{
    return {QStringLiteral("A_ESOP"), QStringLiteral("B_EESOP"), QStringLiteral("C_CSOP"), QStringLiteral("D_ERIS")};
}

std::optional<Currency> ShareCents(double minuend, double subtrahend, double shares)
{
    constexpr int priceScale = 5;
    constexpr int shareScale = 12;
    // The factors carry 5 and 12 decimals, so the product carries 17 and dividing by 10^13 leaves
    // four. For prices 1.5 and 1 and 100.25 shares, 50000 x 100.25 x 10^12 becomes 501250, which
    // is 50.1250 and is then cut to 50.12.
    const Int128 product = (scaled(minuend, priceScale) - scaled(subtrahend, priceScale)) * scaled(shares, shareScale);
    Int128 tenThousandths = divideHalfEven(product, kovra::detail::powerOfTen128(priceScale + shareScale - 4));
    tenThousandths = tenThousandths / 100 * 100;  // integer division cuts toward zero
    // Tested while the value is still 128 bits wide, because the cast to 64 bits would otherwise
    // drop high digits unseen.
    if (tenThousandths > Int128(Currency::MaxRaw) || tenThousandths < Int128(Currency::MinRaw))
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(tenThousandths));
}

std::optional<ShareAmounts> ComputeShareAmounts(const QString& type, double price, double marketAtGrant,
                                                double marketAtExercise, double shares)
{
    ShareAmounts amounts;
    const QString tooLarge = QStringLiteral("The share option gain is too large to be stored; please check the prices and the number of shares.");
    // This kind has no exempt part: the whole gain from price to market value at exercise goes
    // into both gross amounts, and the value at grant is not used.
    if (type == QLatin1String("A_ESOP")) {
        const std::optional<Currency> gain = ShareCents(marketAtExercise, price, shares);
        if (!gain)
            amounts.error = tooLarge;
        amounts.grossNqte = gain.value_or(Currency());
        amounts.grossSog = amounts.grossNqte;
        return amounts;
    }
    amounts.exemptColumn = exemptColumnOf(type);
    // "REM" and unknown kinds end here with nothing, which computeShare treats as a row without
    // amounts and not as an error.
    if (amounts.exemptColumn.isEmpty())
        return std::nullopt;
    // The gain is split at the market value at grant. With price 1, 1.5 at grant, 2 at exercise
    // and 100 shares, exempt and nqte are 50 each and sog is 100.
    const std::optional<Currency> exempt = ShareCents(marketAtExercise, marketAtGrant, shares);
    const std::optional<Currency> nqte = ShareCents(marketAtGrant, price, shares);
    // Stays empty when either part did not fit or when their sum overflows, so the one test below
    // covers the three cases.
    const std::optional<Currency> sog = exempt && nqte ? Currency::checkedAdd(*nqte, *exempt) : std::nullopt;
    if (!sog)
        amounts.error = tooLarge;
    amounts.exempt = exempt.value_or(Currency());
    amounts.grossNqte = nqte.value_or(Currency());
    amounts.grossSog = RoundDecimals(2, sog.value_or(Currency()));
    return amounts;
}

namespace {

// ComputeShareRow on any row: `value` reads a column, `set` writes one.
template <typename Value, typename Set>
QString computeShare(const Value& value, const Set& set)
{
    const auto number = [&](const char* field) { return value(QString::fromLatin1(field)).toDouble(); };
    const double shares = number("NUM_SHARE_ACQ");
    // Tested before the first set, which is what leaves the row untouched on this refusal; a row
    // with no shares may have a blank share type.
    if (shares != 0 && value(QStringLiteral("SHARE_TYPE")).toString().trimmed().isEmpty())
        return QStringLiteral("Invalid Blank Share Type!");
    // The amounts are computed from the rounded prices, the same ones that are stored, so a later
    // recalculation from the stored row starts from the same numbers.
    const double price = RoundDecimals(5, number("PRICE_SO"));
    const double atGrant = RoundDecimals(5, number("MKT_VAL_SOG"));
    const double atExercise = RoundDecimals(5, number("MKT_VAL_ESO"));
    set(QStringLiteral("PRICE_SO"), price);
    set(QStringLiteral("MKT_VAL_SOG"), atGrant);
    set(QStringLiteral("MKT_VAL_ESO"), atExercise);
    const auto amounts = ComputeShareAmounts(value(QStringLiteral("TYPE")).toString().trimmed(), price, atGrant, atExercise, shares);
    if (!amounts)
        return {};
    if (!amounts->error.isEmpty())
        return amounts->error;
    if (!amounts->exemptColumn.isEmpty())
        set(amounts->exemptColumn, amounts->exempt.toDouble());
    set(QStringLiteral("GROSS_NQTE"), amounts->grossNqte.toDouble());
    set(QStringLiteral("GROSS_SOG"), amounts->grossSog.toDouble());
    return {};
}

} // namespace

QString ComputeShareRow(db::RecordSet& row)
{
    // Makes the row both source and target, so this function can serve as the before-post hook in
    // RecalculateShares.
    return computeShare([&row](const QString& field) { return row.value(field); },
                        [&row](const QString& field, const QVariant& v) { row.setValue(field, v); });
}

QString ComputeShareValues(const QString& type, QVariantMap& values)
{
    return computeShare(
        [&](const QString& field) { return field == QLatin1String("TYPE") ? QVariant(type) : values.value(field); },
        [&values](const QString& field, const QVariant& v) { values.insert(field, v); });
}

ShareRowDefaults ShareDefaults(db::Connection& connection, const shell::WorkingContext& context, bool populateRcb)
{
    ShareRowDefaults defaults;
    if (!populateRcb)
        return defaults;
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA1 WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (q.open() && !q.eof()) {
        defaults.rcbNo = q.asString(QStringLiteral("CO_REG"));
        defaults.companyName = q.asString(QStringLiteral("COMPANY"));
    } else {
        defaults.warnings << QStringLiteral("Unable to locate Company!");
    }
    if (context.MultiCompany) {
        // The code is kept even when PAYPARA2 has no row for it; rcbNo and companyName then remain
        // those of PAYPARA1.
        defaults.companyCode = context.SelectedCompany;
        q.setSql(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA2 WHERE CODE = :CODE"));
        q.bind(QStringLiteral("CODE"), context.SelectedCompany);
        if (q.open() && !q.eof()) {
            defaults.rcbNo = q.asString(QStringLiteral("CO_REG"));
            defaults.companyName = q.asString(QStringLiteral("COMPANY"));
        }
        // Tested after both look-ups, so it also catches a PAYPARA2 row that replaced a filled
        // number with a blank one.
        if (defaults.rcbNo.trimmed().isEmpty())
            defaults.warnings << context.SelectedCompany + QStringLiteral(" RCB Company is empty!");
    }
    return defaults;
}

RunResult AppendBlankShareRows(db::Connection& connection, const QString& empNo, const QString& year, int groupId,
                               const ShareRowDefaults& defaults)
{
    QStringList kinds;
    for (const QString& kind : SharePlanKinds())
        kinds << kind << kind << kind;
    kinds << kRemarkKind;
    // Inside NewShareGroupRows this lies within the caller's transaction, and the rows last only
    // when that one commits too.
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, RCB_NO, COMPY_NAME, COMPANY_CODE) "
                            "VALUES (:EMP_NO, :YEAR, :GRPID, :TYPE, :RCB_NO, :COMPY_NAME, :COMPANY_CODE)"));
    q.setKeepPrepared(true);
    for (const QString& kind : kinds) {
        q.bind(QStringLiteral("EMP_NO"), empNo);
        q.bind(QStringLiteral("YEAR"), year);
        q.bind(QStringLiteral("GRPID"), groupId);
        q.bind(QStringLiteral("TYPE"), kind);
        q.bind(QStringLiteral("RCB_NO"), defaults.rcbNo);
        q.bind(QStringLiteral("COMPY_NAME"), defaults.companyName);
        q.bind(QStringLiteral("COMPANY_CODE"), defaults.companyCode);
        if (!q.exec())
            return RunResult::Failure(q.lastError());
    }
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

RunResult NewShareGroupRows(db::Connection& connection, const QString& empNo, const QString& year, int groupId,
                            const ShareRowDefaults& defaults)
{
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    // An existing group counts as success and leaves without a commit, since nothing has been
    // written; the result alone does not tell the caller which case it was.
    if (ShareGroupExists(connection, empNo, year, groupId))
        return RunResult::Success();
    if (RunResult added = AppendBlankShareRows(connection, empNo, year, groupId, defaults); !added.IsOk())
        return added;
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

bool ShareGroupExists(db::Connection& connection, const QString& empNo, const QString& year, int groupId)
{
    db::Query q(connection);
    // Only the "A_ESOP" rows are counted, so a group left with other kinds or with its remark row
    // alone counts as missing. A query that fails gives false as well.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM APPD8B WHERE EMP_NO = :EMP_NO AND YEAR = :YEAR AND GRPID = :GRPID "
                            "AND TYPE = 'A_ESOP'"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("GRPID"), groupId);
    return q.open() && q.asInt(QStringLiteral("N")) > 0;
}

RunResult DeleteShareGroup(db::Connection& connection, const QString& empNo, const QString& year, int groupId)
{
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    db::Query q(connection);
    q.setSql(QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO = :EMP_NO AND YEAR = :YEAR AND GRPID = :GRPID"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("GRPID"), groupId);
    if (!q.exec())
        return RunResult::Failure(q.lastError());
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

RunResult DeleteYearShares(db::Connection& connection, const QString& year, const QStringList& empNos)
{
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    db::Query q(connection);
    q.setSql(QStringLiteral("DELETE FROM APPD8B WHERE YEAR = :YEAR AND EMP_NO = :EMP_NO"));
    q.setKeepPrepared(true);
    // An empty list commits an empty transaction and succeeds; an error at one employee also
    // undoes the deletions made for those before.
    for (const QString& empNo : empNos) {
        q.bind(QStringLiteral("YEAR"), year);
        q.bind(QStringLiteral("EMP_NO"), empNo);
        if (!q.exec())
            return RunResult::Failure(q.lastError());
    }
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

RunResult RecalculateShares(db::Connection& connection, const QString& year, const QString& companyCode,
                            const QStringList& empNos, RunFeedback& feedback)
{
    if (empNos.isEmpty())
        return RunResult::Failure(QStringLiteral("No employee to do a calculation"));
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return RunResult::Failure(connection.lastError());
    for (const QString& empNo : empNos) {
        feedback.BeginProgress(10, QStringLiteral("Recalculate Employee : ") + empNo);
        // A cancel leaves without a commit, so the employees already recalculated in this run keep
        // their old amounts as well.
        if (!feedback.StepProgress()) {
            feedback.EndProgress();
            return RunResult::Cancel();
        }
        db::RecordSet rows(connection, QStringLiteral("APPD8B"));
        rows.table().setIndexFields(QStringLiteral("EMP_NO;YEAR;GRPID;TYPE;INC_NO"));
        QString filter = QStringLiteral("EMP_NO = :EMP_NO AND YEAR = :YEAR AND GRPID BETWEEN 1 AND 30 AND TYPE <> 'REM'");
        QVariantMap binds{{QStringLiteral("EMP_NO"), empNo}, {QStringLiteral("YEAR"), year}};
        if (!companyCode.isEmpty()) {
            filter += QStringLiteral(" AND COMPANY_CODE = :COMPANY_CODE");
            binds.insert(QStringLiteral("COMPANY_CODE"), companyCode);
        }
        rows.table().setFilter(filter, binds);
        // The hook does the recalculation: edit and post below change no field themselves, and the
        // amounts are replaced while post runs.
        rows.setBeforePostHook(ComputeShareRow);
        if (!rows.open())
            return RunResult::Failure(rows.lastError());
        // Stepping by position works because the hook writes prices and amounts, none of which is
        // an index or filter column, so posting a row does not move the others.
        for (int r = 0; r < rows.recordCount(); ++r) {
            if (!rows.seek(r) || !rows.edit() || !rows.post()) {
                feedback.EndProgress();
                return RunResult::Failure(rows.lastError());
            }
        }
    }
    feedback.EndProgress();
    return tx.commit() ? RunResult::Success() : RunResult::Failure(connection.lastError());
}

} // namespace maintenance
