// The completion of an employee's income-year record over in-memory inputs, the share-option gains,
// and the claims' company and column rules: which step replaces a column and which adds to it.
#include "CurrencyPrinter.h"
#include "engine/ClaimBenefits.h"
#include "engine/RecordCompletion.h"
#include "engine/ShareOptionGains.h"

#include <gtest/gtest.h>

namespace {

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

const QString emp = QStringLiteral("E1");

// Returns the type "C" row held inside the set, so the reference is usable only while the set
// lives. Tests may pass an empty set: the completion has to add the row, because the result of
// Find is dereferenced directly.
Ir8aRecord& complete(Ir8aRecordSet& set, const CompletionInput& in, CompletionResult* result = nullptr)
{
    const CompletionResult r = CompleteEmployeeRecord(set, emp, in);
    if (result)
        *result = r;
    return *set.Find(emp, QStringLiteral("C"));
}

} // namespace

// TOTAL ends at 906.50: 100 accrued and 40 of fund contribution, 761 of benefits in kind and the
// profit of 5.50. The 999 is gone, and the director fee of 30 is not part of the sum.
TEST(RecordCompletion, MainRowContributionsReplaceTotalAndBenefitsOfEveryRowAddUp)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    Ir8aRecord& start = set.FindOrAppend(emp, QStringLiteral("C"));
    start.TOTAL = money("999");  // F3 replaces what mapping left
    start.DIRECTORFEE = money("10");
    start.PROFIT = money("5.50");
    CompletionInput in;
    in.mainRow = Appendix8ARow({{"ACCRUED_2", 100.0}, {"FUND_PAID_EMPLOYER", 40.0}, {"DIRECTOR_FEE", 20.75},
                                {"IS_MANDATORY", "T"}, {"IS_CHARGED", "T"}});
    // 1000 less the 300 under HOTEL_AMT gives the 700. The TOTAL_BENEFIT of 1 in this row does not
    // reach VALUEINKIND, whereas the same column in a document row does: there 1 + 2 + 3 makes the
    // 6.
    in.mainRowAfterClaims = Appendix8ARow({{"HOTEL_ACCOMMODATION", 1000.0}, {"HOTEL_AMT", 300.0},
                                           {"OTHER_BENEFIT1", 25.0}, {"HOME_LEAVE_PASSAGE", 30.0},
                                           {"TOTAL_BENEFIT", 1.0}});
    in.hasHomeLeaveColumn = true;
    in.documentRows = {Appendix8ARow({{"TOTAL_BENEFIT", 1.0}, {"TEL", 2.0}}), Appendix8ARow({{"UPKEEP", 3.0}})};
    in.IS_SOCSO_OLD = QStringLiteral("E");
    const Ir8aRecord& r = complete(set, in);
    EXPECT_EQ(r.DIRECTORFEE, money("30"));              // += RoundAmount(20.75)
    EXPECT_EQ(r.VALUEINKIND, money("761"));             // 700 + 25 + 30 from the main row, 6 from the rows
    EXPECT_EQ(r.TOTAL, money("140") + money("761") + money("5.50"));

    // Mandatory and not charged: the fund contribution stays out of TOTAL.
    Ir8aRecordSet other(QStringLiteral("U"));
    in.mainRow = Appendix8ARow({{"ACCRUED_2", 100.0}, {"FUND_PAID_EMPLOYER", 40.0}, {"IS_MANDATORY", "T"},
                                {"IS_CHARGED", "F"}});
    // The input is reused, so the benefits of the first half are taken out; left in, they would
    // add to the 100 expected below.
    in.mainRowAfterClaims.reset();
    in.documentRows.clear();
    EXPECT_EQ(complete(other, in).TOTAL, money("100"));
}

TEST(RecordCompletion, FinalRunAddsTheAmendmentRowsContributions)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    CompletionInput in;
    in.mainRow = Appendix8ARow({{"ACCRUED_2", 10.0}});
    in.amendmentRows = {Appendix8ARow({{"ACCRUED_2", 1.0}, {"FUND_PAID_EMPLOYER", 2.0}}),
                        Appendix8ARow({{"ACCRUED_2", 3.0}, {"FUND_PAID_EMPLOYER", 4.0}})};
    in.IS_SOCSO_OLD = QStringLiteral("E");
    in.finalRun = true;
    EXPECT_EQ(complete(set, in).TOTAL, money("20"));
    // The amendment rows stay in the input, so it is the flag alone that keeps their 3 + 7 out.
    Ir8aRecordSet original(QStringLiteral("U"));
    in.finalRun = false;
    EXPECT_EQ(complete(original, in).TOTAL, money("10"));
}

// Three sources of the voluntary contribution hold different amounts, so the result tells which
// one won: the year-to-date pair (50 and 60 without the sign), the main row (70 and 80) and the
// CPF module (11 and 22).
TEST(RecordCompletion, VoluntaryCpfComesFromTheMainRowOfTypeTAndThenNoVarianceIsTaken)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    CompletionInput in;
    in.ytdVoluntary = std::pair{money("-50"), money("-60")};
    in.mainRow = Appendix8ARow({{"ID_TYPE", "T"}, {"OTHER_CPFEE", 70.0}, {"OTHER_CPFER", 80.0}});
    in.mainRowAfterClaims = in.mainRow;
    in.cpfVariance = CpfVariance{money("11"), money("22")};
    in.payCpfEmpee = money("-1000");
    in.FUND_CLASS = QStringLiteral("T");
    in.IS_SOCSO_OLD = QStringLiteral("E");
    const Ir8aRecord& r = complete(set, in);
    EXPECT_EQ(r.VOLEMPEE, money("70"));
    EXPECT_EQ(r.CPFEE, money("930"));  // |CPFEMPEE| less the voluntary contribution
    EXPECT_EQ(r.VARIANCE, Currency());

    // Without the type "T" row the CPF module's variance decides.
    Ir8aRecordSet second(QStringLiteral("U"));
    in.mainRow.reset();
    in.mainRowAfterClaims.reset();
    in.IS_SOCSO_OLD = QStringLiteral("1");
    in.ISINCPREFIXS = QStringLiteral("T");
    const Ir8aRecord& v = complete(second, in);
    EXPECT_EQ(v.VOLEMPEE, money("11"));
    // C4.3: VARIANCE (22 from the CPF module, fund class "T" keeps it) spreads to the CPF columns.
    EXPECT_EQ(v.CPFEE, money("22"));
    EXPECT_EQ(v.PAYMENT_IN_LIEU, money("22"));
    EXPECT_EQ(v.VOLEMPER, money("22"));
    EXPECT_EQ(v.VARIANCE, money("22"));
}

TEST(RecordCompletion, SocsoKindDecidesWhichCpfColumnsSurvive)
{
    // Two inputs, then four expected amounts. First line: CPFEE is 1000 - 40 = 960, and VARIANCE
    // is 15 - 5 = 10, as the refund of 5.99 counts as 5. Second: the year-to-date 30 replaces
    // CPFEE, VOLEMPER is 30 + 15 = 45 and VARIANCE 45 - 5 = 40. Third: 960 takes the place of the
    // 30, which leads to 975 and 970.
    struct Case {
        const char* socso;
        const char* prefix;
        const char* cpfee;
        const char* paymentInLieu;
        const char* volemper;
        const char* variance;
    } cases[] = {
        // "E": CPFEE of step 1 stays; VOLEMPER is the line-10 total; VARIANCE that less the refund.
        {"E", "T", "960", "0", "15", "10"},
        // Otherwise VARIANCE (VOLEMPER for an ordinary fund class) overwrites CPFEE first.
        {"1", "T", "30", "30", "45", "40"},
        // With ISINCPREFIXS "F" the employee CPF becomes the variance.
        {"1", "F", "960", "960", "975", "970"},
    };
    for (const Case& c : cases) {
        Ir8aRecordSet set(QStringLiteral("U"));
        CompletionInput in;
        in.ytdVoluntary = std::pair{money("40"), money("30")};
        in.payCpfEmpee = money("-1000");
        in.refunds = {RefundRow{money("7.90"), money("5.99")}};
        in.line10Total = money("15");
        in.IS_SOCSO_OLD = QString::fromLatin1(c.socso);
        in.ISINCPREFIXS = QString::fromLatin1(c.prefix);
        const Ir8aRecord& r = complete(set, in);
        EXPECT_EQ(r.CPFEE, money(c.cpfee)) << c.socso << c.prefix;
        EXPECT_EQ(r.PAYMENT_IN_LIEU, money(c.paymentInLieu)) << c.socso << c.prefix;
        EXPECT_EQ(r.VOLEMPER, money(c.volemper)) << c.socso << c.prefix;
        EXPECT_EQ(r.VARIANCE, money(c.variance)) << c.socso << c.prefix;
        EXPECT_EQ(r.VOLEMPEE, money("40"));
    }
}

// A refund of 9 against a contribution of 5 would give -4; the variance is held at zero instead.
TEST(RecordCompletion, EmployerRefundAboveTheContributionLeavesNoVariance)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    CompletionInput in;
    in.line10Total = money("5");
    in.refunds = {RefundRow{Currency(), money("9")}};
    in.IS_SOCSO_OLD = QStringLiteral("E");
    EXPECT_EQ(complete(set, in).VARIANCE, Currency());
}

TEST(RecordCompletion, NegativeAllowancesMoveIntoGrossSalaryAndKeepTheirLoggedItems)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    Ir8aRecord& start = set.FindOrAppend(emp, QStringLiteral("C"));
    start.GROSSWAGE = money("5000");
    start.TRANSAMT = money("-20");
    start.ENTERAMT = money("30");
    start.OTHERAMT = money("-5");
    CompletionInput in;
    in.IS_SOCSO_OLD = QStringLiteral("E");
    in.supplementaryBonus = money("1000");
    CompletionResult result;
    const Ir8aRecord& r = complete(set, in, &result);
    EXPECT_EQ(r.GROSSWAGE, money("4975"));
    EXPECT_EQ(r.TRANSAMT, Currency());
    EXPECT_EQ(r.OTHERAMT, Currency());
    EXPECT_EQ(r.ENTERAMT, money("30"));
    // 30 and not 5: the sum is formed without the two negative amounts, which now sit in the gross
    // wage. Neither that wage nor the supplementary bonus is in it.
    EXPECT_EQ(r.TOTAL, money("30"));
    EXPECT_EQ(result.clearedNegativeLines, (QStringList{QStringLiteral("62"), QStringLiteral("4")}));
    const Ir8aRecord* supplementary = set.Find(emp, QStringLiteral("L"));
    // The bonus gets a second record of type "L" with its own TOTAL. The test must stop here if it
    // is absent, as the pointer is dereferenced next.
    ASSERT_NE(supplementary, nullptr);
    EXPECT_EQ(supplementary->BONUS, money("1000"));
    EXPECT_EQ(supplementary->TOTAL, money("1000"));
}

// The columns have other sources in this mode: the employer's year-to-date 12 fills both VARIANCE
// and VOLEMPER, the line-10 total goes to LEAVEPAY and the refund to FOOD. Unlike in the SOCSO
// cases, the 8 and the 3 do not change the 12.
TEST(RecordCompletion, MedisaveModeKeepsNegativeColumnsAndWritesNoSupplementaryBonus)
{
    Ir8aRecordSet set(QStringLiteral("U"));
    set.FindOrAppend(emp, QStringLiteral("C")).TRANSAMT = money("-20");
    CompletionInput in;
    in.medisaveMode = true;
    in.ytdVoluntary = std::pair{Currency(), money("-12")};
    in.line10Total = money("8");
    in.refunds = {RefundRow{Currency(), money("3")}};
    in.supplementaryBonus = money("1000");
    const Ir8aRecord& r = complete(set, in);
    EXPECT_EQ(r.TRANSAMT, money("-20"));
    EXPECT_EQ(r.VARIANCE, money("12"));
    EXPECT_EQ(r.VOLEMPER, money("12"));
    EXPECT_EQ(r.LEAVEPAY, money("8"));
    EXPECT_EQ(r.FOOD, money("3"));
    // -20 + 12 = -8: the negative allowance stays in the sum, and the 12 counts once although two
    // columns hold it.
    EXPECT_EQ(r.TOTAL, money("-8"));
    EXPECT_EQ(set.Find(emp, QStringLiteral("L")), nullptr);
}

TEST(ShareOptionGains, GrantDateAndPlanDecideTheColumn)
{
    // The "ESOW" gain of 40 counts as after 2003 even with a grant date in 1999, and joins 100.75
    // and 0.50 to make 141.25. The "ESOP" grant on the last day of 2002 falls on the earlier side.
    // The row of E2 is passed over because the record's EMPCODE differs.
    const std::vector<ShareGainRow> rows{
        {emp, money("100.75"), QDate(2010, 5, 1), QStringLiteral("ESOP")},
        {emp, money("0.50"), QDate(2022, 1, 1), QStringLiteral("ESOP")},
        {emp, money("40"), QDate(1999, 1, 1), QStringLiteral("ESOW")},
        {emp, money("60.60"), QDate(2002, 12, 31), QStringLiteral("ESOP")},
        {QStringLiteral("E2"), money("7"), QDate(2022, 1, 1), QStringLiteral("ESOP")},
    };
    Ir8aRecord withRow;
    withRow.EMPCODE = emp;
    AddShareOptionGains(withRow, rows, true, true);
    EXPECT_EQ(withRow.PROFIT, money("141.25"));
    // The sum is cut, not the single gains: 100 + 0 + 40 would give 140. PROFIT itself keeps its
    // cents and leaves out the 60.60.
    EXPECT_EQ(withRow.PROFIT_AFTER_2003, money("141"));
    EXPECT_EQ(withRow.PROFIT_BEFORE_2003, money("60"));

    Ir8aRecord withoutRow;
    withoutRow.EMPCODE = emp;
    AddShareOptionGains(withoutRow, rows, false, false);
    EXPECT_EQ(withoutRow.PROFIT_AFTER_2003, money("141.25"));
    EXPECT_EQ(withoutRow.PROFIT_BEFORE_2003, Currency());
}

TEST(ClaimBenefits, AClaimTakesTheCompanyOfTheFirstCareerRowOnOrAfterItsDate)
{
    // The rows stand in order of date and then number. Two share 1 June 2022, so a claim on that
    // day shows that the lower number is taken, and a claim after it that the last row is.
    const std::vector<CareerRow> career{{QDate(2021, 1, 1), 1, QStringLiteral("CO1")},
                                        {QDate(2022, 6, 1), 1, QStringLiteral("CO2")},
                                        {QDate(2022, 6, 1), 2, QStringLiteral("CO3")}};
    EXPECT_EQ(CompanyAtClaimDate(career, QDate(2020, 5, 1)), QStringLiteral("CO1"));
    EXPECT_EQ(CompanyAtClaimDate(career, QDate(2022, 3, 1)), QStringLiteral("CO2"));  // between two rows: the later
    EXPECT_EQ(CompanyAtClaimDate(career, QDate(2022, 6, 1)), QStringLiteral("CO2"));
    EXPECT_EQ(CompanyAtClaimDate(career, QDate(2022, 9, 1)), QStringLiteral("CO3"));  // after the last: the last
    // QString treats a null and an empty string as equal, so this accepts either for an employee
    // without career rows.
    EXPECT_EQ(CompanyAtClaimDate({}, QDate(2022, 9, 1)), QString());
}

TEST(ClaimBenefits, OnlyAppendix8ABenefitColumnsMayBeNamed)
{
    for (const char* column : {"LIFE_INSURANCE1", "non_monetory_award", "AV/RENT_EMPLOYEE", "HOME_LEAVE_PASSAGE", "TEL"})
        EXPECT_TRUE(IsAppendix8ABenefitColumn(QString::fromLatin1(column))) << column;
    // The whole text has to match: TEL passes above, but not with more text after it. EMPCODE,
    // RESIDENCE_VALUE and FUND_PAID_EMPLOYER are columns of the Appendix 8A table too, yet not
    // benefits a claim may fill.
    for (const char* column : {"", "EMPCODE", "RESIDENCE_VALUE", "FUND_PAID_EMPLOYER", "TEL; DROP TABLE IR8AR"})
        EXPECT_FALSE(IsAppendix8ABenefitColumn(QString::fromLatin1(column))) << column;
}
