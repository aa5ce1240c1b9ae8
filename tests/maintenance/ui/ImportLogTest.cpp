/*
 * Exercises a message log kept per user in the ERRORLOG table, and the report printed from it, on
 * a demo database. One test clears, opens and fills the log for one user while another user's row
 * stands by, and reads the result both from the table and from a recorded preview. The other drops
 * the table first and expects error results from clearing, opening and adding. The log takes its
 * user from LogUserId, which is set before the first call.
 */
#include "maintenance/ImportLog.h"
#include "maintenance/ui/PrintLog.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "maintenance/MaintenanceDemo.h"

#include <gtest/gtest.h>

namespace {

class ImportLogTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    // Reads the table directly, so the check does not lean on the logger it is testing. Ordering
    // by rowid stands for the order of insertion.
    QStringList rowsOf(const QString& user)
    {
        db::Query q(*conn);
        q.setSql(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY rowid"));
        q.bind(QStringLiteral("USERID"), user);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList rows;
        for (bool row = !q.eof(); row; row = q.next())
            rows << q.asString(QStringLiteral("MSG"));
        return rows;
    }

};

TEST_P(ImportLogTest, ARunClearsOnlyItsUsersRowsAndPrintsOneLinePerMessage)
{
    TDataModule_LOGGER other(*conn);
    other.LogUserId = QStringLiteral("OTHER");
    ASSERT_TRUE(other.ClearLog().IsOk());
    ASSERT_TRUE(other.OpenLog().IsOk());
    ASSERT_TRUE(other.AddLogMessage(QStringLiteral("kept")).IsOk());

    TDataModule_LOGGER log(*conn);
    log.LogUserId = QStringLiteral("ADM");
    ASSERT_TRUE(log.OpenLog().IsOk());
    // This leftover gives ClearLog something to remove; if it survived, the PrintLog call on the
    // emptied log would have a line to print.
    ASSERT_TRUE(log.AddLogMessage(QStringLiteral("from an earlier run")).IsOk());

    report::OutputGuard output;
    ASSERT_TRUE(log.ClearLog().IsOk());
    ASSERT_TRUE(log.OpenLog().IsOk());
    EXPECT_FALSE(PrintLog(log));
    EXPECT_TRUE(output->requests.empty());

    const QStringList messages = {QStringLiteral("Line# 5 Employee# : E001 wrong inputs format."),
                                  QStringLiteral("Line# 6  Employee# E001 Duplicate record in the input file")};
    for (const QString& m : messages)
        ASSERT_TRUE(log.AddLogMessage(m).IsOk());
    EXPECT_EQ(rowsOf(QStringLiteral("ADM")), messages);
    EXPECT_EQ(rowsOf(QStringLiteral("OTHER")), QStringList{QStringLiteral("kept")});

    EXPECT_TRUE(PrintLog(log));
    // A count of 1 covers both PrintLog calls: the empty log returned false and added no preview.
    ASSERT_EQ(output->count(report::RecordingOutput::Kind::Preview), 1);
    const report::RenderedReport& shown = output->last(report::RecordingOutput::Kind::Preview)->rendered;
    EXPECT_EQ(shown.textsOf(QStringLiteral("lblTitle")), QStringList{QStringLiteral("error listing")});
    EXPECT_EQ(shown.textsOf(QStringLiteral("txtMsg")), messages);
    EXPECT_TRUE(shown.layoutFaults().isEmpty()) << shown.layoutFaults().join('\n').toStdString();
    EXPECT_EQ(output->last(report::RecordingOutput::Kind::Preview)->zoom, 100);
}

TEST_P(ImportLogTest, ADatabaseErrorReachesTheCallerWithItsText)
{
    db::Query drop(*conn);
    drop.setSql(QStringLiteral("DROP TABLE ERRORLOG"));
    ASSERT_TRUE(drop.exec()) << drop.lastError().toStdString();
    TDataModule_LOGGER log(*conn);
    log.LogUserId = QStringLiteral("ADM");
    // The braced list runs ClearLog before OpenLog, and both finish before the first result is
    // checked.
    for (const RunResult& result : {log.ClearLog(), log.OpenLog()}) {
        EXPECT_TRUE(result.IsError());
        EXPECT_TRUE(result.Message.contains(QStringLiteral("ERRORLOG"), Qt::CaseInsensitive)) << result.Message.toStdString();
    }
    EXPECT_TRUE(log.AddLogMessage(QStringLiteral("x")).IsError());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ImportLogTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
