// The current CPF module over the demo company: ordinary employees show no variance, the planted
// ones show their excess or short contribution, incomplete data is named in the message list, and
// the per-user work rows of merged accounts belong to their user alone.
#include "CpfDemoFixture.h"
#include "CurrencyPrinter.h"
#include "shell/FormInit.h"
#include "engine/DataModule2.h"
#include "engine/DataModuleCPFMAX.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/SqlHelpers.h"

#include <QPlainTextEdit>

using cpf_demo::contextFor;

namespace {

using testing_support::exec;

Currency dollars(int d) { return Currency::fromWhole(d); }

int count(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    return q.value(0).toInt();
}

int workRows(db::Connection& conn, const QString& user)
{
    return count(conn, QStringLiteral("SELECT COUNT(*) FROM WK_YTDEMPL WHERE USERID = :U"), {{"U", user}});
}

class CpfMaxModule : public cpf_demo::DemoCompanyBothKinds {
protected:
    void TearDown() override { FreeFormInit(); }
    QString messageList() const { return FormInit ? FormInit->Memo1->toPlainText() : QString(); }
};

} // namespace

TEST_P(CpfMaxModule, OrdinaryDemoEmployeesShowNoVariance)
{
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    ASSERT_TRUE(module.lastError().isEmpty()) << module.lastError().toStdString();
    EXPECT_EQ(DataModuleCPFMAX, &module);
    EXPECT_TRUE(module.messages().isEmpty()) << module.messages().join('\n').toStdString();
    // Everybody of the user's selection paid in the year, in employee order.
    EXPECT_EQ(static_cast<int>(module.wwQuery1().size()),
              count(*conn, QStringLiteral("SELECT COUNT(DISTINCT S.EMP_NO) FROM EMPSERV S JOIN YTDEMPL Y ON "
                                          "Y.EMPCODE = S.EMP_NO WHERE S.USERID = 'MASTER' AND Y.PERIOD LIKE '2022%'")));
    ASSERT_TRUE(std::is_sorted(module.wwQuery1().begin(), module.wwQuery1().end(),
                               [](const CpfMaxRow& a, const CpfMaxRow& b) { return a.employee.EMP_NO < b.employee.EMP_NO; }));

    const QStringList planted = payroll::DemoStaff::plantedCpfVarianceEmpNos();
    int ordinary = 0;
    for (const CpfMaxRow& row : module.wwQuery1()) {
        SCOPED_TRACE(row.employee.EMP_NO.toStdString());
        ASSERT_TRUE(row.figures.has_value());
        if (planted.contains(row.employee.EMP_NO))
            continue;
        ++ordinary;
        EXPECT_EQ(row.figures->empeeVariance, Currency());
        EXPECT_EQ(row.figures->EmperVariance, Currency());
        EXPECT_EQ(row.figures->OWAW, dollars(102000));
    }
    EXPECT_GT(ordinary, 30);
}

TEST_P(CpfMaxModule, PlantedEmployeesShowTheirExcessOrShortContribution)
{
    // Rates 17 % employer and 20 % employee on the additional wages wrongly paid or left out:
    // the employee's share cut to dollars, the employer's the rounded total less that.
    struct Case {
        const char* empNo;
        int employee;
        int employer;
        const char* awPeriod;
    };
    const Case cases[] = {
        {"E00018", -400, -340, "202212"},  // CPF short on 2000 of the bonus
        {"E00029", 300, 255, "202203"},    // CPF paid on 1500 above the ceiling
        {"E00030", -100, -85, "202212"},   // CPF short on 500 of the annual wage supplement
    };
    ASSERT_EQ(payroll::DemoStaff::plantedCpfVarianceEmpNos(), QStringList({"E00018", "E00029", "E00030"}));
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    TDataModuleCPFMAX module(*conn, context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empNo);
        const CpfMaxRow* row = module.Locate(QString::fromLatin1(c.empNo));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->figures.has_value());
        EXPECT_EQ(row->figures->empeeVariance, dollars(c.employee));
        EXPECT_EQ(row->figures->EmperVariance, dollars(c.employer));
        EXPECT_EQ(module.FindAwPeriod(QString::fromLatin1(c.empNo)), QString::fromLatin1(c.awPeriod));
    }
    EXPECT_EQ(module.Locate(QStringLiteral("E99999")), nullptr);
}

TEST_P(CpfMaxModule, IncompleteEmployeeDataIsNamedAndTheOthersGoOn)
{
    struct Case {
        const char* breakIt;
        const char* expectedLine;
    };
    const Case cases[] = {
        {"UPDATE EMPLOYEE SET DOB = NULL WHERE EMP_NO = 'E00003'", "Employee# E00003 : no date of birth"},
        {"UPDATE EMPLOYEE SET FUND_LEVY = NULL WHERE EMP_NO = 'E00003'", "Employee# E00003 : no CPF class"},
        {"UPDATE YTDEMPL SET EMPLOYERCPF = NULL WHERE EMPCODE = 'E00003' AND PERIOD = '202205' AND CYCLE = 'E'",
         "Employee# E00003 period 202205 : empty amount in EMPLOYERCPF"},
        {"DELETE FROM CPFNEW2 WHERE YEAR = '2022' AND CPF_CAT = 'PR1'", "no CPF rate row"},
    };
    const shell::WorkingContext context = contextFor(QStringLiteral("MASTER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakIt);
        FreeFormInit();
        db::Transaction undo(*conn);
        exec(*conn, QString::fromLatin1(c.breakIt));
        TDataModuleCPFMAX module(*conn, context);
        EXPECT_TRUE(module.lastError().isEmpty());
        EXPECT_TRUE(messageList().contains(QString::fromLatin1(c.expectedLine))) << messageList().toStdString();
        int computed = 0;
        for (const CpfMaxRow& row : module.wwQuery1())
            computed += row.figures ? 1 : 0;
        EXPECT_GT(computed, 30) << "the other employees are still computed";
    }
}

TEST_P(CpfMaxModule, MergedAccountWorkRowsBelongToTheirUserAndGoWithTheModule)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    const shell::WorkingContext admin = contextFor(QStringLiteral("ADMIN"));

    auto older = std::make_unique<TDataModule2>(*conn, master);
    ASSERT_TRUE(older->CpfMergeMode);
    // The ceiling reachers and the planted employees, nobody else.
    EXPECT_TRUE(older->MergeEmployeeList.contains(QStringLiteral("E00001")));
    EXPECT_TRUE(older->MergeEmployeeList.contains(QStringLiteral("E00018")));
    EXPECT_TRUE(older->MergeEmployeeList.contains(QStringLiteral("E00030")));
    EXPECT_FALSE(older->MergeEmployeeList.contains(QStringLiteral("E00003")));

    auto first = std::make_unique<TDataModuleCPFMAX>(*conn, master);
    ASSERT_TRUE(first->CpfMergeMode());
    ASSERT_TRUE(first->lastError().isEmpty()) << first->lastError().toStdString();
    const int listed = older->MergeEmployeeList.size();
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 12 * listed);
    EXPECT_EQ(static_cast<int>(first->wwQuery1().size()), listed);
    const CpfMaxRow* shortPaid = first->Locate(QStringLiteral("E00018"));
    ASSERT_TRUE(shortPaid && shortPaid->figures);
    EXPECT_EQ(shortPaid->figures->empeeVariance, dollars(-400));

    // A second user builds and frees its own rows; the first user's rows and figures stay.
    {
        const std::vector<CpfMaxRow> before = first->wwQuery1();
        TDataModuleCPFMAX second(*conn, admin);
        EXPECT_EQ(workRows(*conn, QStringLiteral("ADMIN")), workRows(*conn, QStringLiteral("MASTER")));
        ASSERT_TRUE(first->OpenCpfQueries());
        ASSERT_EQ(first->wwQuery1().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(first->wwQuery1()[i].figures->empeeVariance, before[i].figures->empeeVariance);
    }
    EXPECT_EQ(workRows(*conn, QStringLiteral("ADMIN")), 0);
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 12 * listed);
    first.reset();
    EXPECT_EQ(workRows(*conn, QStringLiteral("MASTER")), 0);
    EXPECT_EQ(DataModuleCPFMAX, nullptr);
}

TEST_P(CpfMaxModule, SharedAccountMonthsCarryBothRecords)
{
    db::Transaction undo(*conn);
    exec(*conn, QStringLiteral("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES ('PAYROLL', 'GETCPFMAX', 'YES')"));
    // E00029 is re-hired staff whose earlier record E00003 shares the account.
    exec(*conn, QStringLiteral("UPDATE EMPLOYEE SET FUND_AC_NO = (SELECT FUND_AC_NO FROM EMPLOYEE WHERE EMP_NO = 'E00029') "
                               "WHERE EMP_NO = 'E00003'"));
    const shell::WorkingContext master = contextFor(QStringLiteral("MASTER"));
    TDataModule2 older(*conn, master);
    TDataModuleCPFMAX module(*conn, master);
    const int own = count(*conn, QStringLiteral("SELECT ROUND(SUM(CPFOWWAGE)) FROM YTDEMPL WHERE EMPCODE IN ('E00029', 'E00003')"));
    EXPECT_EQ(count(*conn, QStringLiteral("SELECT ROUND(SUM(CPFOWWAGE)) FROM WK_YTDEMPL WHERE USERID = 'MASTER' AND EMPCODE = 'E00029'")),
              own);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CpfMaxModule, KOVRA_BOTH_DEMO_KINDS);
