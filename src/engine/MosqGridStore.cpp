/*
 * Reads one year's "MOSQ" rows into memory and writes single rows back, found by year, employee
 * and category. A loaded row carries those key fields, which the update and the delete bind again,
 * so an edited row must keep them unchanged. Database errors go into the caller's optional error
 * text.
 */
#include "MosqGridStore.h"

#include "platform/db/Query.h"
#include "shell/DbHelpers.h"

namespace {

// Gives false in every case, so a caller can report and leave in one return statement.
bool failed(const db::Query& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

void bindKey(db::Query& q, const MosqGridRow& row)
{
    q.bind(QStringLiteral("YEAR"), row.fund.YEAR);
    q.bind(QStringLiteral("EMP_NO"), row.fund.EMP_NO);
    q.bind(QStringLiteral("CATEGORY"), row.fund.CATEGORY);
}

} // namespace

bool LoadMosqGridRows(db::Connection& connection, const QString& year, std::vector<MosqGridRow>& rows, QString* error)
{
    // Cleared before the query runs, so a failed open leaves the caller with no rows rather than
    // the previous year's.
    rows.clear();
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT CONTR_FUND.YEAR, CONTR_FUND.EMP_NO, CONTR_FUND.CATEGORY, CODE1_AMT, CODE2_AMT, "
                            "TOTAL_AMT, ADJUST, EMPLOYEE.EMP_NAME FROM CONTR_FUND LEFT JOIN EMPLOYEE ON "
                            "EMPLOYEE.EMP_NO = CONTR_FUND.EMP_NO WHERE CONTR_FUND.YEAR = :YEAR AND "
                            "CONTR_FUND.CATEGORY = 'MOSQ' ORDER BY CONTR_FUND.EMP_NO"));
    q.bind(QStringLiteral("YEAR"), year);
    if (!q.open())
        return failed(q, error);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        MosqGridRow row;
        row.fund.YEAR = q.asString(QStringLiteral("YEAR"));
        row.fund.EMP_NO = q.asString(QStringLiteral("EMP_NO"));
        row.fund.CATEGORY = q.asString(QStringLiteral("CATEGORY"));
        row.fund.CODE1_AMT = Currency::fromVariant(q.value(QStringLiteral("CODE1_AMT")));
        row.fund.CODE2_AMT = Currency::fromVariant(q.value(QStringLiteral("CODE2_AMT")));
        row.fund.TOTAL_AMT = Currency::fromVariant(q.value(QStringLiteral("TOTAL_AMT")));
        row.fund.ADJUST = q.asString(QStringLiteral("ADJUST")) == QLatin1String("T");
        row.EMP_NAME = q.asString(QStringLiteral("EMP_NAME"));
        rows.push_back(row);
    }
    return true;
}

bool SaveMosqGridRow(db::Connection& connection, const MosqGridRow& row, QString* error)
{
    db::Query q(connection);
    // TOTAL_AMT is not written: an edit only shifts money between the two parts.
    q.setSql(QStringLiteral("UPDATE CONTR_FUND SET CODE1_AMT = :CODE1_AMT, CODE2_AMT = :CODE2_AMT, ADJUST = :ADJUST "
                            "WHERE YEAR = :YEAR AND EMP_NO = :EMP_NO AND CATEGORY = :CATEGORY"));
    bindKey(q, row);
    q.bind(QStringLiteral("CODE1_AMT"), row.fund.CODE1_AMT.toVariant());
    q.bind(QStringLiteral("CODE2_AMT"), row.fund.CODE2_AMT.toVariant());
    // Only a stored "T" makes GenerateMosqSplit keep the row; any other value leaves it open to
    // the rebuild's delete.
    q.bind(QStringLiteral("ADJUST"), row.fund.ADJUST ? QStringLiteral("T") : QString());
    if (!q.exec())
        return failed(q, error);
    // An update that matches no row still runs without an error, so only the row count shows that
    // the row has gone.
    if (q.rowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("Employee# %1: the record was deleted by another user.").arg(row.fund.EMP_NO);
        return false;
    }
    return true;
}

bool DeleteMosqGridRow(db::Connection& connection, const MosqGridRow& row, QString* error)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("DELETE FROM CONTR_FUND WHERE YEAR = :YEAR AND EMP_NO = :EMP_NO AND CATEGORY = :CATEGORY"));
    bindKey(q, row);
    // Unlike the save, a delete that finds no row counts as success.
    return q.exec() || failed(q, error);
}
