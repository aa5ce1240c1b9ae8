// "&Query" of the benefits editor's adjustment page over the demo company: the generation's record
// copied into the employee's IR8A_ADJ row (a new one with "C"/"A", or the page's choices), the
// user's computed rows removed, and a failed run or a refused store that change nothing.
#include "MaintenanceDemo.h"
#include "common/Currency.h"
#include "maintenance/AdjustmentQuery.h"
#include "platform/db/RecordSet.h"

#include <gtest/gtest.h>

namespace {

// Prepares one employee with profit and lump sums to generate from, and a computed row of a second
// user that the runs must leave alone.
class AdjustmentQueryTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM IR8A_ADJ");
        // The generation finds its yearly parameters through this registration number; with an
        // unknown one it fails, as a later test shows.
        context.CoReg = rows("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'").value(0);
        addProfitAndLumpSums(emp);
        // Planted under another user id, so a cleanup that emptied IR8AR without regard to the
        // user would be noticed.
        exec("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('OTHERUSR', :E, 'C')", {{"E", emp}});
    }

    // The page's rows: the employee's IR8A_ADJ rows of the income year.
    std::unique_ptr<db::RecordSet> pageRows(const QString& empNo)
    {
        auto set = std::make_unique<db::RecordSet>(*conn, QStringLiteral("IR8A_ADJ"));
        set->table().setFilter(QStringLiteral("EMPCODE=:EMPCODE AND IRYEAR=:IRYEAR"),
                               {{QStringLiteral("EMPCODE"), empNo}, {QStringLiteral("IRYEAR"), context.IncomeYear}});
        // A function that returns a value cannot use ASSERT_TRUE, so a failed open is reported
        // here and the set is still returned.
        EXPECT_TRUE(set->open()) << set->lastError().toStdString();
        return set;
    }

    QStringList stored()
    {
        // NSPAMT and GROSSWAGE get substitutes because a NULL joined with || would make the whole
        // text NULL; "null" and -1 also keep a missing amount apart from a real zero.
        return rows("SELECT TYPE || '|' || BATCH_IND || '|' || printf('%.2f|%.2f|%.2f|%.2f|%.2f', PROFIT, PROFIT_AFTER_2003, "
                    "GRATUITY2, GRATUITYAMT, COALESCE(GROSSWAGE, -1)) || '|' || COALESCE(NSPAMT, 'null') FROM IR8A_ADJ");
    }

    QString grossWage() { return rows("SELECT printf('%.2f', GROSSWAGE) FROM IR8A_ADJ").value(0); }
};

TEST_P(AdjustmentQueryTest, ANewRowTakesTheGeneratedRecordAndNoComputedRowOfTheUserStays)
{
    // No row exists yet, so the page opens empty and the query must add one. With no choices
    // passed, it gets type C and batch A.
    auto page = pageRows(emp);
    const RunResult result = maintenance::RunAdjustmentQuery(*conn, context, *page, emp, {}, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    const QStringList row = stored();
    ASSERT_EQ(row.size(), 1);
    // Only the leading fields are pinned; the gross wage that follows is left open.
    EXPECT_TRUE(row[0].startsWith("C|A|1000.00|1000.00|200.00|1300.00|")) << row[0].toStdString();
    EXPECT_TRUE(row[0].endsWith("|null")) << "the page has no national service amount";
    EXPECT_EQ(rows("SELECT USERID FROM IR8AR"), QStringList{"OTHERUSR"});
    EXPECT_EQ(page->state(), db::RecordSet::State::Browse);
    EXPECT_EQ(page->recordCount(), 1);
}

TEST_P(AdjustmentQueryTest, TheRowOnThePageIsUpdatedAndANewOneTakesThePagesChoices)
{
    // The first run creates the row with the page's L and O. The second passes no choices and must
    // keep them, since C and A are defaults for new rows only.
    auto fresh = pageRows(emp);
    ASSERT_TRUE(maintenance::RunAdjustmentQuery(*conn, context, *fresh, emp, {QStringLiteral("L"), QStringLiteral("O")}, feedback)
                    .IsOk());
    EXPECT_EQ(rows("SELECT TYPE || '|' || BATCH_IND FROM IR8A_ADJ"), QStringList{"L|O"});

    // Wrong amounts are planted so that the second run has to write 1000, 1000 and 1300 again;
    // without them an update that did nothing would also pass.
    exec("UPDATE IR8A_ADJ SET PROFIT = 1, PROFIT_AFTER_2003 = 2, GRATUITYAMT = 3");
    auto existing = pageRows(emp);
    ASSERT_TRUE(maintenance::RunAdjustmentQuery(*conn, context, *existing, emp, {}, feedback).IsOk());
    const QStringList row = stored();
    ASSERT_EQ(row.size(), 1) << "no second row";
    EXPECT_TRUE(row[0].startsWith("L|O|1000.00|1000.00|200.00|1300.00|")) << row[0].toStdString();
}

TEST_P(AdjustmentQueryTest, AFailedRunOrARefusedStoreChangesNothing)
{
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid, GROSSWAGE) VALUES (:E, '2022', 'C', 'A', 1, 0, 42)",
         {{"E", emp}});
    // This computed row belongs to a different employee than the one queried, so it disappears
    // only if the cleanup goes by user. It must be gone even though the run fails.
    exec("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('MASTER', :E, 'C')", {{"E", other}});
    shell::WorkingContext noParameters = context;
    noParameters.CoReg = QStringLiteral("NO-SUCH-REG");
    auto page = pageRows(emp);
    const RunResult failed = maintenance::RunAdjustmentQuery(*conn, noParameters, *page, emp, {}, feedback);
    EXPECT_TRUE(failed.IsError());
    EXPECT_EQ(failed.Message, "Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
    EXPECT_EQ(grossWage(), "42.00");
    EXPECT_TRUE(rows("SELECT USERID FROM IR8AR WHERE USERID = 'MASTER'").isEmpty());

    // The text returned by the hook refuses the post and becomes the result's message. The
    // generation itself succeeds this time, so the edit already begun on the page has to be
    // cancelled and the gross wage stays 42.
    page->setBeforePostHook([](db::RecordSet&) { return QStringLiteral("Refused."); });
    const RunResult refused = maintenance::RunAdjustmentQuery(*conn, context, *page, emp, {}, feedback);
    EXPECT_EQ(refused.Message, "Refused.");
    EXPECT_EQ(grossWage(), "42.00");
    EXPECT_FALSE(page->isEditing());
    EXPECT_TRUE(rows("SELECT USERID FROM IR8AR WHERE USERID = 'MASTER'").isEmpty());
}

TEST_P(AdjustmentQueryTest, AnEmployeeWithoutAGeneratedRecordKeepsTheRow)
{
    // Deleting first leaves exactly one EMPMISC row, the one with IR21 set to T, for which no
    // record is generated. That counts as success with nothing to copy, not as an error.
    exec("DELETE FROM EMPMISC WHERE EMP_NO = :E", {{"E", other}});
    exec("INSERT INTO EMPMISC (EMP_NO, IR21) VALUES (:E, 'T')", {{"E", other}});
    auto page = pageRows(other);
    const RunResult result = maintenance::RunAdjustmentQuery(*conn, context, *page, other, {}, feedback);
    EXPECT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(stored().isEmpty()) << "no row is added without a record to copy";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, AdjustmentQueryTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
