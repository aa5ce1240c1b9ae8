// Form IR8S's figures: the annual ceiling by year, the Section B/C filter, Section A's month and total
// cells over rows of a test employee (IR8S, YTDEMPL, EMPBONUS) with the bonus switches, Section C's
// rows and the identity chain.
#include "forms/Ir8sFormValues.h"
#include "engine/GenerationFixture.h"
#include "engine/Ir8sSourceRows.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as decimal text, so a figure such as 11999.99 does not pass through a double
// on its way into Currency.
Currency Money(const char* text) {
    return Currency::parse(QString::fromLatin1(text)).value();
}

// The ceiling does not move in one direction: it falls from 100000 for 2003 to 76500 for 2011 and
// is up at 102000 for 2022, so no year's figure can be derived from its neighbour.
TEST(Ir8sFormValues, AnnualCeilingFollowsTheIncomeYear) {
    const struct {
        const char* year;
        const char* ceiling;
    } cases[] = {{"2003", "100000"}, {"2004", "93500"}, {"2005", "85000"},
                 {"2011", "76500"},  {"2015", "85000"}, {"2022", "102000"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetIr8sAnnualCeiling(QString::fromLatin1(c.year)), Money(c.ceiling)) << c.year;
}

TEST(Ir8sFormValues, FilterTakesWagesAtTheCeilingOrAnySectionBOrCAmount) {
    // This is 102000 by the table above, and the wages below are chosen to land on it and just
    // under it.
    const Currency ceiling = GetIr8sAnnualCeiling(QStringLiteral("2022"));
    const auto facts = [](const char* ow, const char* aw) {
        Ir8sFilterFacts f;
        f.CPFOWWAGE = Money(ow);
        f.CPFAWWAGE = Money(aw);
        return f;
    };
    const CheckState ticked{true, true};
    // 90000 + 12000 is exactly 102000, so wages equal to the ceiling already bring the employee
    // in.
    EXPECT_TRUE(wwQueryEmployeeFilterRecord(facts("90000", "12000"), ticked, ceiling));
    // 90000 + 11999.99 = 101999.99, one cent short. The cases below start from these facts, so
    // whatever gets in does so by its Section B or C amount and not by its wages.
    const Ir8sFilterFacts below = facts("90000", "11999.99");
    EXPECT_FALSE(wwQueryEmployeeFilterRecord(below, ticked, ceiling));
    // The filter shuts someone out only while both switches are ticked. With either one off, the
    // same employee below the ceiling is taken.
    EXPECT_TRUE(wwQueryEmployeeFilterRecord(below, {false, true}, ceiling));
    EXPECT_TRUE(wwQueryEmployeeFilterRecord(below, {true, false}, ceiling));

    const struct {
        const char* name;
        std::function<void(Ir8sFilterFacts&)> change;
        bool in;
    } cases[] = {
        {"variance",
         [](Ir8sFilterFacts& f) {
             // The variance and voluntary CPF cases set this flag along with their amount, while
             // the overseas contribution and refund cases get in without it.
             f.HasSectionBRow = true;
             f.VARIANCE = Money("10");
         },
         true},
        {"variance cancelled by payment in lieu",
         [](Ir8sFilterFacts& f) {
             f.HasSectionBRow = true;
             f.VARIANCE = Money("10");
             // 10 + (-10) = 0: the variance and the payment in lieu count as one net amount, so
             // two non-zero fields that cancel do not bring the employee in.
             f.PAYMENT_IN_LIEU = Money("-10");
         },
         false},
        {"voluntary employee CPF",
         [](Ir8sFilterFacts& f) {
             f.HasSectionBRow = true;
             f.VOLEMPEE = Money("50");
         },
         true},
        {"overseas contribution", [](Ir8sFilterFacts& f) { f.OVERSEA_CONT_EE = Money("1"); }, true},
        {"refund of additional wages",
         [](Ir8sFilterFacts& f) {
             Ir8sRefundRow r;
             r.ADD_WAGES = Money("500");
             f.Refunds.push_back(r);
         },
         true},
        {"refund of employee contribution only",
         [](Ir8sFilterFacts& f) {
             Ir8sRefundRow r;
             // Any one refund amount is enough, even with the additional wages at zero. The last
             // case shows the other side: a refund row that carries no amounts does not count.
             r.EE_REFUND = Money("96");
             f.Refunds.push_back(r);
         },
         true},
        {"empty refund row", [](Ir8sFilterFacts& f) { f.Refunds.push_back({}); }, false},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so an amount set by one case cannot let a later one
        // through.
        Ir8sFilterFacts f = below;
        c.change(f);
        EXPECT_EQ(wwQueryEmployeeFilterRecord(f, ticked, ceiling), c.in) << c.name;
    }
}

TEST(Ir8sFormValues, SectionCShowsTheFirstThreeRefundsAndResetsTheRest) {
    // REFUND_EE_DATE is filled but no employer refund date is, so the two date cells of the row
    // can be told apart: EeDate prints and ErDate stays blank.
    Ir8sRefundRow first;
    first.ADD_WAGES = Money("1234.5");
    first.ER_REFUND = Money("10");
    first.EE_INT = Money("0.05");
    first.ADD_FROM_DATE = QDate(2022, 3, 1);
    first.ADD_TO_DATE = QDate(2022, 3, 31);
    first.ADD_PAY_DATE = QDate(2022, 4, 7);
    first.REFUND_EE_DATE = QDate(2023, 1, 2);
    Ir8sRefundRow second;
    // With only an end date the period keeps its joining word and prints as " to 31/03/2022". It
    // is blank only when the row has neither date, as in the unused third row.
    second.ADD_TO_DATE = QDate(2022, 3, 31);
    const auto rows = Ir8sSectionC({first, second});
    EXPECT_EQ(rows[0].Amt, QStringLiteral("1,234.50"));
    EXPECT_EQ(rows[0].ContER, QStringLiteral("10.00"));
    EXPECT_EQ(rows[0].EeInt, QStringLiteral("0.05"));
    EXPECT_EQ(rows[0].PeriodFm, QStringLiteral("01/03/2022 to 31/03/2022"));
    EXPECT_EQ(rows[0].Paid, QStringLiteral("07/04/2022"));
    EXPECT_EQ(rows[0].EeDate, QStringLiteral("02/01/2023"));
    EXPECT_EQ(rows[0].ErDate, QString());
    EXPECT_EQ(rows[1].PeriodFm, QStringLiteral(" to 31/03/2022"));
    // Two refunds leave the third row unused. Its amounts print as 0.00, while its period and paid
    // date are empty text.
    EXPECT_EQ(rows[2].Amt, QStringLiteral("0.00"));
    EXPECT_EQ(rows[2].EeCon, QStringLiteral("0.00"));
    EXPECT_EQ(rows[2].PeriodFm, QString());
    EXPECT_EQ(rows[2].Paid, QString());
}

// The first letter is tested as it stands, without trimming or changing case: "s1234567D" and "
// S1234567D" are both refused as NRICs. The number shown then falls back to the tax number, the
// pass number or the passport, whichever the case has filled. In the first case the NRIC wins
// although a tax number is present.
TEST(Ir8sFormValues, IdentityNumberIsTheNricOnlyForAnUpperCaseSOrT) {
    const struct {
        const char* newIc;
        const char* taxNo;
        const char* passNo;
        const char* passport;
        const char* shown;
        bool nric;
    } cases[] = {
        {"S1234567D", "TAX1", "", "", "S1234567D", true},     {"T0123456A", "", "", "", "T0123456A", true},
        {"s1234567D", "TAX1", "", "", "TAX1", false},         {" S1234567D", "", "WP1", "", "WP1", false},
        {"G1234567N", "", "", "E7654321", "E7654321", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ir8sIdentityNumber(QString::fromLatin1(c.newIc), QString::fromLatin1(c.taxNo),
                                     QString::fromLatin1(c.passNo), QString::fromLatin1(c.passport)),
                  QString::fromLatin1(c.shown))
            << c.newIc;
        EXPECT_EQ(Ir8sIsNric(QString::fromLatin1(c.newIc)), c.nric) << c.newIc;
    }
}

// Section A over the rows of an employee the demo does not have.
class Ir8sSectionACells : public generation_test::GenerationDemo {
protected:
    // The column name goes into the SQL text because a bound parameter can only stand for a value;
    // the period, cycle and amount are bound. Each call adds a row with one amount, and rows of
    // the same month are added up by the cells.
    void ytd(const char* period, const char* column, const char* amount, const char* cycle = "1") {
        exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, %1) VALUES ('ZS001', :P, :C, :A)")
                 .arg(QLatin1String(column)),
             {{"P", period}, {"C", cycle}, {"A", amount}});
    }
    // With no switch set, a BONUSP of "T" takes the bonus off that month's additional wages, and
    // the default "F" leaves them alone.
    void bonus(const char* period, const char* amount, const char* bonusp = "F") {
        exec(QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS, BONUSP) VALUES ('ZS001', "
                            ":P, '1', :A, :B)"),
             {{"P", period}, {"A", amount}, {"B", bonusp}});
    }
    // Rows must be inserted before this call. A test that changes the tables afterwards has to
    // call it again to see the change, and each call loads into the same rows member.
    Ir8sSectionA load(const Ir8sBonusSwitches& switches = {}) {
        QString error;
        // A non-fatal check is needed here, since the ASSERT macros of GoogleTest return without a
        // value and so cannot be used in a function that returns one.
        EXPECT_TRUE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), &error))
            << error.toStdString();
        return Ir8sSectionA(rows, QStringLiteral("ZS001"), QStringLiteral("2023"), switches);
    }
    Ir8sSourceRows rows;
};

TEST_F(Ir8sSectionACells, CellsShowAbsoluteAmountsExceptAdditionalWagesAndTotalsTheSignedSum) {
    ytd("202201", "OWCPFEMPER", "60");
    // A second cycle of January: 60 + 40 gives the month cell of 100.00.
    ytd("202201", "OWCPFEMPER", "40", "2");
    ytd("202202", "OWCPFEMPER", "-30");
    ytd("202203", "CPFAWWAGE", "-50");
    ytd("202205", "CPFAWWAGE", "3000");
    ytd("202206", "OWCPFEMPEE", "-12.345");
    bonus("202205", "1000", "T");
    const Ir8sSectionA a = load();
    EXPECT_EQ(a.FormatIr8sMonthCell("202201", "OWCPFEMPER"), QStringLiteral("100.00"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202202", "OWCPFEMPER"), QStringLiteral("30.00"));
    // The total adds the signed amounts, 100 - 30 = 70, although February's own cell shows 30.00
    // without its sign.
    EXPECT_EQ(a.FormatIr8sYearTotal("OWCPFEMPER"), QStringLiteral("70.00"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202203", "CPFAWWAGE"), QStringLiteral("-50.00"));
    // May's 3000 less its "T" bonus of 1000 is 2,000.00. The year total below adds March's -50 to
    // that and gives 1,950.00.
    EXPECT_EQ(a.FormatIr8sMonthCell("202205", "CPFAWWAGE"), QStringLiteral("2,000.00"));
    EXPECT_EQ(a.FormatIr8sYearTotal("CPFAWWAGE"), QStringLiteral("1,950.00"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202206", "OWCPFEMPEE"), QStringLiteral("12.35"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202207", "CPFOWWAGE"), QStringLiteral("0.00"));

    const std::vector<QString> cells = a.Cells();
    // 78 is six columns of twelve months, indexes 0 to 71, followed by six year totals from 72. A
    // month cell is at 12 * column + month, both counted from 0, and the total of the same column
    // is at 72 + column. The size is asserted first because the lines below index the vector
    // directly.
    ASSERT_EQ(cells.size(), 78u);
    EXPECT_EQ(cells[12 + 0], QStringLiteral("100.00"));   // ppLabel17: January's employer CPF
    EXPECT_EQ(cells[36 + 4], QStringLiteral("2,000.00")); // ppLabel45: May's additional wages
    EXPECT_EQ(cells[72 + 1], QStringLiteral("70.00"));    // ppLabel78
}

TEST_F(Ir8sSectionACells, BonusSwitchesMoveBonusesInAndOutOfTheAdditionalWages) {
    ytd("202203", "CPFAWWAGE", "800");
    ytd("202212", "CPFAWWAGE", "10000");
    bonus("202203", "300");
    bonus("202303", "500");
    bonus("202312", "200");
    bonus("202401", "999");
    // The third switch adds the bonuses to the additional wages. March becomes 800 + 300 = 1,100,
    // and December also takes the bonuses of the following year, 10000 + 500 + 200 = 10,700. The
    // 999 of 202401 lies beyond that year and stays out.
    const Ir8sSectionA paid1999 = load({{}, {}, QStringLiteral("T")});
    EXPECT_EQ(paid1999.FormatIr8sMonthCell("202212", "CPFAWWAGE"), QStringLiteral("10,700.00"));
    EXPECT_EQ(paid1999.FormatIr8sMonthCell("202203", "CPFAWWAGE"), QStringLiteral("1,100.00"));

    // The first switch with a period takes that period's bonus out: March is 800 - 300 = 500, and
    // December keeps its 10,000 without the bonuses of 2023.
    const Ir8sSectionA period = load({QStringLiteral("T"), QStringLiteral("202203"), {}});
    EXPECT_EQ(period.FormatIr8sMonthCell("202203", "CPFAWWAGE"), QStringLiteral("500.00"));
    EXPECT_EQ(period.FormatIr8sMonthCell("202212", "CPFAWWAGE"), QStringLiteral("10,000.00"));

    // With no switch set the "F" bonuses change nothing: 800 + 10000 = 10,800.
    EXPECT_EQ(load().FormatIr8sYearTotal("CPFAWWAGE"), QStringLiteral("10,800.00"));
}

TEST_F(Ir8sSectionACells, AJanuaryIr8sRowPutsEveryCellOnIr8sWithoutBonusAdjustment) {
    ytd("202201", "CPFOWWAGE", "5000");
    ytd("202205", "CPFAWWAGE", "3000");
    bonus("202205", "1000", "T");
    // The January row decides the source for the whole year. The amounts differ from those in
    // YTDEMPL, so each cell shows which table it came from.
    exec(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE, CPFAWWAGE, OWCPFEMPEE) VALUES "
                        "('ZS001', '202201', 4000, 0, -800), ('ZS001', '202205', 0, 2500, 0)"));
    const Ir8sSectionA a = load({{}, {}, QStringLiteral("T")});
    EXPECT_EQ(a.FormatIr8sMonthCell("202201", "CPFOWWAGE"), QStringLiteral("4,000.00"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202201", "OWCPFEMPEE"), QStringLiteral("800.00"));
    // May is the IR8S figure as stored, although a "T" bonus of 1000 exists for the month and the
    // third switch is on.
    EXPECT_EQ(a.FormatIr8sMonthCell("202205", "CPFAWWAGE"), QStringLiteral("2,500.00"));
    EXPECT_EQ(a.FormatIr8sMonthCell("202203", "CPFOWWAGE"), QStringLiteral("0.00"));
    EXPECT_EQ(a.FormatIr8sYearTotal("CPFAWWAGE"), QStringLiteral("2,500.00"));
    EXPECT_EQ(a.FormatIr8sYearTotal("CPFOWWAGE"), QStringLiteral("4,000.00"));

    // May's IR8S row stays in the table, yet without the January row the cells go back to YTDEMPL,
    // and the bonus counts again: 3000 - 1000 = 2,000.
    exec(QStringLiteral("DELETE FROM IR8S WHERE EMPCODE = 'ZS001' AND PERIOD = '202201'"));
    const Ir8sSectionA ytdOnly = load();
    EXPECT_EQ(ytdOnly.FormatIr8sMonthCell("202201", "CPFOWWAGE"), QStringLiteral("5,000.00"));
    EXPECT_EQ(ytdOnly.FormatIr8sMonthCell("202205", "CPFAWWAGE"), QStringLiteral("2,000.00"));
}

} // namespace
