/*
 * Reads the company's set-up and the employees' payroll rows into maps and vectors, and later
 * writes back what a run changed. The loaders pass each SQL result row by row to a small callback
 * that fills the structures, and they stop at the first query that fails. Between loading and
 * writing, a flat copy of the changeable rows is taken; the writer compares it with the rows as
 * they stand and issues DELETE, INSERT and UPDATE statements for the differences. That copy must
 * be taken before the rows are changed, and its vectors must stay in key order because they are
 * looked up by binary search.
 */
#include "CpfRecalcData.h"

#include "engine/CpfInputs.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace setup {

namespace {

using RowFn = std::function<void(const db::Query&)>;

// Runs one SELECT and calls `fn` on each row. The inner callback returns true whatever `fn` did,
// so a callback can skip a row but cannot end the read. On failure the rows already delivered stay
// in the caller's structures, so a false result means their content is incomplete.
bool forEachRow(db::Connection& conn, const QString& sql, const QVariantMap& binds, const RowFn& fn, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    // Row by row: the whole year's pay rows are not held a second time while they become structures.
    if (!q.openEach([&] {
            fn(q);
            return true;
        })) {
        // `error` may be null. The SQL text is appended because one load runs many queries, and
        // the database's message alone may not tell which one failed.
        if (error)
            *error = q.lastError() + QStringLiteral(" SQL ") + sql;
        return false;
    }
    return true;
}

Currency money(const db::Query& q, const char* field) { return Currency::fromVariant(q.value(QString::fromLatin1(field))); }
// Texts are trimmed because they serve as map keys and are compared with each other: a code padded
// with blanks in one table still matches the unpadded code of another.
QString text(const db::Query& q, const char* field) { return q.asString(QString::fromLatin1(field)).trimmed(); }
Currency::Rate rate(const db::Query& q, const char* field) { return Currency::Rate::fromDouble(q.asDouble(QString::fromLatin1(field))); }

// The few periods, cycles and item codes of a run repeat on every employee's rows: each distinct
// text is held once and shared.
class TextPool {
public:
    // Returns the copy already held when an equal text was seen before. QString shares its buffer
    // between copies, so the keys built from it share one allocation, and they remain valid after
    // the pool itself is gone.
    QString operator()(const QString& text)
    {
        const auto it = texts_.constFind(text);
        if (it != texts_.constEnd())
            return *it;
        texts_.insert(text);
        return text;
    }

private:
    QSet<QString> texts_;
};

PayKey keyOf(const db::Query& q, TextPool& pool) { return {pool(text(q, "PERIOD")), pool(text(q, "CYCLE"))}; }

// Pairs a YTDEMPL column name with the YtdRow member that holds it, so that reading, comparing and
// writing loop over one table instead of naming each column three times.
struct Column {
    const char* name;
    Currency YtdRow::*ytd;
};

// The position in this table is also the column's bit in YtdRow::nulls: CPFOWWAGE is 1, CPFAWWAGE
// 2, ACTUAL_AW_PAID 4, up to 8192 for AWCPFEMPER. The loader and the writer both walk it from the
// start, so a column added here gets its bit in both, but the order must stay that of the YtdRow
// declaration, which documents the bits.
const Column ytdColumns[] = {
    {"CPFOWWAGE", &YtdRow::CPFOWWAGE},   {"CPFAWWAGE", &YtdRow::CPFAWWAGE},   {"ACTUAL_AW_PAID", &YtdRow::ACTUAL_AW_PAID},
    {"EMPLOYEECPF", &YtdRow::EMPLOYEECPF}, {"EMPLOYERCPF", &YtdRow::EMPLOYERCPF}, {"NSPDAILY", &YtdRow::NSPDAILY},
    {"NSPRATE", &YtdRow::NSPRATE},       {"BONUSP", &YtdRow::BONUSP},         {"BONUSPEE", &YtdRow::BONUSPEE},
    {"BONUSPER", &YtdRow::BONUSPER},     {"OWCPFEMPEE", &YtdRow::OWCPFEMPEE}, {"OWCPFEMPER", &YtdRow::OWCPFEMPER},
    {"AWCPFEMPEE", &YtdRow::AWCPFEMPEE}, {"AWCPFEMPER", &YtdRow::AWCPFEMPER},
};

// Rounding happens only on the way to the database. The comparisons that decide whether a column
// changed use the unrounded amounts, so 100.004 against 100.00 counts as a change and is stored as
// 100.00.
QVariant stored(Currency amount) { return amount.rounded(2).toVariant(); }

bool run(db::Connection& conn, const QString& sql, const QVariantMap& binds, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError() + QStringLiteral(" SQL ") + sql;
    return false;
}

// The bind names must match the placeholders of `keyWhere` and of the INSERT in writeKeyedTable;
// callers add their value binds to the returned map.
QVariantMap keyBinds(const QString& emp, const PayKey& key)
{
    return {{QStringLiteral("EMPCODE"), emp}, {QStringLiteral("PERIOD"), key.first}, {QStringLiteral("CYCLE"), key.second}};
}

const QString keyWhere = QStringLiteral(" WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD AND CYCLE = :CYCLE");

// Deletes, inserts and column updates of a keyed table; `changed` lists the columns (with their new
// values) in which the two rows differ.
template <typename Row>
const Row* findKept(const CpfRecalcChangeable::Kept<Row>& kept, const PayKey& key)
{
    // Binary search, valid only while `kept` is sorted by PayKey, that is by period and then by
    // cycle.
    const auto it = std::lower_bound(kept.begin(), kept.end(), key,
                                     [](const std::pair<PayKey, Row>& entry, const PayKey& k) { return entry.first < k; });
    // lower_bound gives the first entry not less than the key, which may be a different one: with
    // P1 and P3 kept, a search for P2 stops at P3. The equality test turns that into null.
    return it != kept.end() && it->first == key ? &it->second : nullptr;
}

// A std::map iterates in key order, so the vector comes out sorted as findKept needs it.
template <typename Row>
CpfRecalcChangeable::Kept<Row> keep(const std::map<PayKey, Row>& rows)
{
    return CpfRecalcChangeable::Kept<Row>(rows.begin(), rows.end());
}

// `changed` gets a null `old` for a row that is new and must then return the values to insert; for
// an existing row it returns just the columns to update, and an empty map means that no statement
// is run. The first failing statement ends the work, with the earlier ones already executed, so
// the caller has to roll back.
template <typename Row>
bool writeKeyedTable(db::Connection& conn, const QString& table, const QString& emp,
                     const CpfRecalcChangeable::Kept<Row>& before, const std::map<PayKey, Row>& after,
                     const std::function<QVariantMap(const Row* old, const Row& now)>& changed, QString* error)
{
    // Keys that were kept but are gone from `after` are deleted first. A key present on both sides
    // is never deleted and inserted again; it goes through the update below.
    for (const auto& [key, row] : before) {
        if (!after.count(key) && !run(conn, QStringLiteral("DELETE FROM ") + table + keyWhere, keyBinds(emp, key), error))
            return false;
    }
    for (const auto& [key, row] : after) {
        const Row* old = findKept(before, key);
        const QVariantMap values = changed(old, row);
        QVariantMap binds = keyBinds(emp, key);
        QStringList parts;
        for (auto it = values.begin(); it != values.end(); ++it) {
            parts << it.key();
            // The V_ prefix keeps the value placeholders apart from the key placeholders EMPCODE,
            // PERIOD and CYCLE, which are bound in the same statement.
            binds.insert(QStringLiteral("V_") + it.key(), it.value());
        }
        // No kept row means the key was added. The INSERT runs even when `changed` returned
        // nothing, with the three key columns alone.
        if (!old) {
            QStringList marks;
            for (const QString& p : parts)
                marks << QStringLiteral(":V_") + p;
            // With the columns BONUS and BONUSP this gives "(EMPCODE, PERIOD, CYCLE, BONUS,
            // BONUSP) VALUES (:EMPCODE, :PERIOD, :CYCLE, :V_BONUS, :V_BONUSP)". The leading comma
            // belongs to the inserted part, so an empty list leaves valid SQL.
            const QString sql = QStringLiteral("INSERT INTO %1 (EMPCODE, PERIOD, CYCLE%2) VALUES (:EMPCODE, :PERIOD, :CYCLE%3)")
                                    .arg(table, parts.isEmpty() ? QString() : QStringLiteral(", ") + parts.join(QStringLiteral(", ")),
                                         marks.isEmpty() ? QString() : QStringLiteral(", ") + marks.join(QStringLiteral(", ")));
            if (!run(conn, sql, binds, error))
                return false;
        } else if (!parts.isEmpty()) {
            QStringList sets;
            for (const QString& p : parts)
                sets << p + QStringLiteral(" = :V_") + p;
            if (!run(conn, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + keyWhere,
                     binds, error))
                return false;
        }
    }
    return true;
}

} // namespace

// The queries are chained through `ok`: after a failure the later ones are not run, so `error`
// keeps the message of the first. `p` is emptied at the start and may be partly filled when the
// result is false.
bool LoadCpfRecalcParameters(db::Connection& conn, const QString& firstPeriod, const QString& lastPeriod,
                             CpfRecalcParameters& p, QString* error)
{
    p = {};
    const QVariantMap periods{{QStringLiteral("FIRST"), firstPeriod}, {QStringLiteral("LAST"), lastPeriod}};
    const QString inPeriods = QStringLiteral(" WHERE PERIOD >= :FIRST AND PERIOD <= :LAST");
    bool ok = forEachRow(conn, QStringLiteral("SELECT YEAR, RESTDAY_FUND, Deduct_MID_CPF FROM PAYPARA1"), {},
                          [&](const db::Query& q) {
                              p.payrollYears[text(q, "YEAR")] = {text(q, "RESTDAY_FUND"), text(q, "Deduct_MID_CPF")};
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT YEAR, OTTYPE, IS_FUND FROM PPARA_OT ORDER BY YEAR, OTTYPE, OT_DESC"), {},
                          [&](const db::Query& q) {
                              const QString year = text(q, "YEAR");
                              // emplace keeps the entry that is already there, so among rows with
                              // the same year and type the first in OT_DESC order counts. The same
                              // rule gives firstOvertimeFund the year's first row: after (Y1, A,
                              // fund F) and (Y1, B, fund G) it holds F, while overtimeFund holds
                              // both. Both results depend on the ORDER BY.
                              p.overtimeFund.emplace(std::pair{year, text(q, "OTTYPE")}, text(q, "IS_FUND"));
                              p.firstOvertimeFund.emplace(year, text(q, "IS_FUND"));
                          },
                          error);
    ok = ok && forEachRow(conn,
                          QStringLiteral("SELECT YEAR, SHIFT_STATUS, IS_FUND FROM PPARA_SF ORDER BY YEAR, SHIFT_STATUS, SHIFT_DESC"),
                          {},
                          [&](const db::Query& q) {
                              const QString year = text(q, "YEAR");
                              // As with overtime, emplace and the ORDER BY together decide which
                              // row counts: the first per year and status here, and the first of
                              // the whole year below.
                              p.shiftFund.emplace(std::pair{year, text(q, "SHIFT_STATUS")}, text(q, "IS_FUND"));
                              p.firstShiftFund.emplace(year, text(q, "IS_FUND"));
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT ALLOW_CODE, YEAR, IS_FUND FROM ALLOWNCE"), {},
                          [&](const db::Query& q) {
                              // Assignment, unlike the emplace used for overtime and shifts: if a
                              // code and year came twice, the row read last would stay.
                              p.allowanceFund[{text(q, "ALLOW_CODE"), text(q, "YEAR")}] = text(q, "IS_FUND");
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT PAY_GROUP, PERIOD, START_DATE, MID_DATE, END_DATE FROM PGRP_TRX") + inPeriods,
                          periods,
                          [&](const db::Query& q) {
                              p.payGroups[{text(q, "PAY_GROUP"), text(q, "PERIOD")}] = {
                                  q.asDate(QStringLiteral("START_DATE")), q.asDate(QStringLiteral("MID_DATE")),
                                  q.asDate(QStringLiteral("END_DATE"))};
                          },
                          error);
    ok = ok && forEachRow(conn,
                          QStringLiteral("SELECT YEAR, CO_REG, COMPANY_CODE, IS_CONVERTED, CONVERTPERIOD, PAID_1997_1998, "
                                         "BONUS_PERIOD FROM IR8APARA ORDER BY YEAR, CO_REG, COMPANY_CODE"),
                          {},
                          [&](const db::Query& q) {
                              p.ir8aPara.push_back({text(q, "YEAR"), text(q, "CO_REG"), text(q, "COMPANY_CODE"),
                                                    text(q, "IS_CONVERTED"), text(q, "CONVERTPERIOD"),
                                                    text(q, "PAID_1997_1998"), text(q, "BONUS_PERIOD")});
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT Period, Cycle, FLAG FROM CYCLE") + QStringLiteral(" WHERE Period >= :FIRST AND Period <= :LAST"),
                          periods,
                          [&](const db::Query& q) { p.cycleFlags[{text(q, "Period"), text(q, "Cycle")}] = text(q, "FLAG"); },
                          error);
    return ok && LoadCpfRateTables(conn, p.rates, error);
}

bool LoadCpfRecalcEmployees(db::Connection& conn, const QStringList& employees, std::vector<CpfRecalcEmployee>& staff,
                            QString* error)
{
    staff.clear();
    // The whole EMPLOYEE table is read and filtered here, so the SQL does not grow with the number
    // of employees asked for. A code asked for twice gives one entry, and a code that does not
    // exist is left out without an error.
    const QSet<QString> wanted(employees.begin(), employees.end());
    return forEachRow(
        conn,
        QStringLiteral("SELECT EMP_NO, DOB, PR_APPROVE_DATE, HIRED_DATE, TERMINATION_DATE, LAST_PAYMENT_DATE, FUND_LEVY, "
                       "CATEGORY, PAY_GROUP, IS_SEMI_MTH, ER_VOLNTRY_FUND, EE_VOLNTRY_FUND FROM EMPLOYEE ORDER BY EMP_NO"),
        {},
        [&](const db::Query& q) {
            const QString emp = text(q, "EMP_NO");
            if (!wanted.contains(emp))
                return;
            // The values are matched to the members of CpfRecalcEmployee by position. Neighbouring
            // members share a type, such as the five dates or the two voluntary rates (employer
            // first), so a swapped pair would still compile.
            staff.push_back({emp,
                             q.asDate(QStringLiteral("DOB")),
                             q.asDate(QStringLiteral("PR_APPROVE_DATE")),
                             q.asDate(QStringLiteral("HIRED_DATE")),
                             q.asDate(QStringLiteral("TERMINATION_DATE")),
                             q.asDate(QStringLiteral("LAST_PAYMENT_DATE")),
                             text(q, "FUND_LEVY"),
                             text(q, "CATEGORY"),
                             text(q, "PAY_GROUP"),
                             text(q, "IS_SEMI_MTH"),
                             rate(q, "ER_VOLNTRY_FUND"),
                             rate(q, "EE_VOLNTRY_FUND")});
        },
        error);
}

// Adds to `rows` without clearing them: detail items and later payments are appended, so loading
// the same employees twice would double them. The vector must not grow during the call, because
// `index` holds positions in it and `current` points into it.
bool LoadCpfRecalcRows(db::Connection& conn, const QString& firstPeriod, const QString& lastPeriod, const QString& from,
                       const QString& before, std::vector<CpfRecalcRows>& rows, QString* error)
{
    TextPool pool;
    std::map<QString, std::size_t> index;
    for (std::size_t i = 0; i < rows.size(); ++i)
        index[rows[i].employee.EMP_NO] = i;
    QVariantMap periods{{QStringLiteral("FIRST"), firstPeriod}, {QStringLiteral("LAST"), lastPeriod}};
    // FROM and BEFORE are bound only when the SQL built below contains their placeholders; the
    // same two emptiness tests in `codesOf` keep the binds and the conditions in step.
    if (!from.isEmpty())
        periods.insert(QStringLiteral("FROM"), from);
    if (!before.isEmpty())
        periods.insert(QStringLiteral("BEFORE"), before);
    // Every table has an index that begins with the employee code: a range reads only its rows.
    const auto codesOf = [&](const char* field) {
        QStringList conditions;
        if (!from.isEmpty())
            conditions << QStringLiteral("%1 >= :FROM").arg(QLatin1String(field));
        if (!before.isEmpty())
            conditions << QStringLiteral("%1 < :BEFORE").arg(QLatin1String(field));
        return conditions;
    };
    const auto inCodes = [&](const char* field) {
        QString where;
        for (const QString& condition : codesOf(field))
            where += QStringLiteral(" AND ") + condition;
        return where;
    };
    // The periods compared as text, so that no index of PERIOD is taken over the employee code's:
    // that would read the whole year for every range.
    const QString inPeriods = QStringLiteral(" WHERE PERIOD || '' >= :FIRST AND PERIOD || '' <= :LAST") + inCodes("EMPCODE");
    CpfRecalcRows* current = nullptr;
    // Points `current` at the employee of the row being read and returns false for a code outside
    // `rows`. Each callback has to call it before using `current`, which otherwise still refers to
    // the previous row's employee.
    const auto find = [&](const db::Query& q, const char* field) {
        const auto it = index.find(text(q, field));
        current = it == index.end() ? nullptr : &rows[it->second];
        return current != nullptr;
    };

    bool ok = forEachRow(conn,
                          QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, BASIC, TOTAL_NPL, SHIFTAMT, OTAMT, RESTAMT, CPF_WAGE, "
                                         "CPFEMPEE, CPFEMPER FROM P_HTRX") + inPeriods,
                          periods,
                          [&](const db::Query& q) {
                              if (!find(q, "EMPCODE"))
                                  return;
                              // Creates the header entry. This query must come before the detail
                              // queries, because they attach their items only to headers that
                              // exist.
                              PayHeader& h = current->headers[keyOf(q, pool)];
                              h.BASIC = money(q, "BASIC");
                              h.TOTAL_NPL = money(q, "TOTAL_NPL");
                              h.SHIFTAMT = money(q, "SHIFTAMT");
                              h.OTAMT = money(q, "OTAMT");
                              h.RESTAMT = money(q, "RESTAMT");
                              h.CPF_WAGE = money(q, "CPF_WAGE");
                              h.CPFEMPEE = money(q, "CPFEMPEE");
                              h.CPFEMPER = money(q, "CPFEMPER");
                          },
                          error);
    // The detail items of a header, in the key order of their tables.
    const auto details = [&](const QString& sql, std::vector<PayItem> PayHeader::*items, const char* codeField,
                             const char* amountField) {
        // `ok` is captured by reference and tested first, so once a query has failed the remaining
        // detail calls return false without touching the database.
        return ok
            && forEachRow(conn, sql, periods,
                          [&](const db::Query& q) {
                              if (!find(q, "EMPCODE"))
                                  return;
                              // Looked up with find instead of operator[], so that a detail item
                              // without a P_HTRX row is dropped and does not create an empty
                              // header.
                              const auto h = current->headers.find(keyOf(q, pool));
                              if (h != current->headers.end())
                                  (h->second.*items).push_back({codeField ? pool(text(q, codeField)) : QString(), money(q, amountField)});
                          },
                          error);
    };
    ok = details(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW") + inPeriods
                     + QStringLiteral(" ORDER BY EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE"),
                 &PayHeader::allowances, "ALLW_DED_CODE", "AMOUNT");
    ok = details(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, OTTYPE, OTAMT FROM P_DTRXOT") + inPeriods
                     + QStringLiteral(" ORDER BY EMPCODE, PERIOD, CYCLE, OTTYPE"),
                 &PayHeader::overtime, "OTTYPE", "OTAMT");
    ok = details(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT FROM P_DTRXSF") + inPeriods
                     + QStringLiteral(" ORDER BY EMPCODE, PERIOD, CYCLE, SHIFT_STATUS"),
                 &PayHeader::shifts, "SHIFT_STATUS", "SHIFTAMT");
    // Rest days have no code column here, hence the null `codeField` and an empty PayItem::code;
    // RESTDAY_TYPE serves only to order the items.
    ok = details(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, AMOUNT FROM P_DTRXRD") + inPeriods
                     + QStringLiteral(" ORDER BY EMPCODE, PERIOD, CYCLE, RESTDAY_TYPE"),
                 &PayHeader::restDays, nullptr, "AMOUNT");
    ok = ok && forEachRow(conn, QStringLiteral("SELECT * FROM YTDEMPL") + inPeriods, periods,
                          [&](const db::Query& q) {
                              if (!find(q, "EMPCODE"))
                                  return;
                              YtdRow& r = current->ytd[keyOf(q, pool)];
                              // Records which columns were null, since the amount alone does not
                              // show it. With CPFAWWAGE and EMPLOYEECPF null, `nulls` becomes 2 +
                              // 8 = 10. WriteCpfRecalcChanges reads the bits back in the same
                              // order.
                              unsigned bit = 1;
                              for (const Column& c : ytdColumns) {
                                  r.*(c.ytd) = money(q, c.name);
                                  if (q.isNull(QString::fromLatin1(c.name)))
                                      r.nulls |= bit;
                                  bit <<= 1;
                              }
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT * FROM EMPBONUS") + inPeriods, periods,
                          [&](const db::Query& q) {
                              if (find(q, "EMPCODE"))
                                  current->bonus[keyOf(q, pool)] = {money(q, "BONUS"), text(q, "BONUSP"), money(q, "ACT_AWCPFEMPEE"),
                                                              money(q, "ACT_AWCPFEMPER")};
                          },
                          error);
    ok = ok && forEachRow(conn, QStringLiteral("SELECT EMP_NO, PERIOD, EE_VOL, ER_VOL FROM EMPVOL WHERE PERIOD || '' >= :FIRST AND PERIOD || '' <= :LAST")
                                         + inCodes("EMP_NO"), periods,
                          [&](const db::Query& q) {
                              // VoluntaryRates takes the employee's rate first, the reverse of the
                              // order in CpfRecalcEmployee; both have the same type, so the
                              // compiler would not notice a swap.
                              if (find(q, "EMP_NO"))
                                  current->voluntary[pool(text(q, "PERIOD"))] = {rate(q, "EE_VOL"), rate(q, "ER_VOL")};
                          },
                          error);
    // The run's months select on PPERIOD, not on PERIOD, so an entry's PERIOD may lie outside the
    // range that was loaded.
    ok = ok && forEachRow(conn,
                          QStringLiteral("SELECT EMPCODE, PPERIOD, PERIOD, CPFWAGE, CPFEE, CPFER FROM CPFTRX "
                                         "WHERE PPERIOD || '' >= :FIRST AND PPERIOD || '' <= :LAST") + inCodes("EMPCODE"),
                          periods,
                          [&](const db::Query& q) {
                              if (find(q, "EMPCODE"))
                                  current->paidLater.push_back({text(q, "PPERIOD"), text(q, "PERIOD"), money(q, "CPFWAGE"),
                                                                money(q, "CPFEE"), money(q, "CPFER")});
                          },
                          error);
    // MEMO has no period, so the period binds are removed and at most FROM and BEFORE remain. An
    // empty map therefore means that there is no bound at all, and the WHERE is left out.
    QVariantMap codes = periods;
    codes.remove(QStringLiteral("FIRST"));
    codes.remove(QStringLiteral("LAST"));
    ok = ok && forEachRow(conn, QStringLiteral("SELECT EMPCODE, MEMO FROM MEMO")
                                         + (codes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + codesOf("EMPCODE").join(QStringLiteral(" AND "))),
                          codes,
                          [&](const db::Query& q) {
                              // Assigning sets the optional even when the text is empty. A set
                              // memo tells the writer that the employee already has a MEMO row, so
                              // that it does not insert another.
                              if (find(q, "EMPCODE"))
                                  current->memo = q.asString(QStringLiteral("MEMO"));
                          },
                          error);
    return ok;
}

// Copies the changeable rows by value, so later changes to `rows` do not reach the copy. Of the
// headers it takes just CPF_WAGE, which spares copying their lists of pay items.
CpfRecalcChangeable CpfRecalcChangeable::Of(const CpfRecalcRows& rows)
{
    CpfRecalcChangeable kept{keep(rows.ytd), keep(rows.bonus), {}, rows.memo};
    kept.cpfWages.reserve(rows.headers.size());
    for (const auto& [key, header] : rows.headers)
        kept.cpfWages.emplace_back(key, header.CPF_WAGE);
    return kept;
}

void CpfRecalcChangeable::RestoreInto(CpfRecalcRows& rows) const
{
    // The maps are replaced whole: rows added since the copy disappear and rows erased since then
    // come back, which restoring value by value would not achieve.
    rows.ytd = std::map<PayKey, YtdRow>(ytd.begin(), ytd.end());
    rows.bonus = std::map<PayKey, BonusRow>(bonus.begin(), bonus.end());
    rows.memo = memo;
    for (auto& [key, header] : rows.headers) {
        // Headers are not added or removed here; one without a kept wage keeps its present
        // CPF_WAGE.
        if (const Currency* wage = findKept(cpfWages, key))
            header.CPF_WAGE = *wage;
    }
}

// Adds a bonus row to a copy that was taken after the row had left the map, so that RestoreInto
// brings it back. It inserts at the sorted position, P2 between P1 and P3, because appending would
// break the search in findKept. It does not replace an entry, so the key should not be in the copy
// yet.
void CpfRecalcChangeable::KeepBonus(const PayKey& key, const BonusRow& row)
{
    const auto at = std::lower_bound(bonus.begin(), bonus.end(), key,
                                     [](const std::pair<PayKey, BonusRow>& entry, const PayKey& k) { return entry.first < k; });
    bonus.emplace(at, key, row);
}

// `before` must be the copy of this same employee's rows. The tables are written one after the
// other and the first failure returns at once, leaving the statements already run for the caller's
// transaction to undo.
bool WriteCpfRecalcChanges(db::Connection& conn, const CpfRecalcChangeable& before, const CpfRecalcRows& after,
                           QString* error)
{
    const QString& emp = after.employee.EMP_NO;
    const bool ytdOk = writeKeyedTable<YtdRow>(
        conn, QStringLiteral("YTDEMPL"), emp, before.ytd, after.ytd,
        [](const YtdRow* old, const YtdRow& now) {
            QVariantMap values;
            for (const Column& c : ytdColumns) {
                if (!old || old->*(c.ytd) != now.*(c.ytd))
                    values.insert(QString::fromLatin1(c.name), stored(now.*(c.ytd)));
            }
            // A new row already carries each column, and a row without a changed amount is left
            // alone: nulls by themselves do not cause an update.
            if (!old || values.isEmpty())
                return values;
            // The row is being updated anyway, so its null columns are written along with the
            // changed ones. If CPFOWWAGE goes from 100 to 120 and `nulls` is 2, the update sets
            // CPFOWWAGE to 120 and also CPFAWWAGE to its present amount.
            unsigned bit = 1;
            for (const Column& c : ytdColumns) {
                if (old->nulls & bit)
                    values.insert(QString::fromLatin1(c.name), stored(now.*(c.ytd)));
                bit <<= 1;
            }
            return values;
        },
        error);
    if (!ytdOk)
        return false;
    const bool bonusOk = writeKeyedTable<BonusRow>(
        conn, QStringLiteral("EMPBONUS"), emp, before.bonus, after.bonus,
        [](const BonusRow* old, const BonusRow& now) {
            QVariantMap values;
            if (!old || old->BONUS != now.BONUS)
                values.insert(QStringLiteral("BONUS"), stored(now.BONUS));
            if (!old || old->BONUSP != now.BONUSP)
                values.insert(QStringLiteral("BONUSP"), now.BONUSP);
            if (!old || old->ACT_AWCPFEMPEE != now.ACT_AWCPFEMPEE)
                values.insert(QStringLiteral("ACT_AWCPFEMPEE"), stored(now.ACT_AWCPFEMPEE));
            if (!old || old->ACT_AWCPFEMPER != now.ACT_AWCPFEMPER)
                values.insert(QStringLiteral("ACT_AWCPFEMPER"), stored(now.ACT_AWCPFEMPER));
            return values;
        },
        error);
    if (!bonusOk)
        return false;
    for (const auto& [key, header] : after.headers) {
        const Currency* old = findKept(before.cpfWages, key);
        // Only headers that were in the copy and whose wage differs are updated; P_HTRX rows are
        // neither inserted nor deleted here.
        if (!old || *old == header.CPF_WAGE)
            continue;
        QVariantMap binds = keyBinds(emp, key);
        binds.insert(QStringLiteral("CPF_WAGE"), stored(header.CPF_WAGE));
        if (!run(conn, QStringLiteral("UPDATE P_HTRX SET CPF_WAGE = :CPF_WAGE") + keyWhere, binds, error))
            return false;
    }
    // A memo is written only when the employee had none before. Changed text of an existing memo
    // is not stored by this function.
    if (after.memo && !before.memo)
        return run(conn, QStringLiteral("INSERT INTO MEMO (EMPCODE, MEMO) VALUES (:EMPCODE, :MEMO)"),
                   {{QStringLiteral("EMPCODE"), emp}, {QStringLiteral("MEMO"), *after.memo}}, error);
    return true;
}

} // namespace setup
