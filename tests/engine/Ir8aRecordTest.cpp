// The record operations that need no database: the IR8AR row set, rounding, the fixed allowance's
// two pro-rating methods, the benefits-in-kind sum of an Appendix 8A record and the diagnostic legend.
#include "CurrencyPrinter.h"
#include "engine/GenerationLog.h"
#include "engine/Ir8aRecord.h"
#include "engine/RecordCompletion.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so pass only literals that parse. Amounts are
// written as text so that four decimals such as 12.3456 never pass through a double.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

} // namespace

TEST(Ir8aRecordSet, RowsAreAppendedOnFirstUseWithZeroAmountsAndOnlyColumnAdditionsReachTotal)
{
    Ir8aRecordSet set(QStringLiteral("MASTER"));
    // Adding two zero amounts is enough to create the row, which lets the loop below see every
    // amount column in its initial state.
    set.AddBonusAndCpf(QStringLiteral("E1"), QStringLiteral("C"), Currency(), Currency());
    const Ir8aRecord* row = set.Find(QStringLiteral("E1"), QStringLiteral("C"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->USERID, QStringLiteral("MASTER"));
    EXPECT_EQ(row->BATCH_IND, QStringLiteral("O"));
    for (const QString& column : Ir8aRecord::AmountColumns())
        EXPECT_EQ(*row->Amount(column), Currency()) << column.toStdString();

    // The second call with the same employee and category must find the existing row. The checks
    // below still read through the pointer taken before it, so they also need that row to stay
    // where it was.
    set.AddBonusAndCpf(QStringLiteral("E1"), QStringLiteral("C"), money("100.50"), money("20"));
    EXPECT_EQ(row->BONUS, money("100.50"));
    EXPECT_EQ(row->CPFEE, money("20"));
    // BONUS and CPFEE were just raised to 100.50 and 20, yet TOTAL stays zero: AddBonusAndCpf
    // leaves the total alone, while AddToIR8ARColumn below raises both its column and TOTAL.
    EXPECT_EQ(row->TOTAL, Currency());

    // The column name is given in lower case and still reaches COMMISSIONAMT. Category L has no
    // row yet for E1, so this call appends one beside the C row.
    ASSERT_TRUE(set.AddToIR8ARColumn(QStringLiteral("commissionamt"), QStringLiteral("E1"), QStringLiteral("L"),
                                     money("12.3456")));
    const Ir8aRecord* supplementary = set.Find(QStringLiteral("E1"), QStringLiteral("L"));
    ASSERT_NE(supplementary, nullptr);
    EXPECT_EQ(supplementary->COMMISSIONAMT, money("12.3456"));
    EXPECT_EQ(supplementary->TOTAL, money("12.3456"));
    // EMP_NAME is no amount column, so the call is refused. The count of 2 that follows stands for
    // E1/C and E1/L.
    EXPECT_FALSE(set.AddToIR8ARColumn(QStringLiteral("EMP_NAME"), QStringLiteral("E1"), QStringLiteral("C"), money("1")));
    EXPECT_EQ(set.Count(), 2);
}

TEST(Ir8aRecord, HasTheFortyThreeColumnsOfWhichThirtyTwoAreAmounts)
{
    // Both counts are fixed here, so adding or dropping a column means changing them along with
    // the record's lists.
    EXPECT_EQ(Ir8aRecord::Columns().size(), 43);
    EXPECT_EQ(Ir8aRecord::AmountColumns().size(), 32);
    for (const QString& column : Ir8aRecord::AmountColumns())
        EXPECT_TRUE(Ir8aRecord::Columns().contains(column)) << column.toStdString();
}

TEST(RecordRounding, RoundAmountCutsTowardZeroAndFundAmountsGoUp)
{
    // One flag drives both functions, in opposite senses. When true, RoundAmount drops the cents
    // and RoundFundAmount leaves the amount as it is; when false, it is the other way round. Going
    // up means toward the larger number, so 2.40 gives 3 but -2.40 gives -2, and even 0.0001 gives
    // 1.
    struct Case {
        const char* amount;
        bool option;
        const char* roundAmount;   // option = round down
        const char* roundFund;     // option = do not round funds
    } cases[] = {
        {"12.99", true, "12", "12.99"},
        {"-12.99", true, "-12", "-12.99"},
        {"12.99", false, "12.99", "13"},
        {"2.40", false, "2.40", "3"},
        {"-2.40", false, "-2.40", "-2"},
        {"3.00", false, "3.00", "3"},
        {"0.0001", false, "0.0001", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundAmount(money(c.amount), c.option), money(c.roundAmount)) << c.amount;
        EXPECT_EQ(RoundFundAmount(money(c.amount), c.option), money(c.roundFund)) << c.amount;
    }
}

TEST(FixedAllowance, DailyMethodCountsTheDaysEmployedInclusively)
{
    // The expected value is allowance * days employed / days in year, to the cent. An empty
    // termination date counts through 31 December, and dates outside the year are cut to its ends.
    // From 1 February 2024 that is 335 days, and 1200 * 335 / 366 = 1098.36.
    struct Case {
        const char* allw;
        QDate hired;
        QDate terminated;
        int daysInYear;
        const char* expected;
    } cases[] = {
        {"365", QDate(2022, 7, 2), QDate(), 365, "183"},            // 2 July to 31 December
        {"365", QDate(2022, 1, 1), QDate(), 365, "365"},            // the whole year
        {"365", QDate(2015, 3, 1), QDate(2022, 1, 31), 365, "31"},  // January only
        {"1000", QDate(2022, 3, 15), QDate(2022, 3, 15), 365, "2.74"},  // one day: 1000 / 365
        {"1000", QDate(2021, 6, 1), QDate(2023, 1, 31), 365, "1000"},   // neither date in the year
        {"1200", QDate(2024, 2, 1), QDate(), 366, "1098.36"},           // 335 of 366 days
    };
    for (const Case& c : cases) {
        // The year follows from the day count, so a new case with 366 days must use dates that
        // suit 2024, and all others dates that suit 2022.
        const int year = c.daysInYear == 366 ? 2024 : 2022;
        EXPECT_EQ(DailyProRatedAllowance(money(c.allw), c.hired, c.terminated, year, c.daysInYear), money(c.expected))
            << c.hired.toString(Qt::ISODate).toStdString();
    }
}

TEST(FixedAllowance, MonthlyMethodPaysFullMonthsAndCappedPartMonths)
{
    // An allowance of 1200 makes a full month worth 100. A part month pays one dollar per day,
    // capped at that 100: hired on 15 March, the 17 days left in March give 17, and April to
    // December give 900, so 917. A termination month counts as a part month even when it is worked
    // to its last day, hence 530 and not 600 for 30 June.
    struct Case {
        QDate hired;
        QDate terminated;
        const char* expected;
    } cases[] = {
        {QDate(2022, 3, 15), QDate(), "917"},                 // 9 months + min(100, 17)
        {QDate(2022, 1, 1), QDate(), "1200"},                 // hired on the first day: all year
        {QDate(2019, 5, 5), QDate(), "1200"},
        {QDate(2022, 12, 10), QDate(), "22"},                 // no termination month: December's 22 days
        {QDate(2022, 12, 25), QDate(), "7"},
        {QDate(2019, 5, 5), QDate(2022, 4, 20), "320"},       // January-March + min(100, 20 dollars)
        {QDate(2019, 5, 5), QDate(2022, 4, 2), "302"},        // 3 months + 2 dollars
        {QDate(2022, 3, 15), QDate(2022, 3, 20), "20"},       // hire and termination in one month
        {QDate(2022, 1, 1), QDate(2022, 6, 30), "530"},       // five months + min(100, 30 dollars)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonthlyProRatedAllowance(money("1200"), c.hired, c.terminated, 2022), money(c.expected))
            << c.hired.toString(Qt::ISODate).toStdString() << " " << c.terminated.toString(Qt::ISODate).toStdString();
    }
}

TEST(FixedAllowance, TheYearsParametersDecideWhetherAndHowItIsProRated)
{
    // The same input is changed step by step, so each check inherits the settings before it. Put a
    // field back before testing the next one, or a zero may come from the wrong cause.
    FixedAllowanceInput in;
    in.ALLW = money("1200");
    in.METHOD = QStringLiteral("H");
    in.GROUPID = QStringLiteral("Y");
    in.SOCSO_CLASS = QStringLiteral("1");
    in.HIRED_DATE = QDate(2022, 3, 15);
    in.year = 2022;
    EXPECT_EQ(GetProRatedAllowance(in), money("917"));
    in.METHOD = QStringLiteral("O");
    // Method O takes the daily path: 15 March to 31 December is 292 days, and 1200 * 292 / 365 =
    // 960.
    EXPECT_EQ(GetProRatedAllowance(in), money("960"));  // 292 of 365 days
    in.METHOD = QStringLiteral("X");
    EXPECT_EQ(GetProRatedAllowance(in), Currency());
    // METHOD returns to H, which gave 917 above, so the zero below can only come from GROUPID.
    in.METHOD = QStringLiteral("H");
    in.GROUPID = QStringLiteral("N");
    EXPECT_EQ(GetProRatedAllowance(in), Currency());
    // With SOCSO_CLASS 0 the allowance is paid again although GROUPID is still N; N blocks it only
    // together with class 1.
    in.SOCSO_CLASS = QStringLiteral("0");
    EXPECT_EQ(GetProRatedAllowance(in), money("917"));
    in.formE = true;
    EXPECT_EQ(GetProRatedAllowance(in), Currency());
    // formE is cleared first, so the last zero is due to the empty allowance alone.
    in.formE = false;
    in.ALLW = Currency();
    EXPECT_EQ(GetProRatedAllowance(in), Currency());
}

TEST(RecordValueInKind, AddsTheBenefitsLessTheHotelPaidAndTheFurnitureItems)
{
    // Each row holds only the columns it needs, and a missing or null column counts as zero. The
    // hotel case is 1000 - 300 = 700. The mixed-case interest_payment shows that column names are
    // matched without regard to case.
    struct Case {
        QVariantMap row;
        const char* expected;
    } cases[] = {
        {{}, "0"},
        {{{"HOTEL_ACCOMMODATION", 1000.0}, {"HOTEL_AMT", 300.0}}, "700"},
        {{{"COST_OF_HOME", 50.0}, {"interest_payment", 1.25}, {"INTEREST_PAYMENT1", 2.0}, {"OTHER_BENEFIT1", 3.0},
          {"CAR_BENEFIT", 4.0}},
         "60.25"},
        {{{"TOTAL_BENEFIT", 10.0}, {"PUBLICUTILITIES", 1.0}, {"TEL", 1.0}, {"PAGER", 1.0}, {"SUITCASE", 1.0},
          {"GOLFBAG", 1.0}, {"CAMERA", 1.0}, {"SERVANT", 1.0}, {"DRIVER", 1.0}, {"UPKEEP", 1.0}},
         "19"},
        // Residence values, fund columns and home leave are not benefits of the record's own sum.
        {{{"RESIDENCE_VALUE", 5000.0}, {"FUND_PAID_EMPLOYER", 10.0}, {"HOME_LEAVE_PASSAGE", 7.0}, {"AV/RENT_EMPLOYEE", 9.0},
          {"HOTEL_AMT", QVariant()}},
         "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordValueInKind(Appendix8ARow(c.row)), money(c.expected)) << c.expected;
}

TEST(DiagnosticLegend, HasThirtySixLinesInTheirOrder)
{
    const QStringList lines = DiagnosticHeaderLines();
    // This must stop the test on failure, because the checks below index the list up to 35.
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QString(120, QLatin1Char('=')));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Variables :"));
    EXPECT_EQ(lines[5], QStringLiteral("  SelfWifeChildOver20 : Self/Wife/Child > 20 years old"));
    EXPECT_EQ(lines[20], QStringLiteral("  OtherBenefit        : Other Benefit which do not fall within the above items"));
    EXPECT_EQ(lines[21], QString(116, QLatin1Char('-')));
    EXPECT_EQ(lines[22], QStringLiteral("  FundPaidEmployer    : Contribution made by employer to any Pension/Provident "
                                        "Fund constituted outside Singapore"));
    EXPECT_EQ(lines[33], QStringLiteral("  Variance            : Excess/Voluntary contribution to CPF by employer (less "
                                        "amount refunded/to be refunded)"));
    EXPECT_EQ(lines[34], QString());
    EXPECT_EQ(lines[35], QString(120, QLatin1Char('=')));
    for (int i = 5; i <= 33; ++i) {
        if (i == 21)
            continue;
        EXPECT_EQ(lines[i].mid(22, 2), QStringLiteral(": ")) << lines[i].toStdString();
    }
}
