/*
 * Builds query text and its extra bind values without touching the database. BuildNextYearQuery
 * picks one of two builders by company code, and each covers both the pay-item and the bonus form.
 * The result columns have the same names either way, so the caller can read them alike.
 */
#include "engine/NextYearQuery.h"

namespace {

// Returns no binds, because the period limits are the only parameters and the caller supplies
// them.
PeriodQueryText BuildPlainPeriodQuery(bool payItems)
{
    if (payItems)
        return {{QStringLiteral("SELECT EMPCODE, ALLW_DED_CODE, PERIOD, SUM(AMOUNT) AS AMOUNT"),
                 QStringLiteral("FROM P_DTRXAW"), QStringLiteral("WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2"),
                 QStringLiteral("GROUP BY EMPCODE, PERIOD, ALLW_DED_CODE"),
                 QStringLiteral("ORDER BY EMPCODE, PERIOD, ALLW_DED_CODE")},
                {}};
    return {{QStringLiteral("SELECT EMPCODE, PERIOD, SUM(BONUSP) AS BONUSP, SUM(BONUSPEE) AS BONUSPEE, "
                            "SUM(BONUSPER) AS BONUSPER"),
             QStringLiteral("FROM YTDEMPL"), QStringLiteral("WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2"),
             QStringLiteral("GROUP BY EMPCODE, PERIOD"), QStringLiteral("ORDER BY EMPCODE, PERIOD")},
            {}};
}

PeriodQueryText BuildCompanyPeriodQuery(bool payItems, const QString& companyCode)
{
    // Both tables are joined to P_HTRX on the same three columns, so one template serves them: arg
    // replaces every %1 with the table name. The prefix is needed because EMPCODE, PERIOD and
    // CYCLE exist on both sides of the join.
    const QString t = payItems ? QStringLiteral("P_DTRXAW") : QStringLiteral("YTDEMPL");
    const QString select =
        payItems ? QStringLiteral("SELECT %1.EMPCODE, %1.ALLW_DED_CODE, %1.PERIOD, SUM(%1.AMOUNT) AS AMOUNT")
                 : QStringLiteral("SELECT %1.EMPCODE, %1.PERIOD, SUM(%1.BONUSP) AS BONUSP, SUM(%1.BONUSPEE) AS BONUSPEE, "
                                  "SUM(%1.BONUSPER) AS BONUSPER");
    // One list serves GROUP BY and ORDER BY, so the two cannot drift apart.
    const QString order = payItems ? QStringLiteral("%1.EMPCODE, %1.PERIOD, %1.ALLW_DED_CODE")
                                   : QStringLiteral("%1.EMPCODE, %1.PERIOD");
    // The company is tested on P_HTRX, matched by employee, cycle and period, so an employee's
    // amounts count only for the cycles that company paid.
    return {{select.arg(t), QStringLiteral("FROM %1, P_HTRX").arg(t),
             QStringLiteral("WHERE %1.EMPCODE = P_HTRX.EMPCODE AND %1.CYCLE = P_HTRX.CYCLE AND "
                            "%1.PERIOD = P_HTRX.PERIOD")
                 .arg(t),
             QStringLiteral("AND %1.PERIOD >= :PERIOD1 AND %1.PERIOD <= :PERIOD2").arg(t),
             QStringLiteral("AND P_HTRX.COMPANY = :COMPANY_CODE"), QStringLiteral("GROUP BY ") + order.arg(t),
             QStringLiteral("ORDER BY ") + order.arg(t)},
            {{QStringLiteral("COMPANY_CODE"), companyCode}}};
}

}  // namespace

PeriodQueryText BuildNextYearQuery(QChar kind, const QString& companyCode)
{
    const bool payItems = kind == QLatin1Char('0');
    return companyCode.isEmpty() ? BuildPlainPeriodQuery(payItems) : BuildCompanyPeriodQuery(payItems, companyCode);
}
