// The benefits editor's save without its window, on two connections to one company file.
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/TwoOfficersBenefitSave.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace {

class RecordSaveTest : public testing_support::DemoCompanyTest<maintenance_demo::SmallDemo> {
protected:
    static shell::WorkingContext masterContext()
    {
        shell::WorkingContext context;
        context.IncomeYear = QStringLiteral("2022");
        context.UserId = QStringLiteral("MASTER");
        return context;
    }
    // MASTER's first employee, without benefits records and adjustments; with a stored first record of
    // this telephone amount when it is not 0.
    static QString employeeWith(db::Connection& conn, const shell::WorkingContext& context, int telephone)
    {
        const QString emp = testing_support::column(conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
        EXPECT_FALSE(emp.isEmpty());
        for (const char* table : {"IRDX8A", "IR8A_ADJ"})
            testing_support::exec(conn, QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(table)), {{"E", emp}});
        if (telephone != 0) {
            maintenance_demo::BenefitEditor setUp(conn, context, emp);
            setUp.type(setUp.first, "TEL", telephone);
            EXPECT_TRUE(setUp.first.post()) << setUp.first.lastError().toStdString();
        }
        return emp;
    }
};

TEST_P(RecordSaveTest, ASaveStoresBothRecordsOrNothingAndARefusalNamesTheOtherUsersWork)
{
    const auto open = [this] { return demo().connectToWork(); };
    const std::unique_ptr<db::Connection> conn = open();
    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = QStringLiteral("MASTER");
    const QString emp = testing_support::column(*conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
    ASSERT_FALSE(emp.isEmpty());
    maintenance_demo::CheckTwoOfficersBenefitSave(open, context, emp);
}

// A save that met another program's write lock keeps the record as the officer began it: saved again
// once the lock is gone, it is refused with the reload and its code when the other officer made or
// changed the record before the lock, as the first save would have been.
TEST_P(RecordSaveTest, ASaveTriedAgainAfterALockIsRefusedAsTheFirstSaveWouldHaveBeen)
{
    using Refusal = db::Table::Refusal;
    struct Case {
        const char* name;
        bool stored;  // the record is there (telephone 5) before both officers begin
        Refusal refusal;
        QString message;
    };
    const Case cases[] = {
        {"a new record both began", false, Refusal::MadeByAnotherUser, db::Table::kMadeByAnotherUser},
        {"a stored record both edit", true, Refusal::ChangedByAnotherUser, db::Table::kChangedByAnotherUser},
    };
    const std::unique_ptr<db::Connection> mine = demo().connectToWork();
    const std::unique_ptr<db::Connection> other = demo().connectToWork();
    const std::unique_ptr<db::Connection> locking = demo().connectToWork();
    // Mine gives up on the lock soon; the lock is held until the test lets it go.
    mine->disconnect();
    mine->setBusyTimeout(200);
    ASSERT_TRUE(mine->connect() && other->isConnected() && locking->isConnected()) << mine->lastError().toStdString();
    const shell::WorkingContext context = masterContext();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString emp = employeeWith(*mine, context, c.stored ? 5 : 0);
        maintenance_demo::BenefitEditor editor(*mine, context, emp);
        maintenance_demo::BenefitEditor colleague(*other, context, emp);
        editor.type(editor.first, "TEL", 111);
        colleague.type(colleague.first, "TEL", 222);
        const maintenance::RecordsSaveResult colleagues = colleague.save();
        ASSERT_TRUE(colleagues.IsOk()) << colleagues.Message.toStdString();
        {
            db::Transaction lock(*locking);
            ASSERT_TRUE(lock.isOpen()) << locking->lastError().toStdString();
            const maintenance::RecordsSaveResult locked = editor.save();
            EXPECT_FALSE(locked.IsOk());
            EXPECT_TRUE(locked.Message.contains(QStringLiteral(" is locked: "))) << locked.Message.toStdString();
            EXPECT_EQ(locked.Refusal, Refusal::None);
            EXPECT_TRUE(editor.first.isEditing()) << "what was typed is kept";
            EXPECT_EQ(editor.first.value(QStringLiteral("TEL")).toInt(), 111);
        }
        const maintenance::RecordsSaveResult again = editor.save();
        EXPECT_FALSE(again.IsOk());
        EXPECT_EQ(again.Refusal, c.refusal);
        EXPECT_EQ(again.Message, c.message);
        EXPECT_EQ(testing_support::column(*mine, QStringLiteral("SELECT CAST(TEL AS INTEGER) FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}}),
                  QStringList{"222"})
            << "the colleague's record, once";
        EXPECT_FALSE(editor.first.isEditing());
        EXPECT_EQ(editor.first.value(QStringLiteral("TEL")).toInt(), 222) << "the colleague's record is shown";
    }
    (void)employeeWith(*mine, context, 0);
}

// The other officer changed the first record and made the second: the save is refused on the first,
// the second is put back as the new record this officer began, and saved again with the first it is
// refused with the reload, the other officer's second record standing alone.
TEST_P(RecordSaveTest, ANewRecordPutBackAfterARefusalIsStillRefusedWhenAnotherUserMadeIt)
{
    const std::unique_ptr<db::Connection> mine = demo().connectToWork();
    const std::unique_ptr<db::Connection> other = demo().connectToWork();
    const shell::WorkingContext context = masterContext();
    const QString emp = employeeWith(*mine, context, 5);
    maintenance_demo::BenefitEditor editor(*mine, context, emp);
    maintenance_demo::BenefitEditor colleague(*other, context, emp);
    editor.type(editor.first, "TEL", 111);
    editor.type(editor.second, "TEL", 20);
    colleague.type(colleague.first, "PUBLICUTILITIES", 7);
    colleague.type(colleague.second, "TEL", 9);
    ASSERT_TRUE(colleague.save().IsOk());

    const maintenance::RecordsSaveResult refused = editor.save();
    EXPECT_EQ(refused.Refusal, db::Table::Refusal::ChangedByAnotherUser);
    ASSERT_TRUE(editor.second.isEditing()) << "the new record is put back";
    EXPECT_EQ(editor.second.value(QStringLiteral("TEL")).toInt(), 20);

    editor.type(editor.first, "TEL", 111);
    const maintenance::RecordsSaveResult again = editor.save();
    EXPECT_EQ(again.Refusal, db::Table::Refusal::MadeByAnotherUser);
    EXPECT_EQ(again.Message, db::Table::kMadeByAnotherUser);
    EXPECT_EQ(testing_support::column(*mine,
                                      QStringLiteral("SELECT REC_COUNT_ID || '|' || CAST(TEL AS INTEGER) FROM IRDX8A WHERE EMPCODE = :E "
                                                     "AND REC_COUNT_ID = 2"),
                                      {{"E", emp}}),
              QStringList{"2|9"})
        << "the other officer's second record, once";
    (void)employeeWith(*mine, context, 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RecordSaveTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
