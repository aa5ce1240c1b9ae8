// The demo's voluntary-CPF employee, found by role: standing rates and EMPVOL rows in percent, and the
// recorded CPF of every month the full rates plus the voluntary ones, with the voluntary part apart.
#include "DemoInstall.h"
#include "payroll/DemoStaff.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

using testing_support::column;

namespace {

// Installs the demo companies once for the whole suite and reads back, through SQL, what the
// installation recorded. Each test asks DemoStaff for an employee by role instead of naming a
// number, then compares that person's standing rates, EMPVOL rows and YTDEMPL months with
// hand-worked figures. The tests only read, so they can share the one install; those that open a
// company first assert that the install succeeded.
class VoluntaryCpfEmployee : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install = new testing_payroll::DemoInstall(); }
    static void TearDownTestSuite()
    {
        delete install;
        // Cleared so that a repeated run of the suite in one process does not start with a
        // dangling pointer.
        install = nullptr;
    }
    static inline testing_payroll::DemoInstall* install = nullptr;
};

} // namespace

TEST_F(VoluntaryCpfEmployee, IsFoundByRoleAndPaidBelowTheCeiling)
{
    const payroll::StaffMember s = payroll::DemoStaff::withRole(payroll::CastRole::VoluntaryCpf);
    ASSERT_FALSE(s.empNo.isEmpty());
    EXPECT_EQ(s.fundLevy, QStringLiteral("CLASS1"));
    // Between these two limits the full percentages apply to the whole salary, so the figures
    // below are plain products of wage and rate.
    EXPECT_LT(s.terms.salary, Currency::fromWhole(6000));
    EXPECT_GT(s.terms.salary, Currency::fromWhole(750));
    // Without a bonus the additional wage stays 0.00 and the recorded months can all be alike.
    EXPECT_TRUE(s.terms.bonus.isZero());
    EXPECT_FALSE(payroll::DemoStaff::plantedCpfVarianceEmpNos().contains(s.empNo));
}

TEST_F(VoluntaryCpfEmployee, RatesInPercentAndRecordedCpfWithTheVoluntaryPart)
{
    ASSERT_TRUE(install->ok()) << install->error().toStdString();
    const QString empNo = payroll::DemoStaff::withRole(payroll::CastRole::VoluntaryCpf).empNo;
    for (const char* code : {"DEMO", "MULTI"}) {
        SCOPED_TRACE(code);
        auto conn = install->openAsAdmin(QString::fromLatin1(code));
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        const QVariantMap e{{"E", empNo}};
        // Formatting to two decimals in SQL makes the comparison one of text, free of
        // floating-point noise. The employee's rate comes first, then the employer's.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT printf('%.2f %.2f', EE_VOLNTRY_FUND, ER_VOLNTRY_FUND) FROM "
                                               "EMPLOYEE WHERE EMP_NO = :E"), e),
                  QStringList{"2.00 3.00"});
        // The 24 periods of the income year and the next, each at the standing rates.
        const QStringList periods = column(
            *conn, QStringLiteral("SELECT PERIOD FROM EMPVOL WHERE EMP_NO = :E AND EE_VOL = 2 AND ER_VOL = 3 ORDER BY PERIOD"), e);
        // The query filters on the rates, so a period with other rates would be missing from the
        // count. Periods are year and month as text, so sorting them is chronological and index 11
        // is the last month of the first year.
        ASSERT_EQ(periods.size(), 24);
        EXPECT_EQ(periods.first(), QStringLiteral("202201"));
        EXPECT_EQ(periods[11], QStringLiteral("202212"));
        EXPECT_EQ(periods.last(), QStringLiteral("202312"));
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPVOL WHERE EMP_NO <> :E"), e), QStringList{"0"});
        // 5,000 a month: full rates 17 % / 20 % give 850 / 1,000; with 3 % / 2 % more, 20 % / 22 % give
        // 1,000 / 1,100 (total 2,100); the voluntary part is 150 / 100.
        const QStringList months = column(
            *conn, QStringLiteral("SELECT DISTINCT printf('%.2f %.2f %.2f %.2f %.2f %.2f', CPFOWWAGE, CPFAWWAGE, "
                                  "EMPLOYEECPF, EMPLOYERCPF, NSPDAILY, NSPRATE) FROM YTDEMPL WHERE EMPCODE = :E"), e);
        // One distinct line means that every recorded month is the same. The employee's amounts
        // are negative: -1,100 already contains the voluntary -100, just as the employer's 1,000
        // contains the voluntary 150.
        EXPECT_EQ(months, QStringList{"5000.00 0.00 -1100.00 1000.00 -100.00 150.00"});
        // DISTINCT above would hide a missing month, so the twelve rows of 2022 are counted
        // separately.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE EMPCODE = :E AND CYCLE = 'E' AND "
                                               "PERIOD LIKE '2022%'"), e),
                  QStringList{"12"});
        // Nobody else pays voluntary CPF.
        EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE EMPCODE <> :E AND (NSPDAILY <> 0 OR "
                                               "NSPRATE <> 0)"), e),
                  QStringList{"0"});
    }
}

TEST_F(VoluntaryCpfEmployee, AStandingEmployerRateAloneLeavesTheStatutoryCpf)
{
    ASSERT_TRUE(install->ok()) << install->error().toStdString();
    const payroll::StaffMember s = payroll::DemoStaff::withRole(payroll::CastRole::StandingEmployerRate);
    ASSERT_FALSE(s.empNo.isEmpty());
    EXPECT_EQ(s.fundLevy, QStringLiteral("PR"));
    auto conn = install->openAsAdmin(QStringLiteral("DEMO"));
    ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    const QVariantMap e{{"E", s.empNo}};
    // The employer's standing rate is 1 %, yet without EMPVOL rows it must not reach the recorded
    // CPF. On 3,800 the statutory shares are 190 / 152 at 5 % / 4 % and 570 / 342 at 15 % / 9 %.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT printf('%.2f %.2f', EE_VOLNTRY_FUND, ER_VOLNTRY_FUND) FROM "
                                           "EMPLOYEE WHERE EMP_NO = :E"), e),
              QStringList{"0.00 1.00"});
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPVOL WHERE EMP_NO = :E"), e), QStringList{"0"});
    // 3,800 a month, PR since June 2021: the first year's 5 % / 4 % to June, the second's 15 % / 9 %
    // after; nothing voluntary.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT PERIOD || printf(' %.2f %.2f %.2f %.2f', EMPLOYEECPF, EMPLOYERCPF, "
                                           "COALESCE(NSPDAILY, 0), COALESCE(NSPRATE, 0)) FROM YTDEMPL WHERE EMPCODE = :E "
                                           "AND CYCLE = 'E' AND PERIOD IN ('202206', '202207') ORDER BY PERIOD"), e),
              (QStringList{"202206 -190.00 152.00 0.00 0.00", "202207 -570.00 342.00 0.00 0.00"}));
}
