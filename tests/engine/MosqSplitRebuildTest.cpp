// The rebuild of the year's MOSQ/MENDAKI split over the demo company: the year's rows are replaced,
// overwritten rows and other years survive, and a failing split writes nothing.
#include "CpfDemoFixture.h"
#include "engine/MosqSplitRebuild.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/RecordingRunFeedback.h"

using cpf_demo::contextFor;

namespace {

// Returns the first column of every row as text, so each query must pack what it compares into one
// expression. The check on open is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
QStringList rows(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    QStringList out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out << q.value(0).toString();
    return out;
}

// A failing ASSERT leaves only this helper; the calling test is marked as failed but carries on.
void exec(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.setSql(sql);
    ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
}

// One text per employee with the total at two decimals, in the same form and order as the query on
// the deductions that it is compared with.
const char* const splitRows = "SELECT EMP_NO || ' ' || printf('%.2f', TOTAL_AMT) FROM CONTR_FUND WHERE YEAR = '2022' "
                              "ORDER BY EMP_NO";

class MosqRebuild : public cpf_demo::DemoCompany {
protected:
    RunResult rebuild() { return GenerateMosqSplit(*conn, contextFor(QStringLiteral("MASTER")), feedback); }
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(MosqRebuild, BuildsOneRowPerMosqPayerWhoseTotalIsTheYearsDeductions)
{
    db::Transaction undo(*conn);
    const RunResult first = rebuild();
    ASSERT_TRUE(first.IsOk()) << first.Message.toStdString();
    EXPECT_EQ(feedback.lines, first.Lines);
    // Deductions are stored as negative amounts, so the sum is negated to match the positive
    // totals of the split. It is taken straight from the pay rows and owes nothing to the rebuild.
    const QStringList expected = rows(*conn, QStringLiteral(
        "SELECT EMPCODE || ' ' || printf('%.2f', -SUM(AMOUNT)) FROM P_DTRXAW WHERE ALLW_DED_CODE = 'MOSQ' AND "
        "PERIOD LIKE '2022%' GROUP BY EMPCODE ORDER BY EMPCODE"));
    // Two empty lists would compare equal, so the demo must have at least one payer.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(rows(*conn, QString::fromLatin1(splitRows)), expected);
    // Counts the rows that break the rule: the two parts must add up to the total, to four
    // decimals, and neither may be negative.
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND WHERE ROUND(CODE1_AMT + CODE2_AMT - TOTAL_AMT, 4) "
                                         "<> 0 OR CODE1_AMT < 0 OR CODE2_AMT < 0")),
              QStringList{"0"});
    // A second run gives the same rows, not doubled amounts.
    ASSERT_TRUE(rebuild().IsOk());
    EXPECT_EQ(rows(*conn, QString::fromLatin1(splitRows)), expected);
}

TEST_F(MosqRebuild, OverwrittenRowsAndOtherYearsSurviveWhileStaleRowsGo)
{
    db::Transaction undo(*conn);
    ASSERT_TRUE(rebuild().IsOk());
    const QString payer = rows(*conn, QStringLiteral("SELECT MIN(EMP_NO) FROM CONTR_FUND WHERE YEAR = '2022'")).value(0);
    ASSERT_FALSE(payer.isEmpty());
    // The overwritten row still adds up, because CODE2_AMT takes whatever CODE1_AMT leaves of the
    // total. Otherwise the rebuild would stop with an error.
    exec(*conn, QStringLiteral("UPDATE CONTR_FUND SET CODE1_AMT = 1, CODE2_AMT = TOTAL_AMT - 1, ADJUST = 'T' "
                               "WHERE YEAR = '2022' AND EMP_NO = '%1'").arg(payer));
    // The 2021 row must survive because it belongs to another year. The 2022 row of E00002 carries
    // no ADJUST mark and must go.
    exec(*conn, QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT) "
                               "VALUES ('2021', 'E00001', 'MOSQ', 5, 5, 10), ('2022', 'E00002', 'MOSQ', 5, 5, 10)"));
    const RunResult again = rebuild();
    ASSERT_TRUE(again.IsOk()) << again.Message.toStdString();
    // The hand-made 1 is still there, so the row was not calculated anew; SQLite writes a real
    // value of 1 as 1.0.
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT CODE1_AMT || ' ' || ADJUST FROM CONTR_FUND WHERE YEAR = '2022' AND "
                                         "EMP_NO = '%1'").arg(payer)),
              QStringList{"1.0 T"});
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND WHERE YEAR = '2021'")), QStringList{"1"});
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND WHERE YEAR = '2022' AND EMP_NO = 'E00002'")),
              QStringList{"0"});
}

TEST_F(MosqRebuild, AnOverwrittenRowThatDoesNotAddUpStopsTheRebuildAndWritesNothing)
{
    db::Transaction undo(*conn);
    const QString payer = rows(*conn, QStringLiteral("SELECT MIN(EMPCODE) FROM P_DTRXAW WHERE ALLW_DED_CODE = 'MOSQ'")).value(0);
    // The payer's row is marked as overwritten but 5 + 5 is not 11. The row of E00002 is one that
    // a successful rebuild removes, which makes it the witness that nothing was deleted.
    exec(*conn, QStringLiteral("INSERT INTO CONTR_FUND (YEAR, EMP_NO, CATEGORY, CODE1_AMT, CODE2_AMT, TOTAL_AMT, ADJUST) "
                               "VALUES ('2022', '%1', 'MOSQ', 5, 5, 11, 'T'), ('2022', 'E00002', 'MOSQ', 5, 5, 10, NULL)")
                        .arg(payer));
    const RunResult result = rebuild();
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Message, QStringLiteral("Employee# %1 Invalid MOSQ amount found!").arg(payer));
    // Exactly the two inserted rows remain: the stale one was not deleted and no new ones were
    // written.
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND")), QStringList{"2"});
}
