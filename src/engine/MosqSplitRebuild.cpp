/*
 * Replaces the year's computed split rows: it reads the summed deductions and the user's own rows,
 * lets BuildMosqSplit compute the new ones, then deletes and inserts in one transaction. All
 * reading and computing comes before the first write, so a bad split ends the run with the table
 * untouched. In multi-company mode the same company and period limits apply to the deductions read
 * and to the rows deleted.
 */
#include "MosqSplitRebuild.h"

#include "MosqSplit.h"
#include "platform/db/InsertRows.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"

namespace {

// Puts the failing statement after the database's message, so the user's error text shows both.
RunResult failed(const QString& error, const QString& sql)
{
    return RunResult::Failure(error + QStringLiteral(" SQL : ") + sql);
}

RunResult fail(db::Query& q) { return failed(q.lastError(), q.sql()); }

// In multi-company mode the rebuild covers the employees the selected company paid in the year.
QString companyEmployees()
{
    // Meant to be embedded in another statement, which must then bind COMPANY_CODE, PERIOD1 and
    // PERIOD2 itself.
    return QStringLiteral("SELECT P_HTRX.EMPCODE FROM P_HTRX WHERE P_HTRX.COMPANY = :COMPANY_CODE AND "
                          "P_HTRX.PERIOD >= :PERIOD1 AND P_HTRX.PERIOD <= :PERIOD2");
}

} // namespace

RunResult GenerateMosqSplit(db::Connection& connection, const shell::WorkingContext& context, RunFeedback& feedback)
{
    const bool multi = context.MultiCompany;
    const QVariantMap periods{{QStringLiteral("PERIOD1"), context.FirstPeriod()},
                              {QStringLiteral("PERIOD2"), context.LastPeriod()}};

    db::Query wwQueryALLW(connection);
    // COUNT(AMOUNT) skips nulls and COUNT(*) does not, so one null among three pay rows gives 2
    // against 3 and the whole sum becomes null. A plain SUM would skip the null silently and the
    // split would rest on a partial amount.
    wwQueryALLW.addLine(QStringLiteral("SELECT P_DTRXAW.EMPCODE, P_DTRXAW.PERIOD, CASE WHEN COUNT(P_DTRXAW.AMOUNT) = "
                                       "COUNT(*) THEN SUM(P_DTRXAW.AMOUNT) END AS AMOUNT FROM P_DTRXAW"));
    if (multi)
        wwQueryALLW.addLine(QStringLiteral("JOIN P_HTRX ON P_HTRX.EMPCODE = P_DTRXAW.EMPCODE AND P_HTRX.PERIOD = "
                                           "P_DTRXAW.PERIOD AND P_HTRX.CYCLE = P_DTRXAW.CYCLE AND "
                                           "P_HTRX.COMPANY = :COMPANY_CODE"));
    wwQueryALLW.addLine(QStringLiteral("WHERE P_DTRXAW.PERIOD >= :PERIOD1 AND P_DTRXAW.PERIOD <= :PERIOD2 AND "
                                       "P_DTRXAW.ALLW_DED_CODE = 'MOSQ'"));
    // The sort also fixes the order of the new rows and of the messages, since BuildMosqSplit
    // works through the deductions as they come.
    wwQueryALLW.addLine(QStringLiteral("GROUP BY P_DTRXAW.EMPCODE, P_DTRXAW.PERIOD ORDER BY P_DTRXAW.EMPCODE, P_DTRXAW.PERIOD"));
    wwQueryALLW.bindAll(periods);
    if (multi)
        wwQueryALLW.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    if (!wwQueryALLW.open())
        return fail(wwQueryALLW);
    std::vector<MosqDeductionRow> deductions;
    for (bool more = wwQueryALLW.first(); more && !wwQueryALLW.eof(); more = wwQueryALLW.next()) {
        MosqDeductionRow d{wwQueryALLW.asString(QStringLiteral("EMPCODE")), wwQueryALLW.asString(QStringLiteral("PERIOD")), {}};
        // A null stays an empty optional, which BuildMosqSplit reports instead of counting it as
        // zero.
        if (!wwQueryALLW.isNull(QStringLiteral("AMOUNT")))
            d.amount = Currency::fromVariant(wwQueryALLW.value(QStringLiteral("AMOUNT")));
        deductions.push_back(d);
    }

    db::Query kept(connection);
    // Not limited to the selected company: rows of employees without a deduction in this run are
    // simply not used. The rest stop BuildMosqSplit from making a second row beside the one that
    // is kept.
    kept.setSql(QStringLiteral("SELECT EMP_NO, CODE1_AMT, CODE2_AMT, TOTAL_AMT FROM CONTR_FUND WHERE YEAR = :YEAR AND "
                               "CATEGORY = 'MOSQ' AND ADJUST = 'T'"));
    kept.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (!kept.open())
        return fail(kept);
    std::vector<ContrFundRow> adjusted;
    for (bool more = kept.first(); more && !kept.eof(); more = kept.next()) {
        ContrFundRow r;
        r.YEAR = context.IncomeYear;
        r.EMP_NO = kept.asString(QStringLiteral("EMP_NO"));
        r.CODE1_AMT = Currency::fromVariant(kept.value(QStringLiteral("CODE1_AMT")));
        r.CODE2_AMT = Currency::fromVariant(kept.value(QStringLiteral("CODE2_AMT")));
        r.TOTAL_AMT = Currency::fromVariant(kept.value(QStringLiteral("TOTAL_AMT")));
        r.ADJUST = true;
        adjusted.push_back(r);
    }

    const MosqSplitResult split = BuildMosqSplit(context.IncomeYear, deductions, adjusted);
    QStringList lines;
    // Messages go out before the error is checked, so the user sees them even when the split is
    // refused.
    for (const EngineIssue& issue : split.messages) {
        lines << issue.messageLine();
        feedback.AddMessage(lines.back());
    }
    // Every return from here on goes through this, so successes and failures both carry the
    // message lines.
    auto withLines = [&](RunResult result) {
        result.Lines = lines;
        return result;
    };
    if (!split.error.isEmpty())
        return withLines(RunResult::Failure(split.error));

    // Returns before the commit count on the transaction being undone when tx goes out of scope;
    // that keeps the old rows if a later insert fails.
    db::Transaction tx(connection);
    if (!tx.isOpen())
        return withLines(RunResult::Failure(connection.lastError()));
    db::Query remove(connection);
    // Rows are inserted below with a null ADJUST, and in SQL a null compared with 'T' is neither
    // true nor false. Without COALESCE those rows would survive the delete and the next run would
    // insert them again.
    remove.addLine(QStringLiteral("DELETE FROM CONTR_FUND WHERE YEAR = :YEAR AND CATEGORY = 'MOSQ' AND "
                                  "COALESCE(ADJUST, '') <> 'T'"));
    if (multi)
        remove.addLine(QStringLiteral("AND EMP_NO IN (") + companyEmployees() + QStringLiteral(")"));
    remove.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (multi) {
        remove.bindAll(periods);
        remove.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
    }
    if (!remove.exec())
        return withLines(fail(remove));

    db::InsertRows insert(connection, QStringLiteral("CONTR_FUND"),
                          {QStringLiteral("YEAR"), QStringLiteral("EMP_NO"), QStringLiteral("CATEGORY"),
                           QStringLiteral("CODE1_AMT"), QStringLiteral("CODE2_AMT"), QStringLiteral("TOTAL_AMT"),
                           QStringLiteral("ADJUST")});
    for (const ContrFundRow& row : split.rows)
        if (!insert.add({row.YEAR, row.EMP_NO, row.CATEGORY, row.CODE1_AMT.toVariant(), row.CODE2_AMT.toVariant(),
                         row.TOTAL_AMT.toVariant(), QVariant()}))
            return withLines(failed(insert.lastError(), insert.failedSql()));
    // Finishing can fail as well, so it is checked before the commit.
    if (!insert.finish())
        return withLines(failed(insert.lastError(), insert.failedSql()));
    if (!tx.commit())
        return withLines(RunResult::Failure(connection.lastError()));
    return withLines(RunResult::Success());
}
