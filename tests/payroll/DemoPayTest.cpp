// The demo pay data: every employee's recorded monthly CPF agrees with the 2022 rules, recomputed here
// from the stored wages, ages and residency; and the pay follows the conventions the program reads.
#include "DemoInstall.h"
#include "support/IndependentCpf.h"
#include "common/Currency.h"
#include "payroll/DemoSecrets.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Query.h"
#include "support/SqlHelpers.h"

#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace payroll;
using testing_payroll::DemoInstall;
using testing_payroll::DemoPasswordGate;

namespace {

using testing_support::column;

// The raw currency value counts ten-thousandths, so dividing by 100 leaves whole cents: 12.3456 is
// raw 123456 and gives 1234. The division cuts towards zero and keeps the sign, so negative
// deductions stay negative.
qint64 centsOf(const QVariant& v) { return Currency::fromVariant(v).raw() / 100; }

// One employee's month, summed over the pay cycles of the period. Amounts are in cents with the
// sign they are stored with, so employeeCpf is zero or negative in correct data.
struct MonthRow {
    QString period;
    qint64 ordinary = 0, additional = 0, additionalPaid = 0, employeeCpf = 0, employerCpf = 0;
    independent::PerMille voluntary;  // the month's EMPVOL rates, stored in percent
};

struct Employee {
    QDate dob;
    // Read only for PR and PR_ER; checkCpf puts a fixed month count in its place for everyone
    // else.
    QDate prApproved;
    QString fundLevy;
    // In period order, which checkCpf needs because the yearly ceiling is used up month by month.
    std::vector<MonthRow> months;
};

// What the recomputation met, so the test also shows the demo covers every case.
struct Coverage {
    QSet<int> ageBands;  // 1 to 5 for citizens and later-year permanent residents
    // checkCpf sets these flags and never clears them, so a company that must show every case by
    // itself needs a fresh Coverage.
    bool prFirstYear = false, prSecondYear = false, prFirstYearFullEmployer = false, upTo50 = false, employerOnly = false, phaseIn = false,
         full = false, additionalCapped = false, ordinaryCapped = false, foreigner = false, voluntary = false;
};

// Loads the 2022 pay in one statement, a row per employee and period, and groups it by employee
// number. The inner join leaves out employees with no YTDEMPL rows in that year.
std::map<QString, Employee> readPay(db::Connection& conn)
{
    db::Query q(conn);
    // EMPVOL is read through scalar subqueries: a month without voluntary CPF stays in the result
    // with NULL rates, and the join cannot multiply the YTDEMPL sums. Rates go from per cent to
    // per mille, so 2.5 becomes 25.
    q.setSql(QStringLiteral(
        "SELECT E.EMP_NO, E.DOB, E.PR_APPROVE_DATE, E.FUND_LEVY, Y.PERIOD, SUM(Y.CPFOWWAGE) AS OW, "
        "SUM(Y.CPFAWWAGE) AS AW, SUM(Y.ACTUAL_AW_PAID) AS AWPAID, SUM(Y.EMPLOYEECPF) AS EE, "
        "SUM(Y.EMPLOYERCPF) AS ER, (SELECT ROUND(V.ER_VOL * 10) FROM EMPVOL V WHERE V.EMP_NO = E.EMP_NO AND "
        "V.PERIOD = Y.PERIOD) AS VER, (SELECT ROUND(V.EE_VOL * 10) FROM EMPVOL V WHERE V.EMP_NO = E.EMP_NO AND "
        "V.PERIOD = Y.PERIOD) AS VEE FROM EMPLOYEE E JOIN YTDEMPL Y ON Y.EMPCODE = E.EMP_NO "
        "WHERE Y.PERIOD LIKE '2022%' "
        "GROUP BY E.EMP_NO, E.DOB, E.PR_APPROVE_DATE, E.FUND_LEVY, Y.PERIOD ORDER BY E.EMP_NO, Y.PERIOD"));
    // EMPVOL needs its password as well, though it appears only in the subqueries, and the
    // passwords must be set before the query opens.
    for (const char* table : {"EMPLOYEE", "YTDEMPL", "EMPVOL"})
        q.setTablePassword(table, demoPasswords().admin);
    // An ASSERT cannot be used in a function that returns a value; checkCpf stops on an empty map
    // instead.
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    std::map<QString, Employee> staff;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // The first row of an employee creates the entry and later rows find it again. The
        // personal fields are then rewritten with the same values, as they are part of the
        // grouping.
        Employee& e = staff[q.asString("EMP_NO")];
        e.dob = q.asDate("DOB");
        e.prApproved = q.asDate("PR_APPROVE_DATE");
        e.fundLevy = q.asString("FUND_LEVY");
        // Filled by position: period, three wage amounts, employee then employer CPF, but employer
        // before employee in the rates. Swapped amounts would still compile. A NULL rate becomes
        // 0.
        e.months.push_back({q.asString("PERIOD"), centsOf(q.value("OW")), centsOf(q.value("AW")),
                            centsOf(q.value("AWPAID")), centsOf(q.value("EE")), centsOf(q.value("ER")),
                            {q.value("VER").toInt(), q.value("VEE").toInt()}});
    }
    return staff;
}

// Limits are 55, 60, 65 and 70 years in months, inclusive, and must stay equal to those in
// independent::rates. Someone born in March 1967 is 660 months old in 202203, still band 1, and
// 661 in 202204, band 2.
int ageBand(int ageMonths)
{
    return ageMonths <= 660 ? 1 : ageMonths <= 720 ? 2 : ageMonths <= 780 ? 3 : ageMonths <= 840 ? 4 : 5;
}

// Goes through each employee's months twice: first to total the capped ordinary wages of the year,
// then to recompute each month against what the ceiling has left. Cases met are added to seen, and
// the caller decides which of them are required.
void checkCpf(db::Connection& conn, Coverage& seen)
{
    const std::map<QString, Employee> staff = readPay(conn);
    // Without rows the loops below would check nothing and pass.
    ASSERT_FALSE(staff.empty());
    // Their CPF is wrong on purpose, for the variance listing.
    const QStringList planted = DemoStaff::plantedCpfVarianceEmpNos();
    for (const auto& [empNo, e] : staff) {
        SCOPED_TRACE(empNo.toStdString());
        // Skipped before anything is recorded in seen, so planted employees cannot supply a case
        // that the coverage checks ask for.
        if (planted.contains(empNo))
            continue;
        const bool resident = e.fundLevy == QLatin1String("PR") || e.fundLevy == QLatin1String("PR_ER");
        // Any other fund class counts as a foreigner and must have no CPF at all.
        const bool member = e.fundLevy == QLatin1String("CLASS1") || resident;
        qint64 yearOrdinary = 0;
        for (const MonthRow& m : e.months)
            yearOrdinary += std::min<qint64>(m.ordinary, 6000 * 100);
        // Room for additional wages under the yearly 102,000. Twelve months at 6,000 or more use
        // 72,000 and leave 30,000. The whole year's ordinary wages are taken off first, so a bonus
        // in March already allows for the pay of December.
        qint64 ceilingLeft = std::max<qint64>(0, 102000 * 100 - yearOrdinary);
        for (const MonthRow& m : e.months) {
            SCOPED_TRACE(m.period.toStdString());
            if (!member) {
                seen.foreigner = true;
                EXPECT_EQ(m.employeeCpf, 0);
                EXPECT_EQ(m.employerCpf, 0);
                EXPECT_EQ(m.ordinary + m.additional, 0) << "no CPF wages without CPF";
                continue;
            }
            // Earlier months use the room first. With 30,000 left, a bonus of 20,000 in March
            // counts in full, and one of 15,000 in December counts for only 10,000.
            const qint64 paid = std::min(m.additional, ceilingLeft);
            ceilingLeft -= paid;
            EXPECT_EQ(m.additionalPaid, paid) << "additional wages on which CPF was paid";
            // The base for both shares: ordinary wages up to 6,000 plus the additional wages that
            // fitted under the ceiling, so 7,000 ordinary and 2,000 additional give 8,000.
            const qint64 wages = std::min<qint64>(m.ordinary, 6000 * 100) + paid;
            const int ageMonths = independent::monthsBetween(e.dob, m.period);
            // 1000 is simply far above 24, so citizens pass both graduated years in the coverage
            // chain below and are counted by age.
            const int prMonths = resident ? independent::monthsBetween(e.prApproved, m.period) : 1000;
            independent::PerMille r = independent::rates(e.fundLevy, ageMonths, prMonths);
            // Voluntary CPF rides on the full rates only.
            if (wages > 750 * 100) {
                r.employer += m.voluntary.employer;
                r.employee += m.voluntary.employee;
                seen.voluntary |= m.voluntary.employer != 0 || m.voluntary.employee != 0;
            }
            // The total is rounded to the nearest dollar, the employee's share is cut to whole
            // dollars and the employer bears the rest. Wages of 1,234.50 at 17 and 20 per cent
            // give 456.765, so 457 in total, 246 from the employee and 211 from the employer.
            const independent::Share expected = independent::share(wages, r);
            EXPECT_EQ(m.employeeCpf, -expected.employeeDollars * 100) << "the employee's CPF is stored negative";
            EXPECT_EQ(m.employerCpf, expected.employerDollars * 100);

            // Month 12 still belongs to the first year and month 24 to the second. PR_ER has its
            // own flag only in the first year; its second year counts together with PR's.
            if (prMonths <= 12 && e.fundLevy == QLatin1String("PR_ER"))
                seen.prFirstYearFullEmployer = true;
            else if (prMonths <= 12)
                seen.prFirstYear = true;
            else if (prMonths <= 24)
                seen.prSecondYear = true;
            else
                seen.ageBands.insert(ageBand(ageMonths));
            // The graduated rates are chosen without looking at the age, so the recomputation
            // holds only up to 660 months.
            if (prMonths <= 24) {
                EXPECT_LE(ageMonths, 660) << "graduated rates only below 55 in the demo";
            }
            // The bands are in cents and end where those of share() do: 50, 500 and 750 dollars,
            // each limit belonging to the lower band. A month without CPF wages also counts as
            // upTo50.
            seen.upTo50 |= wages <= 5000;
            seen.employerOnly |= wages > 5000 && wages <= 50000;
            seen.phaseIn |= wages > 50000 && wages <= 75000;
            seen.full |= wages > 75000;
            seen.additionalCapped |= paid < m.additional;
            seen.ordinaryCapped |= m.ordinary > 6000 * 100;
        }
    }
}

class DemoPay : public testing_payroll::BothDemoKinds<60> {};

} // namespace

// DEMO and MULTI must each agree with the rules and show every case without help from the other.
// The free-table company goes through the same recomputation.
TEST_F(DemoPay, EveryRecordedMonthlyCpfAgreesWithThe2022Rules)
{
    for (const char* code : {"DEMO", "MULTI"}) {
        SCOPED_TRACE(code);
        // Made anew for each company, so that a case missing in MULTI is not hidden by DEMO.
        Coverage seen;
        auto conn = dictionary->openAsAdmin(code);
        ASSERT_TRUE(conn->isConnected());
        checkCpf(*conn, seen);
        EXPECT_EQ(seen.ageBands, QSet<int>({1, 2, 3, 4, 5})) << "every age band";
        EXPECT_TRUE(seen.prFirstYear && seen.prSecondYear && seen.prFirstYearFullEmployer);
        EXPECT_TRUE(seen.upTo50 && seen.employerOnly && seen.phaseIn && seen.full) << "every wage band";
        EXPECT_TRUE(seen.additionalCapped && seen.ordinaryCapped) << "both ceilings";
        EXPECT_TRUE(seen.foreigner);
        EXPECT_TRUE(seen.voluntary);
    }
    // Declared before the free tables are opened, so it stays in place until their data has been
    // read and checked.
    DemoPasswordGate gate;
    // Filled because checkCpf needs it, but not asserted on: for the free tables only the amounts
    // are checked.
    Coverage seen;
    checkCpf(*freeTables->openFreeTables(QStringLiteral("DEMOFT")), seen);
}

// The counterpart of the skip in checkCpf: the planted employees must really deviate. The
// statement counts those whose paid additional wages for the year differ from the amount due, and
// that count must equal the length of the list.
TEST_F(DemoPay, PlantedEmployeesPaidCpfOnTheWrongAdditionalWages)
{
    const QStringList planted = DemoStaff::plantedCpfVarianceEmpNos();
    // With an empty list the expected count would be 0 and the test would prove nothing.
    ASSERT_FALSE(planted.isEmpty());
    auto conn = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    QVariantMap binds;
    // Returns the placeholder text for the IN list and fills binds with the matching values, so
    // both must go into the same statement.
    const QString list = db::inListPlaceholders(QStringLiteral("E"), QVariantList(planted.begin(), planted.end()), binds);
    // Each planted employee's paid additional wages differ from those due under the yearly ceiling.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT EMPCODE, SUM(ACTUAL_AW_PAID) AS PAID, "
                                           "MIN(SUM(CPFAWWAGE), 102000 - SUM(MIN(CPFOWWAGE, 6000))) AS DUE FROM YTDEMPL "
                                           "WHERE EMPCODE IN (%1) GROUP BY EMPCODE) WHERE ROUND(PAID - DUE, 4) <> 0")
                                .arg(list), binds),
              QStringList{QString::number(planted.size())});
}

// The statements count rows that break a rule, so "0" means agreement and a failure shows how many
// rows are off. The left join also catches history without a YTDEMPL row. Rounding to four
// decimals removes floating-point noise from the differences, and COALESCE lets a month without
// items count as 0.
TEST_F(DemoPay, PayHistoryAgreesWithTheYearToDateRowsAndItsItems)
{
    auto conn = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    // Per employee, period and cycle: the pay history's CPF and CPF wages are those of YTDEMPL.
    EXPECT_EQ(column(*conn, QStringLiteral(
                  "SELECT COUNT(*) FROM P_HTRX H LEFT JOIN YTDEMPL Y ON Y.EMPCODE = H.EMPCODE AND Y.PERIOD = H.PERIOD "
                  "AND Y.CYCLE = H.CYCLE WHERE Y.EMPCODE IS NULL OR ROUND(H.CPFEMPEE - Y.EMPLOYEECPF, 4) <> 0 "
                  "OR ROUND(H.CPFEMPER - Y.EMPLOYERCPF, 4) <> 0 OR (H.CPF_WAGE <> 0 AND ROUND(H.CPF_WAGE - "
                  "(MIN(Y.CPFOWWAGE, 6000) + Y.ACTUAL_AW_PAID), 4) <> 0)")),
              QStringList{"0"});
    // The ordinary run's gross is its basic, unpaid leave, overtime, shift, rest-day pay and items.
    EXPECT_EQ(column(*conn, QStringLiteral(
                  "SELECT COUNT(*) FROM P_HTRX H WHERE H.CYCLE = 'E' AND ROUND(H.GROSS_WAGE - (H.BASIC + H.TOTAL_NPL + "
                  "H.OTAMT + H.SHIFTAMT + H.RESTAMT + COALESCE((SELECT SUM(A.AMOUNT) FROM P_DTRXAW A JOIN ALLOWNCE L "
                  "ON L.ALLOW_CODE = A.ALLW_DED_CODE AND L.YEAR = '2022' WHERE A.EMPCODE = H.EMPCODE AND "
                  "A.PERIOD = H.PERIOD AND A.CYCLE = 'E' AND L.IS_TAX <> '0'), 0)), 4) <> 0")),
              QStringList{"0"});
    // Deductions and the employee's CPF are negative; every pay code is set up for 2022.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_DTRXAW WHERE ALLW_DED_CODE IN "
                                           "('CDAC','SINDA','MOSQ','EUCF') AND AMOUNT >= 0")),
              QStringList{"0"});
    // All four codes must occur, or the sign check before this would pass without having looked at
    // them.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT DISTINCT ALLW_DED_CODE FROM P_DTRXAW WHERE ALLW_DED_CODE IN "
                                           "('CDAC','SINDA','MOSQ','EUCF') ORDER BY 1")),
              QStringList({"CDAC", "EUCF", "MOSQ", "SINDA"}));
    // Zero is allowed on both sides, since wages up to 50 and foreigners have no CPF.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE EMPLOYEECPF > 0 OR EMPLOYERCPF < 0")),
              QStringList{"0"});
    // The gross check joins ALLOWNCE on the same year, so an item without a 2022 row would
    // silently drop out of its sum.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_DTRXAW A WHERE NOT EXISTS (SELECT 1 FROM ALLOWNCE L "
                                           "WHERE L.ALLOW_CODE = A.ALLW_DED_CODE AND L.YEAR = '2022')")),
              QStringList{"0"});
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_DTRXOT O WHERE NOT EXISTS (SELECT 1 FROM PPARA_OT P "
                                           "WHERE P.YEAR = '2022' AND P.OTTYPE = O.OTTYPE)")),
              QStringList{"0"});
    // Unpaid leave is stored negative, which is why the gross formula adds TOTAL_NPL. One such row
    // has to exist for that term to be tested with an amount.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM P_HTRX WHERE TOTAL_NPL < 0")), QStringList{"1"});
}

TEST_F(DemoPay, FundClassesAndRateRowsAreThoseTheCpfModulesRead)
{
    auto conn = dictionary->openAsAdmin(QStringLiteral("DEMO"));
    // An employee without a fund class is counted here too, because NULL matches no FW_LEVY row.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE E WHERE NOT EXISTS (SELECT 1 FROM FW_LEVY F "
                                           "WHERE F.YEAR = '2022' AND F.CLASS = E.FUND_LEVY)")),
              QStringList{"0"});
    // The current module reads rate year 2022 for 2022 periods, the older one 2018; both from CPFNEW2.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT YEAR || ' ' || CPF_CAT || ' ' || COUNT(*) FROM CPFNEW2 "
                                           "GROUP BY YEAR, CPF_CAT ORDER BY YEAR, CPF_CAT")),
              QStringList({"2018 PR1 5", "2018 PR1_ER 5", "2018 PR2 5", "2018 PR2_ER 5", "2018 PR3 5", "2018 S 5",
                           "2022 PR1 5", "2022 PR1_ER 5", "2022 PR2 5", "2022 PR2_ER 5", "2022 PR3 5", "2022 S 5"}));
    // The employer's full 17 % beside the employee's graduated 5 % of a first year, 55 and below.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT \"S5_ER_OW\" || ' ' || S5_AW_EE || ' ' || \"S1_ER%\" FROM CPFNEW2 "
                                           "WHERE YEAR = '2022' AND CPF_CAT = 'PR1_ER' AND CPF_AGE_TYPE = 1")),
              QStringList{"17.0 5.0 17.0"});
    // Wage bands as the modules choose them: 50 / 500 / 750, rates in per cent.
    EXPECT_EQ(column(*conn, QStringLiteral(
                  "SELECT SALARY_TO1 || ' ' || SALARY_TO2 || ' ' || SALARY_TO5 || ' ' || \"S1_ER%\" || ' ' || "
                  "\"S2_EE%\" || ' ' || S2_MINUS_EE || ' ' || S5_ER_OW || ' ' || S5_AW_EE FROM CPFNEW2 "
                  "WHERE YEAR = '2022' AND CPF_CAT = 'S' AND CPF_AGE_TYPE = 3")),
              QStringList{"50.0 500.0 750.0 10.0 25.5 500.0 10.0 8.5"});
}

TEST_F(DemoPay, MultiCompanyPayIsBookedToTheCompaniesOfPaypara2)
{
    auto conn = dictionary->openAsAdmin(QStringLiteral("MULTI"));
    // Comparing the two lists works both ways: no pay is booked to an unknown company, and no
    // company of PAYPARA2 is left without pay.
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT DISTINCT COMPANY FROM P_HTRX ORDER BY 1")),
              column(*conn, QStringLiteral("SELECT CODE FROM PAYPARA2 ORDER BY 1")));
    // One employee moves between companies during the year; the career rows say when.
    const QStringList movers = column(*conn, QStringLiteral(
        "SELECT EMPCODE FROM P_HTRX GROUP BY EMPCODE HAVING COUNT(DISTINCT COMPANY) > 1"));
    // Must stop the test here, because movers.front() below is undefined on an empty list.
    ASSERT_EQ(movers.size(), 1);
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(DISTINCT COMPANY) FROM EMP_PROS WHERE EMP_CODE = :EMP"),
                     {{QStringLiteral("EMP"), movers.front()}}),
              QStringList{"2"});
}
