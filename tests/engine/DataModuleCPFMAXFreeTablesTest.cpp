// The current CPF module over the free-table demo company, whose tables are encrypted: with the
// table passwords it computes as on a dictionary and builds and removes its merged-account work rows;
// without them it stops with the layer's error and holds no rows.
#include "CpfMaxCounts.h"
#include "CurrencyPrinter.h"
#include "FreeTablesFixture.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/DbHelpers.h"
#include "support/RecordingRunFeedback.h"
#include "support/RecordingUi.h"

using cpf_demo::contextFor;
using cpf_max_test::paidEmployeesOfMaster;
using cpf_max_test::workRows;

namespace {

class CpfMaxFreeTables : public cpf_demo::FreeTablesCompany {
protected:
    RecordingRunFeedback feedback;
};

} // namespace

TEST_F(CpfMaxFreeTables, ComputesTheUsersEmployeesWithTheTablePasswords)
{
    // Passing true supplies the table passwords; the last test passes false to leave them out.
    auto conn = connect(true);
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    const CpfMaxResult opened = module.DataModule2Create(feedback);
    ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
    EXPECT_TRUE(opened.Lines.isEmpty()) << opened.Lines.join('\n').toStdString();
    EXPECT_EQ(static_cast<int>(module.wwQuery1().size()),
              paidEmployeesOfMaster(*conn));
    const QStringList planted = payroll::DemoStaff::plantedCpfVarianceEmpNos();
    for (const CpfMaxRow& row : module.wwQuery1()) {
        SCOPED_TRACE(row.employee.EMP_NO.toStdString());
        ASSERT_TRUE(row.figures.has_value());
        // Checked both ways: the planted employees must show a variance, and nobody else may.
        const bool variance = !row.figures->empeeVariance.isZero() || !row.figures->EmperVariance.isZero();
        EXPECT_EQ(variance, planted.contains(row.employee.EMP_NO));
    }
    const CpfMaxRow* excess = module.Locate(QStringLiteral("E00029"));
    // Locate gives null for a number it does not find, and figures can be empty, so both are
    // checked before use.
    ASSERT_TRUE(excess && excess->figures);
    // The excess is 1500 of additional wages: 20 per cent is 300 for the employee and 17 per cent
    // is 255 for the employer.
    EXPECT_EQ(excess->figures->empeeVariance, Currency::fromWhole(300));
    EXPECT_EQ(excess->figures->EmperVariance, Currency::fromWhole(255));
}

TEST_F(CpfMaxFreeTables, MergedAccountWorkRowsAreWrittenAndRemovedThroughTheTablePassword)
{
    auto conn = connect(true);
    // No commit follows, so the CUSTOM row planted below is confined to this test.
    db::Transaction undo(*conn);
    {
        // The block ends the query before the modules use the connection.
        db::Query q(*conn);
        q.setSql(QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
    }
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    // The older module is a temporary and is gone after this line; its result is held by value and
    // stays usable.
    const CpfMergeListResult older = TDataModule2(*conn, master).DataModule2Create(feedback);
    ASSERT_TRUE(older.IsOk()) << older.Message.toStdString();
    ASSERT_TRUE(older.CpfMergeMode);
    const int listed = older.MergeEmployeeList.size();
    // With an empty list the row counts below would match as zero and prove nothing.
    ASSERT_GT(listed, 0);
    {
        // The block decides when the module is destroyed. While it lives it holds twelve work rows
        // for each listed employee; its destructor must delete them, which the count after the
        // block checks.
        TDataModuleCPFMAX module(*conn, master);
        const CpfMaxResult opened = module.DataModule2Create(feedback, &older);
        ASSERT_TRUE(opened.IsOk()) << opened.Message.toStdString();
        EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 12 * listed);
        EXPECT_EQ(static_cast<int>(module.wwQuery1().size()), listed);
    }
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 0);
}

TEST_F(CpfMaxFreeTables, WithoutTheTablePasswordTheModuleStopsWithTheLayersErrorAndHoldsNoRows)
{
    testing_support::RecordingUiGuard ui;
    auto conn = connect(false);
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    const CpfMaxResult opened = module.DataModule2Create(feedback);
    EXPECT_TRUE(opened.IsError());
    EXPECT_FALSE(opened.Message.isEmpty());
    // After a failed opening the module keeps no partly read rows, so looking up an employee who
    // does exist also finds nothing.
    EXPECT_TRUE(module.wwQuery1().empty());
    EXPECT_EQ(module.Locate(QStringLiteral("E00029")), nullptr);
    // The module's error names the missing key of the private settings; its value is never shown.
    EXPECT_TRUE(opened.Message.contains(QStringLiteral("(Database/AdminPassword) is not configured in kovra-private.ini.")))
        << opened.Message.toStdString();
}
