/*
 * Collects one employee's IRDX8A figures for a page of the form. LoadPageAmounts reads either the
 * record of a single batch letter or, for "Z", the original plus its amendments added up. Its
 * helper readRecords returns the rows in a fixed order, on which the choice of first and last
 * record depends, and GetValue cuts the income figures to whole dollars unless rounding is off.
 */
#include "Ir8aPageData.h"

#include "Ir8aCellRules.h"
#include "platform/db/Query.h"

#include <vector>

namespace ir8a {

namespace {

// A null `revision` means no filter on it. A query that fails to open gives an empty list, so the
// caller sees the same as for no record.
std::vector<QVariantMap> readRecords(db::Connection& connection, const QString& year, const QString& empNo,
                                     const QString& document, const int* revision) {
    db::Query q(connection);
    q.addLine(
        QStringLiteral("SELECT *  FROM IRDX8A WHERE YEAR=:YEAR AND EMPCODE=:EMP_NO AND DOCUMENT=:DOCUMENT "));
    if (revision) {
        q.addLine(QStringLiteral(" and Revision =:Revision "));
        q.bind(QStringLiteral("Revision"), *revision);
    }
    // Employee and year are fixed by the filter, so REC_ID and then REVISION set the order that
    // front() and back() rely on.
    q.addLine(QStringLiteral("ORDER BY EMPCODE, YEAR, REC_ID, REVISION"));
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("EMP_NO"), empNo);
    q.bind(QStringLiteral("DOCUMENT"), document);
    std::vector<QVariantMap> rows;
    if (!q.open())
        return rows;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QVariantMap row;
        // Keys are stored in upper case so that the lookups by name work whatever case the driver
        // reports.
        for (const QString& f : q.fieldNames())
            row.insert(f.toUpper(), q.value(f));
        rows.push_back(row);
    }
    return rows;
}

Currency amount(const QVariantMap& row, const char* column) {
    return Currency::fromVariant(row.value(QString::fromLatin1(column)));
}

} // namespace

PageAmounts LoadPageAmounts(db::Connection& connection, const QString& year, const QString& empNo,
                            const QString& batchLetter, int batchRevision, bool noRounding) {
    PageAmounts page;
    // Assigns every amount and the remark from one row. The fund and accrued amounts stay exact;
    // the three income figures go through GetValue.
    const auto take = [&page, noRounding](const QVariantMap& row) {
        page.FundPaidByEmployer = amount(row, "FUND_PAID_EMPLOYER");
        page.AccruedTo1992 = amount(row, "ACCRUED_1");
        page.AccruedFrom1993 = amount(row, "ACCRUED_2");
        page.ExemptIncome = GetValue(amount(row, "EXEMPT_INCOME"), noRounding);
        page.IncBorneEmployee = GetValue(amount(row, "INC_BORNE_EE"), noRounding);
        page.IncBorneEmployer = GetValue(amount(row, "INC_BORNE_ER"), noRounding);
        page.FundRemark = row.value(QStringLiteral("REMARK")).toString();
    };
    if (batchLetter != QLatin1String("Z")) {
        // The revision matters for amendments alone; with other letters batchRevision is ignored
        // and the first row is used.
        const bool amendment = batchLetter == QLatin1String("A");
        const std::vector<QVariantMap> rows =
            readRecords(connection, year, empNo, batchLetter, amendment ? &batchRevision : nullptr);
        if (!rows.empty())
            page.Record = rows.front();
        take(page.Record);
        return page;
    }
    const std::vector<QVariantMap> original =
        readRecords(connection, year, empNo, QStringLiteral("O"), nullptr);
    // Without an original an empty row is used, so the amendments are added to the amounts that
    // row yields.
    take(original.empty() ? QVariantMap() : original.front());
    const std::vector<QVariantMap> amendments =
        readRecords(connection, year, empNo, QStringLiteral("A"), nullptr);
    // Each row is cut before it is added, so 100.60 and 50.70 give 100 + 50 = 150 and not 151.
    for (const QVariantMap& row : amendments) {
        page.FundPaidByEmployer += amount(row, "FUND_PAID_EMPLOYER");
        page.IncBorneEmployer += GetValue(amount(row, "INC_BORNE_ER"), noRounding);
        page.IncBorneEmployee += GetValue(amount(row, "INC_BORNE_EE"), noRounding);
        page.AccruedTo1992 += amount(row, "ACCRUED_1");
        page.AccruedFrom1993 += amount(row, "ACCRUED_2");
        page.ExemptIncome += GetValue(amount(row, "EXEMPT_INCOME"), noRounding);
    }
    if (!amendments.empty()) {
        page.Record = amendments.back();
        // The last amendment's remark replaces the original's only when it has text.
        const QString remark = page.Record.value(QStringLiteral("REMARK")).toString();
        if (!remark.isEmpty())
            page.FundRemark = remark;
    }
    return page;
}

} // namespace ir8a
