/*
 * Checks how CPF records that one person holds under several employee numbers are brought together
 * by account number. Small in-memory records go to BuildMergedMonths, which lays out a year of
 * twelve rows, and to SumSameAccount, which totals the other records' wages over a range of
 * periods. IsMergeCandidate is tried on bare year figures, and the last test runs the whole
 * CheckEmployeeCpf against the shared 2022 rate tables. A record from the set is passed along with
 * the full set, so its own months must not be counted as another record's.
 */
#include "CpfRateFixture.h"
#include "engine/CpfMerge.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

Currency dollars(double d) { return *Currency::fromDouble(d); }

// The values fill CpfMonth by position, so their order must match its members. The employee's
// share is passed negative and the employer's positive: 3000 of pay goes in as -600 and 510.
CpfMonth month(const char* period, double ow, double aw, double paid, double ee, double er)
{
    return {QString::fromLatin1(period), dollars(ow), dollars(aw), dollars(paid), dollars(ee), dollars(er)};
}

// A null termination date stands for someone still employed.
CpfAccountRecord record(const char* empNo, const char* account, QDate terminated, std::vector<CpfMonth> months)
{
    return {QString::fromLatin1(empNo), QString::fromLatin1(account), terminated, std::move(months)};
}

// Tests pick records by position: 0 is A1, 1 is A2, 2 is A0 and 3 is B1, so new records belong at
// the end. GoogleTest builds a fresh fixture for each test, so a test may change company freely.
class CpfMergeTest : public ::testing::Test {
protected:
    // One person hired twice (A1 left in April, A2 from May), a third record that left in February,
    // and an unrelated employee.
    std::vector<CpfAccountRecord> company = {
        record("A1", "S1234567D", QDate(2022, 4, 30), {month("202203", 3000, 0, 0, -600, 510), month("202204", 3000, 0, 0, -600, 510)}),
        record("A2", "S1234567D", QDate(), {month("202205", 4000, 0, 0, -800, 680), month("202212", 4000, 9000, 9000, -2600, 2210)}),
        record("A0", "S1234567D", QDate(2022, 2, 28), {month("202202", 1000, 0, 0, -200, 170)}),
        record("B1", "S7654321A", QDate(), {month("202203", 9000, 0, 0, -1200, 1020)}),
    };
};

// A2 has no leaving date, so both earlier records flow into its year. B1's 9000 in March would
// show in rows[2] if the account number were not compared.
TEST_F(CpfMergeTest, ActiveRecordTakesEveryOtherRecordOfTheAccount)
{
    const std::vector<CpfMonth> rows = BuildMergedMonths(company[1], company, 2022);
    // Stops the test here on a wrong size, since the lines below index up to rows[11].
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].PERIOD, QStringLiteral("202201"));
    EXPECT_EQ(rows[11].PERIOD, QStringLiteral("202212"));
    EXPECT_EQ(*rows[0].CPFOWWAGE, Currency());           // no pay: a zero row
    EXPECT_EQ(*rows[1].CPFOWWAGE, dollars(1000));        // A0
    EXPECT_EQ(*rows[2].CPFOWWAGE, dollars(3000));        // A1, not B1
    EXPECT_EQ(*rows[2].EMPLOYEECPF, dollars(-600));
    EXPECT_EQ(*rows[4].EMPLOYERCPF, dollars(680));       // own
    EXPECT_EQ(*rows[11].PAID, dollars(9000));
}

// The leaving date of the record asked about decides what is merged. A1 left on 30 April, so A0
// (28 February) counts, while A2, without a leaving date, does not.
TEST_F(CpfMergeTest, LeaverTakesOnlyRecordsThatLeftByTheSameDay)
{
    const std::vector<CpfMonth> rows = BuildMergedMonths(company[0], company, 2022);
    EXPECT_EQ(*rows[1].CPFOWWAGE, dollars(1000));  // A0 left before A1
    EXPECT_EQ(*rows[4].CPFOWWAGE, Currency());     // A2 is still employed
    EXPECT_EQ(*rows[11].CPFAWWAGE, Currency());

    const std::vector<CpfMonth> earliest = BuildMergedMonths(company[2], company, 2022);
    EXPECT_EQ(*earliest[2].CPFOWWAGE, Currency());  // A1 left after A0
    EXPECT_EQ(*earliest[1].CPFOWWAGE, dollars(1000));
}

// The padded number sits on A1, which is first the other record and then the one asked about, so
// blanks must be ignored on both sides of the comparison.
TEST_F(CpfMergeTest, TrailingBlanksOfTheAccountNumberStillShareIt)
{
    company[0].FUND_AC_NO = QStringLiteral("S1234567D ");
    const std::vector<CpfMonth> rows = BuildMergedMonths(company[1], company, 2022);
    EXPECT_EQ(*rows[2].CPFOWWAGE, dollars(3000));  // A1
    // No leaving date limits this sum: A2 is still employed and counts for the leaver A1, giving
    // 4000 + 4000 + 1000.
    EXPECT_EQ(SumSameAccount(company[0], company, QStringLiteral("202201"), QStringLiteral("202212")).sums.cappedOrdinaryWages,
              dollars(9000));  // A2 and A0
}

// Two empty account numbers are equal as text but must not match, or C1's January would read 1200
// instead of 500.
TEST_F(CpfMergeTest, BlankAccountNumberSharesWithNobody)
{
    company.push_back(record("C1", "", QDate(), {month("202201", 500, 0, 0, 0, 85)}));
    company.push_back(record("C2", "", QDate(), {month("202201", 700, 0, 0, 0, 119)}));
    // Index 4 is C1, the first record added after the fixture's four.
    const std::vector<CpfMonth> rows = BuildMergedMonths(company[4], company, 2022);
    EXPECT_EQ(*rows[0].CPFOWWAGE, dollars(500));
    EXPECT_EQ(SumSameAccount(company[4], company, QStringLiteral("202201"), QStringLiteral("202212")).sums.cappedOrdinaryWages, Currency());
}

// An amount that is missing must not turn into zero. The merged row keeps it empty, and the sum
// reports the employee and period it could not use.
TEST_F(CpfMergeTest, EmptyAmountOfAnotherRecordStaysVisible)
{
    company[0].months[0].CPFAWWAGE.reset();
    const std::vector<CpfMonth> rows = BuildMergedMonths(company[1], company, 2022);
    EXPECT_FALSE(rows[2].CPFAWWAGE.has_value());
    EXPECT_TRUE(rows[2].CPFOWWAGE.has_value());

    // Only the missing ordinary wage raises an issue; the additional wage emptied above is still
    // missing and adds none.
    company[0].months[0].CPFOWWAGE.reset();
    const CpfSameAccountResult sums = SumSameAccount(company[1], company, QStringLiteral("202201"), QStringLiteral("202212"));
    ASSERT_EQ(sums.issues.size(), 1);
    EXPECT_EQ(sums.issues.first().empNo, QStringLiteral("A1"));
    EXPECT_EQ(sums.issues.first().period, QStringLiteral("202203"));
}

// The cap of 6000 applies to each month and not to the total, and both ends of the period range
// are included.
TEST_F(CpfMergeTest, SameAccountSumsCapEachMonthAndStayInThePeriodRange)
{
    company[0].months.push_back(month("202201", 7000, 0, 0, -1200, 1020));
    company[0].months.push_back(month("202112", 5000, 3000, 3000, 0, 0));  // outside the range
    // Wages of 500 with only 400 paid show which figure is summed: 400 + 9000 gives the 9400
    // below, where the wages would give 9500.
    company[1].months.push_back(month("202206", 0, 500, 400, 0, 0));
    const CpfSameAccountResult others = SumSameAccount(company[2], company, QStringLiteral("202201"), QStringLiteral("202212"));
    EXPECT_TRUE(others.issues.isEmpty());
    // A1: 3000 + 3000 + 6000 (7000 capped); A2: 4000 + 4000; A0 is the employee itself.
    EXPECT_EQ(others.sums.cappedOrdinaryWages, dollars(20000));
    EXPECT_EQ(others.sums.additionalWagesPaid, dollars(9400));
    // Ending in June drops A2's December: 12000 from A1 and 4000 from A2's May remain, with June's
    // 400 as the only additional wages paid.
    const CpfSameAccountResult firstHalf = SumSameAccount(company[2], company, QStringLiteral("202201"), QStringLiteral("202206"));
    EXPECT_EQ(firstHalf.sums.cappedOrdinaryWages, dollars(16000));
    EXPECT_EQ(firstHalf.sums.additionalWagesPaid, dollars(400));
}

// Ordinary and additional wages count together and 85000 itself is enough: 80000 + 5000 qualifies,
// a cent less does not. The variances also count together, so 5 and -5 cancel out, while a single
// cent on one side is enough.
TEST(CpfMergeCandidate, ReachingTheOldCeilingOrAVarianceMakesACandidate)
{
    const struct {
        double ow, aw, ee, er;
        bool candidate;
    } cases[] = {
        {80000, 5000, 0, 0, true},
        {80000, 4999.99, 0, 0, false},
        {30000, 0, 5, -5, false},
        {30000, 0, 5, 0, true},
        {30000, 0, 0, -0.01, true},
    };
    for (const auto& c : cases) {
        CpfYearFigures f;
        f.CPFOWWAGE = dollars(c.ow);
        f.CPFAWWAGE = dollars(c.aw);
        f.empeeVariance = dollars(c.ee);
        f.EmperVariance = dollars(c.er);
        EXPECT_EQ(IsMergeCandidate(f), c.candidate) << c.ow << " " << c.aw << " " << c.ee << " " << c.er;
    }
}

// The same employee is checked with and without the earlier record on the account, so the shared
// account alone accounts for the different answers.
TEST_F(CpfMergeTest, OlderCheckListsAnEmployeeWhoseAccountReachesTheCeilingTogether)
{
    const CpfRateTables rates = cpf_fixture::rates2022();
    CpfEmployee employee;
    employee.EMP_NO = QStringLiteral("A2");
    employee.FUND_AC_NO = QStringLiteral("S1234567D");
    employee.DOB = QDate(1980, 3, 10);
    employee.FUND_LEVY = QStringLiteral("CLASS1");
    // 6000 a month from May and a 35000 bonus in December, CPF paid on all of it: below 85000 and
    // within the 54000 left on its own, but the earlier record's 24000 (four months capped at 6000)
    // leaves only 30000.
    std::vector<CpfMonth> months;
    for (int m = 5; m <= 12; ++m) {
        // The month is padded to two digits, so 5 gives 202205. The byte array has to be a named
        // variable because month() receives a bare pointer into it.
        const QByteArray period = QStringLiteral("2022%1").arg(m, 2, 10, QLatin1Char('0')).toLatin1();
        // December's CPF covers 6000 + 35000 = 41000 at 20 and 17 per cent, 8200 and 6970, so the
        // employee shows no variance when looked at alone.
        months.push_back(m == 12 ? month(period.constData(), 6000, 35000, 35000, -8200, 6970) : month(period.constData(), 6000, 0, 0, -1200, 1020));
    }
    std::vector<CpfAccountRecord> records = {
        record("A1", "S1234567D", QDate(2022, 4, 30),
               {month("202201", 12000, 0, 0, -1200, 1020), month("202202", 12000, 0, 0, -1200, 1020),
                month("202203", 12000, 0, 0, -1200, 1020), month("202204", 12000, 0, 0, -1200, 1020)}),
        record("A2", "S1234567D", QDate(), months),
    };
    // The input only points to the rate tables, so rates must outlive it.
    const CpfYearInput input{2022, &rates};
    const CpfMergeCheck together = CheckEmployeeCpf(employee, months, records, QStringLiteral("202212"), input);
    EXPECT_TRUE(together.issues.isEmpty());
    EXPECT_TRUE(together.candidate);

    // The employee's own row gives the account number as stored, with its trailing blanks.
    employee.FUND_AC_NO = QStringLiteral("S1234567D   ");
    const CpfMergeCheck padded = CheckEmployeeCpf(employee, months, records, QStringLiteral("202212"), input);
    EXPECT_TRUE(padded.candidate);
    // Restored so that the next check differs from the first one only in A1's account number.
    employee.FUND_AC_NO = QStringLiteral("S1234567D");

    // With A1 on another account, the 35000 bonus fits within the 54000 again.
    records[0].FUND_AC_NO = QStringLiteral("S0000000X");
    const CpfMergeCheck alone = CheckEmployeeCpf(employee, months, records, QStringLiteral("202212"), input);
    EXPECT_FALSE(alone.candidate);

    // Without a CPF class the check gives one issue for the employee, not one for each of the
    // eight months, and no candidate.
    employee.FUND_LEVY.clear();
    const CpfMergeCheck missing = CheckEmployeeCpf(employee, months, records, QStringLiteral("202212"), input);
    EXPECT_FALSE(missing.candidate);
    ASSERT_EQ(missing.issues.size(), 1);
    EXPECT_EQ(missing.issues.first().kind, EngineIssueKind::MissingCpfClass);
}

}  // namespace
