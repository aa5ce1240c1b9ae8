/*
 * Reads the year's share option gains in one query and adds an employee's share of them to the
 * income-year record. The loaded list may hold many employees, and AddShareOptionGains picks the
 * matching rows by number.
 */
#include "ShareOptionGains.h"

#include "platform/db/Query.h"

bool LoadShareGains(db::Connection& conn, const QString& year, const QString& companyCode,
                    std::vector<ShareGainRow>& rows, QString* error)
{
    rows.clear();
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMP_NO, GROSS_SOG ,DATE_SOG,SHARE_TYPE FROM APPD8B WHERE YEAR = :YEAR AND "
                             "COALESCE(GROSS_SOG, 0) <> 0"));
    // The same test guards the bind below, so placeholder and value come and go together.
    if (!companyCode.isEmpty())
        q.addLine(QStringLiteral("AND COMPANY_CODE = :COMPANY_CODE"));
    q.addLine(QStringLiteral("ORDER BY EMP_NO"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!companyCode.isEmpty())
        q.bind(QStringLiteral("COMPANY_CODE"), companyCode);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        rows.push_back({q.asString(QStringLiteral("EMP_NO")), Currency::fromVariant(q.value(QStringLiteral("GROSS_SOG"))),
                        q.asDate(QStringLiteral("DATE_SOG")), q.asString(QStringLiteral("SHARE_TYPE")).trimmed()});
    }
    return true;
}

void AddShareOptionGains(Ir8aRecord& record, const std::vector<ShareGainRow>& rows, bool mainRowIdNosE,
                         bool roundDown)
{
    const QDate cutOff(2003, 1, 1);
    for (const ShareGainRow& row : rows) {
        if (row.EMP_NO != record.EMPCODE)
            continue;
        // A row without a valid date counts as older unless its type is "ESOW". A date of 1
        // January 2003 itself is already on the newer side.
        if (row.SHARE_TYPE == QLatin1String("ESOW") || (row.DATE_SOG.isValid() && row.DATE_SOG >= cutOff)) {
            record.PROFIT += row.GROSS_SOG;
            record.PROFIT_AFTER_2003 += row.GROSS_SOG;
        } else if (mainRowIdNosE) {
            record.PROFIT_BEFORE_2003 += row.GROSS_SOG;
        }
    }
    // Rounded once after summing: rounding down, 10.60 + 10.60 gives 21, where rounding each gain
    // would give 20.
    record.PROFIT_AFTER_2003 = RoundAmount(record.PROFIT_AFTER_2003, roundDown);
    record.PROFIT_BEFORE_2003 = RoundAmount(record.PROFIT_BEFORE_2003, roundDown);
}
