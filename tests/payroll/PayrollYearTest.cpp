// The month loop of the demo payroll: who is paid which month, proration, raises, transfers and the
// CPF of the ordinary and the additional-wage runs.
#include "payroll/PayrollYear.h"

#include <gtest/gtest.h>

using namespace payroll;
using cpf::Residency;

namespace {

// Builds payroll years for 2022 from hand-made terms and compares their months with amounts worked
// out by hand. Each test takes the plain employee from citizen(), changes the terms it is about,
// constructs a PayrollYear and picks months out of it, mostly through monthOf(). The tests share
// no state, so their order does not matter. A cpf::Contribution is written with the employee's
// share first and the employer's second.
Currency dollars(std::int64_t d) { return Currency::fromWhole(d); }
// The parse result is dereferenced unchecked, so pass literals that are valid amounts.
Currency amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Hired long before 2022 and turning 37 in it, so without a test's own change the year has twelve
// full months and no age step in the CPF rates.
PayTerms citizen(int salary)
{
    PayTerms t;
    t.dob = QDate(1985, 1, 1);
    t.hired = QDate(2010, 1, 1);
    t.salary = dollars(salary);
    t.company = QStringLiteral("DEMO");
    return t;
}

// Gives nullptr for a month without pay, which the leaver's case below relies on. The pointer
// refers to an entry of months(), so the year must outlive it.
const PayMonth* monthOf(const PayrollYear& year, int month)
{
    for (const PayMonth& m : year.months()) {
        if (m.month == month)
            return &m;
    }
    return nullptr;
}

} // namespace

TEST(PayrollYear, PaysOnlyTheMonthsOfEmploymentAndProratesTheFirstAndLast)
{
    PayTerms hire = citizen(3100);
    hire.hired = QDate(2022, 7, 18);
    hire.transport = dollars(310);
    const PayrollYear hired(2022, hire);
    ASSERT_EQ(hired.months().size(), 6u);
    EXPECT_EQ(hired.months().front().period, QStringLiteral("202207"));
    // Both 18 and 31 July count: 3,100 x 14 / 31 = 1,400, and the transport likewise 310 x 14 / 31
    // = 140.
    EXPECT_EQ(hired.months().front().basic, amount("1400.00"));  // 14 of 31 days
    EXPECT_EQ(hired.months().front().transport, amount("140.00"));
    EXPECT_EQ(monthOf(hired, 8)->basic, dollars(3100));

    PayTerms leave = citizen(3000);
    leave.terminated = QDate(2022, 4, 15);
    leave.bonus = dollars(3000);
    const PayrollYear left(2022, leave);
    ASSERT_EQ(left.months().size(), 4u);
    EXPECT_EQ(left.months().back().basic, amount("1500.00"));  // 15 of 30 days
    // With no bonus month set the bonus belongs to December, and a bonus due after the leaving
    // date must not bring that month back.
    EXPECT_EQ(monthOf(left, 12), nullptr);

    PayTerms gone = citizen(3000);
    gone.terminated = QDate(2021, 11, 30);
    EXPECT_TRUE(PayrollYear(2022, gone).months().empty());
}

TEST(PayrollYear, RaisesUnpaidLeaveAndTransfersApplyFromTheirMonth)
{
    PayTerms t = citizen(3100);
    t.raiseMonth = 4;
    t.raisedSalary = dollars(3410);
    t.unpaidLeaveMonth = 3;
    t.unpaidLeaveDays = 3;
    t.transferMonth = 7;
    t.transferCompany = QStringLiteral("KVB");
    const PayrollYear year(2022, t);
    EXPECT_EQ(monthOf(year, 3)->basic, dollars(3100));
    // 3,100 / 31 x 3 = 300, kept as a negative entry beside the full basic pay; the ordinary wages
    // carry the net 2,800.
    EXPECT_EQ(monthOf(year, 3)->unpaidLeave, amount("-300.00"));
    EXPECT_EQ(monthOf(year, 3)->ordinaryWages, dollars(2800));
    EXPECT_EQ(monthOf(year, 4)->basic, dollars(3410));
    EXPECT_EQ(monthOf(year, 6)->company, QStringLiteral("DEMO"));
    EXPECT_EQ(monthOf(year, 7)->company, QStringLiteral("KVB"));
}

TEST(PayrollYear, AdditionalWagesAreCappedByWhatTheYearsOrdinaryWagesLeave)
{
    PayTerms t = citizen(9000);
    t.bonus = dollars(40000);
    t.bonusMonth = 3;
    const PayrollYear year(2022, t);
    // Each month counts 6,000 of the 9,000, and 12 x 6,000 = 72,000. The whole year is taken
    // although the bonus is paid in March. The yearly limit of 102,000 leaves 30,000, so 10,000 of
    // the bonus bears no CPF.
    EXPECT_EQ(year.yearOrdinarySubject(), dollars(72000));
    EXPECT_EQ(year.additionalCeiling(), dollars(30000));
    const PayMonth& march = *monthOf(year, 3);
    EXPECT_EQ(march.ordinarySubject, dollars(6000));
    EXPECT_EQ(march.additionalWages, dollars(40000));
    EXPECT_EQ(march.additionalSubject, dollars(30000));
    EXPECT_EQ(march.ordinaryCpf, (cpf::Contribution{dollars(1200), dollars(1020)}));
    // The month's CPF on 36,000 is 7,200 / 6,120; the additional run pays what the ordinary did not.
    EXPECT_EQ(march.additionalCpf, (cpf::Contribution{dollars(6000), dollars(5100)}));
}

TEST(PayrollYear, AdditionalRunPaysTheDifferenceAcrossWageBands)
{
    PayTerms t = citizen(400);  // employer only on its own
    t.bonus = dollars(300);
    const PayrollYear year(2022, t);
    const PayMonth& december = *monthOf(year, 12);
    // 17 % of 400 is 68. On 700 the employer's share is 239 - 120 = 119, of which 68 is already
    // paid, leaving 51 for the additional run.
    EXPECT_EQ(december.ordinaryCpf, (cpf::Contribution{Currency(), dollars(68)}));
    // 700.00 in all: employee 0.6 x 200 = 120, total 119 + 120 = 239.
    EXPECT_EQ(december.additionalCpf, (cpf::Contribution{dollars(120), dollars(51)}));
}

TEST(PayrollYear, AgeAndResidencyDecideEachMonthsRates)
{
    PayTerms older = citizen(1000);
    older.dob = QDate(1967, 6, 20);
    const PayrollYear turning(2022, older);
    // The 55th birthday is 20 June 2022, and the lower rates start with the month after it: 20 % /
    // 17 % in June, 14 % / 14 % in July.
    EXPECT_EQ(monthOf(turning, 6)->ordinaryCpf, (cpf::Contribution{dollars(200), dollars(170)}));
    EXPECT_EQ(monthOf(turning, 7)->ordinaryCpf, (cpf::Contribution{dollars(140), dollars(140)}));

    PayTerms pr = citizen(2000);
    pr.residency = Residency::PermanentResident;
    pr.prApproved = QDate(2021, 6, 10);
    const PayrollYear resident(2022, pr);
    // The first year after the approval of 10 June 2021 runs to the end of June 2022: 5 % / 4 % of
    // 2,000, then 15 % / 9 % from July.
    EXPECT_EQ(monthOf(resident, 6)->scheme, cpf::Scheme::PrFirstYear);
    EXPECT_EQ(monthOf(resident, 6)->ordinaryCpf, (cpf::Contribution{dollars(100), dollars(80)}));
    EXPECT_EQ(monthOf(resident, 7)->ordinaryCpf, (cpf::Contribution{dollars(300), dollars(180)}));

    PayTerms foreigner = citizen(8000);
    foreigner.residency = Residency::Foreigner;
    foreigner.bonus = dollars(8000);
    const PayrollYear foreign(2022, foreigner);
    ASSERT_EQ(foreign.months().size(), 12u);
    for (const PayMonth& m : foreign.months()) {
        // A foreigner is paid in all twelve months, but neither salary nor bonus enters the CPF
        // wage fields.
        EXPECT_TRUE(m.ordinaryWages.isZero());
        EXPECT_TRUE(m.additionalWages.isZero());
        EXPECT_TRUE(m.ordinaryCpf.total().isZero());
        EXPECT_TRUE(m.additionalCpf.total().isZero());
    }
}

TEST(PayrollYear, CommunityFundsFollowTheMonthsTotalWages)
{
    // The upper limit of a band belongs to it: 2,000.00 still costs 0.50, one cent more costs
    // 1.00.
    const struct {
        const char* fund;
        const char* wages;
        const char* deducted;
    } cases[] = {
        {"CDAC", "2000.00", "0.50"}, {"CDAC", "2000.01", "1.00"}, {"CDAC", "9000.00", "3.00"},
        {"SINDA", "1000.00", "1.00"}, {"SINDA", "16000.00", "30.00"}, {"MOSQ", "1000.00", "3.00"},
        {"MOSQ", "5000.00", "19.50"}, {"MOSQ", "12000.00", "26.00"}, {"EUCF", "2500.00", "6.00"},
        {"EUCF", "10000.01", "20.00"}, {"", "5000.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fund) + " " + c.wages);
        EXPECT_EQ(communityFundDeduction(QString::fromLatin1(c.fund), amount(c.wages)), amount(c.deducted));
    }
    PayTerms t = citizen(2500);
    t.fundCode = QStringLiteral("CDAC");
    const PayrollYear year(2022, t);
    // The function returns a positive amount; the month records it as a negative deduction.
    EXPECT_EQ(year.months().front().fundDeduction, amount("-1.00"));
}
