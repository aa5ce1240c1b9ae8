/*
 * These tests drive the allowance code store against a demo company's database and read the tables
 * back with SQL to see what an addition, a change or a deletion left behind. An edit goes through
 * a pair of rows, the stored one and a changed copy, while a deletion is planned first and the
 * plan's answer is then handed to the delete call. The running number ties the tables together: a
 * code's TRNNO is also the NO of its report column in RTABLE. The audit checks rely on USERAUDIT
 * starting out empty. The tax line lists and the rule for showing a code in red are checked on
 * values in memory.
 */
#include "setup/AllowanceCodes.h"

#include "SetupFixture.h"
#include "setup/IrasParameters.h"

using namespace setup;

namespace {

class AllowanceCodesTest : public setup_fixture::AdminDemoTest {
protected:
    // Reads through a store of its own, so the row is what the database holds at this moment and
    // not a copy kept by the test. An absent code marks the test as failed but lets it run on with
    // an empty row.
    AllowanceRow row(const QString& code)
    {
        AllowanceCodeStore store(*conn, ctx);
        for (const AllowanceRow& r : store.YearRows(QStringLiteral("ALLOW_CODE")))
            if (r.value(QStringLiteral("ALLOW_CODE")).toString().trimmed() == code)
                return r;
        ADD_FAILURE() << "no code " << code.toStdString();
        return {};
    }
    int count(const QString& sql, const QVariantMap& binds = {}) { return one(sql, binds).toInt(); }
    // Starts from the store's own blank row so that columns not set here keep the store's values.
    // IS_TAX "6" is the value behind the item "63. Allowance - Other".
    AllowanceRow newCode(AllowanceCodeStore& store, const QString& code, const QString& desc)
    {
        AllowanceRow r = store.NewRow();
        r.insert(QStringLiteral("ALLOW_CODE"), code);
        r.insert(QStringLiteral("DESC"), desc);
        r.insert(QStringLiteral("IS_TAX"), QStringLiteral("6"));
        return r;
    }
};

} // namespace

TEST(TaxLineLists, HoldTheTwentyItemsAndThirteenBenefitColumns)
{
    // A fatal check, because index 8 and back() below need a filled list.
    ASSERT_EQ(TaxItems().size(), 20u);
    EXPECT_EQ(TaxItems()[8].value, QStringLiteral("6"));
    EXPECT_EQ(TaxItems()[8].caption, QStringLiteral("63. Allowance - Other"));
    EXPECT_EQ(TaxItems().back().value, QString());
    EXPECT_EQ(BenefitColumns().size(), 13u);
}

TEST_F(AllowanceCodesTest, AddingACodeRaisesTheRunningNumberAndWritesItsReportColumnAndAudit)
{
    AllowanceCodeStore store(*conn, ctx);
    // Taken before the addition, so the test does not depend on the number the demo data happens
    // to have reached.
    const int before = count(QStringLiteral("SELECT TRNNO FROM TRNNO"));
    const CodeStoreResult added = store.Add(newCode(store, QStringLiteral("HOUSE"), QStringLiteral("Housing")));
    ASSERT_TRUE(added.result.IsOk()) << added.result.Message.toStdString();
    EXPECT_TRUE(added.notices.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT TRNNO FROM TRNNO")), before + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT TRNNO FROM ALLOWNCE WHERE ALLOW_CODE = 'HOUSE'")), before + 1);
    EXPECT_EQ(column(QStringLiteral("SELECT HEADING || '|' || CODE || '|' || DATABASE1 || '|' || FIELD || '|' || WIDTH || "
                                    "'|' || TYPE1 || '|' || HIDE_WAGE FROM RTABLE WHERE NO = :NO"),
                     {{"NO", before + 1}}),
              QStringList{QStringLiteral("Housing|AMOUNT|ALLW|HOUSE|12|N|T")});
    // The test never sets IS_FUND, so the "N" has to come from the store.
    EXPECT_EQ(one(QStringLiteral("SELECT IS_FUND FROM ALLOWNCE WHERE ALLOW_CODE = 'HOUSE'")), QStringLiteral("N"));
    // An addition is audited with one NEW row per store column, whether or not the column was
    // given a value here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERAUDIT WHERE OPERATION = 'NEW' AND TABLE_NAME = 'ALLOWNCE'")),
              store.Columns().size());

    // A duplicate has to be refused before anything is written: the running number, the single
    // code row and the audit count all stay as the first addition left them.
    const CodeStoreResult again = store.Add(newCode(store, QStringLiteral("HOUSE"), QStringLiteral("Again")));
    EXPECT_EQ(again.result.Message, QStringLiteral("Duplicate Allowance Code found !"));
    EXPECT_EQ(count(QStringLiteral("SELECT TRNNO FROM TRNNO")), before + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'HOUSE'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERAUDIT")), store.Columns().size());
}

TEST_F(AllowanceCodesTest, ChangingOnlyTheDescriptionWritesTwoChangeRowsAndRenamesTheHeading)
{
    AllowanceCodeStore store(*conn, ctx);
    const AllowanceRow original = row(QStringLiteral("MEAL"));
    AllowanceRow edited = original;
    edited.insert(QStringLiteral("DESC"), QStringLiteral("Meal Subsidy"));
    const CodeStoreResult changed = store.Change(original, edited);
    ASSERT_TRUE(changed.result.IsOk()) << changed.result.Message.toStdString();
    // The first audit row names the code itself in FIELD_NAME and OLD_VALUE, and the changed field
    // follows, hence the order by rowid. COALESCE is needed because joining a null with || would
    // make the whole text null.
    EXPECT_EQ(column(QStringLiteral("SELECT OPERATION || '|' || FIELD_NAME || '|' || COALESCE(OLD_VALUE, '') || '|' || "
                                    "COALESCE(NEW_VALUE, '') FROM USERAUDIT ORDER BY rowid")),
              (QStringList{QStringLiteral("CHANGE|MEAL|MEAL|"), QStringLiteral("CHANGE|DESC|Meal Allowance|Meal Subsidy")}));
    EXPECT_EQ(one(QStringLiteral("SELECT HEADING FROM RTABLE WHERE NO = :NO"), {{"NO", original.value("TRNNO")}}),
              QStringLiteral("Meal Subsidy"));
    EXPECT_EQ(one(QStringLiteral("SELECT \"DESC\" FROM ALLOWNCE WHERE ALLOW_CODE = 'MEAL'")), QStringLiteral("Meal Subsidy"));
}

TEST_F(AllowanceCodesTest, TheLedgerLineFollowsTheCodesAccount)
{
    AllowanceCodeStore store(*conn, ctx);
    AllowanceRow original = row(QStringLiteral("MEAL"));
    AllowanceRow edited = original;
    edited.insert(QStringLiteral("GLCODE"), QStringLiteral("6100-transport"));
    ASSERT_TRUE(store.Change(original, edited).result.IsOk());
    EXPECT_EQ(one(QStringLiteral("SELECT DEBIT_CREDIT || LINE FROM GLBODY WHERE ALLOW_DED_CODE = 'MEAL'")),
              QStringLiteral("D03"));

    // Read again, since the stored row now carries the account set above and the next change must
    // start from it.
    original = row(QStringLiteral("MEAL"));
    edited = original;
    edited.insert(QStringLiteral("GLCODE"), QStringLiteral("9999-NONE"));
    const CodeStoreResult unknown = store.Change(original, edited);
    // An unknown account does not block the change. It succeeds and the two problems come back as
    // notices, in this order.
    ASSERT_TRUE(unknown.result.IsOk());
    EXPECT_EQ(unknown.notices,
              (QStringList{QStringLiteral("GL Account# not defined !"), QStringLiteral("GL Header not defined yet !")}));

    original = row(QStringLiteral("TRANSP"));
    edited = original;
    // A null account means the code is not posted, so no ledger line may remain for it.
    edited.insert(QStringLiteral("GLCODE"), QVariant());
    ASSERT_TRUE(store.Change(original, edited).result.IsOk());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GLBODY WHERE ALLOW_DED_CODE = 'TRANSP'")), 0);
}

TEST_F(AllowanceCodesTest, DeletionsFollowWhereTheCodeWasUsed)
{
    AllowanceCodeStore store(*conn, ctx);
    ASSERT_TRUE(store.Add(newCode(store, QStringLiteral("OLD21"), QStringLiteral("Used in 2021"))).result.IsOk());
    ASSERT_TRUE(store.Add(newCode(store, QStringLiteral("NEVER"), QStringLiteral("Never used"))).result.IsOk());
    ASSERT_TRUE(store.Add(newCode(store, QStringLiteral("&X"), QStringLiteral("Reserved"))).result.IsOk());
    // A use in December 2021 does not block the deletion below, but it does make the plan keep the
    // report column.
    exec(QStringLiteral("INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
                        "VALUES ('E1', '202112', 'M', 'OLD21', 10)"));

    // MOSQ may be stopped by its transactions or by being reserved, so either text will do here.
    // Once its transactions are gone, the reserved error is the one left.
    const DeletionPlan mosq = store.PlanDeletion(row(QStringLiteral("MOSQ")));
    EXPECT_FALSE(mosq.asksReserved);
    EXPECT_FALSE(mosq.notice.isEmpty() && mosq.error.isEmpty());
    exec(QStringLiteral("DELETE FROM P_DTRXAW WHERE ALLW_DED_CODE = 'MOSQ'"));
    EXPECT_EQ(store.PlanDeletion(row(QStringLiteral("MOSQ"))).error, QStringLiteral("Sorry,delete reserved code not allowed !"));

    const QStringList used = store.UsedCodes();
    ASSERT_FALSE(used.isEmpty());
    const DeletionPlan inUse = store.PlanDeletion(row(used.front()));
    EXPECT_EQ(inUse.notice, QStringLiteral("Sorry !,Allowance code existed in Transaction"));

    // A code starting with "&" is not refused outright; the plan asks for a confirmation instead.
    EXPECT_TRUE(store.PlanDeletion(row(QStringLiteral("&X"))).asksReserved);

    // Fetched before the deletion because its TRNNO is needed afterwards to look for the report
    // column.
    const AllowanceRow old = row(QStringLiteral("OLD21"));
    const DeletionPlan oldPlan = store.PlanDeletion(old);
    EXPECT_TRUE(oldPlan.notice.isEmpty() && oldPlan.error.isEmpty() && !oldPlan.asksReserved);
    EXPECT_TRUE(oldPlan.keepsReportColumn);
    ASSERT_TRUE(store.Delete(old, oldPlan.keepsReportColumn).IsOk());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'OLD21'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RTABLE WHERE NO = :NO"), {{"NO", old.value("TRNNO")}}), 1);

    const AllowanceRow never = row(QStringLiteral("NEVER"));
    const DeletionPlan neverPlan = store.PlanDeletion(never);
    EXPECT_FALSE(neverPlan.keepsReportColumn);
    ASSERT_TRUE(store.Delete(never, neverPlan.keepsReportColumn).IsOk());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'NEVER'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RTABLE WHERE NO = :NO"), {{"NO", never.value("TRNNO")}}), 0);
    // Filtering on OLD_VALUE leaves out the audit rows of the earlier addition, so DELETE is the
    // one operation found.
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT OPERATION FROM USERAUDIT WHERE FIELD_NAME = 'ALLOW_CODE' AND "
                                    "OLD_VALUE = 'NEVER'")),
              QStringList{QStringLiteral("DELETE")});
}

TEST_F(AllowanceCodesTest, AUsedCodeWithoutTaxLineShowsRedExceptTheFundCodes)
{
    AllowanceCodeStore store(*conn, ctx);
    const QStringList used = {QStringLiteral("MEAL"), QStringLiteral("SINDA")};
    AllowanceRow meal = row(QStringLiteral("MEAL"));
    EXPECT_FALSE(ShowsRed(meal, used));
    // Changes the copy in memory alone; ShowsRed judges the row and the list it is given. MEAL
    // turns red when it is in use and has no tax line, and SINDA in the same state does not.
    meal.insert(QStringLiteral("IS_TAX"), QString());
    EXPECT_TRUE(ShowsRed(meal, used));
    EXPECT_FALSE(ShowsRed(meal, {QStringLiteral("SINDA")}));
    AllowanceRow sinda = row(QStringLiteral("SINDA"));
    sinda.insert(QStringLiteral("IS_TAX"), QString());
    EXPECT_FALSE(ShowsRed(sinda, used));
}
