// The benefits editor's save without its window, on two connections to one company file.
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/TwoOfficersBenefitSave.h"

#include <gtest/gtest.h>

namespace {

class RecordSaveTest : public testing_support::DemoCompanyTest<maintenance_demo::SmallDemo> {};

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

INSTANTIATE_TEST_SUITE_P(BothKinds, RecordSaveTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
