// The IR8S source rows on the demo company: the form's own rows, the YTDEMPL sums per month and the
// bonuses up to the assessment year, each found by employee and period.
#include "GenerationFixture.h"
#include "engine/Ir8sSourceRows.h"
#include "payroll/DemoStaff.h"

using generation_test::GenerationDemo;

namespace {

class Ir8sSource : public GenerationDemo {};

Currency Money(const char* text) { return Currency::parse(QString::fromLatin1(text)).value(); }

} // namespace

TEST_F(Ir8sSource, MonthSumsAddTheCyclesOfAPeriodAndSplitLikeTheTotals)
{
    // This employee has pay in December 2022 and a bonus in 2023, so one person covers both the
    // month sums and the bonus list.
    const QString member = payroll::DemoStaff::castMember(payroll::CastRole::NextYearBonus);
    Ir8sSourceRows rows;
    QString error;
    // The first year selects the months, the second is the last year for which bonuses are read.
    ASSERT_TRUE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), &error)) << error.toStdString();

    // The call goes through this-> because the local variable rows hides the fixture's function of
    // that name. The database adds up the same six columns itself, which gives a figure
    // independent of the loader to compare with.
    const QStringList stored = this->rows(
        QStringLiteral("SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f', SUM(CPFOWWAGE), SUM(OWCPFEMPER), SUM(OWCPFEMPEE), "
                       "SUM(CPFAWWAGE), SUM(AWCPFEMPER), SUM(AWCPFEMPEE)) FROM YTDEMPL WHERE EMPCODE = :E AND PERIOD = "
                       "'202212'"),
        {{QStringLiteral("E"), member}});
    const Ir8sMonthAmounts* december = rows.YtdSums(member, QStringLiteral("202212"));
    ASSERT_TRUE(december);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(december->CPFOWWAGE.toString(2), december->OWCPFEMPER.toString(2),
                       december->OWCPFEMPEE.toString(2), december->CPFAWWAGE.toString(2),
                       december->AWCPFEMPER.toString(2), december->AWCPFEMPEE.toString(2)),
              stored.value(0));
    // Without this, an additional CPF of zero on both sides would let the comparison above pass
    // while proving nothing about the AW columns.
    EXPECT_FALSE(december->AWCPFEMPEE.isZero()) << "the December bonus run carries additional CPF";
    // The lower-case number must lead to the very same stored entry, not to an equal copy, since
    // the pointers are compared.
    EXPECT_EQ(rows.YtdSums(member.toLower(), QStringLiteral("202212")), december);
    // January 2023 lies outside the loaded year, so there is no month for it even though bonuses
    // of 2023 are kept.
    EXPECT_FALSE(rows.YtdSums(member, QStringLiteral("202301")));
    // Column finds an amount by name, ignoring case, and yields null for a name that is not one of
    // the month's amounts.
    EXPECT_EQ(*december->Column(QStringLiteral("awcpfempee")), december->AWCPFEMPEE);
    EXPECT_FALSE(december->Column(QStringLiteral("BONUS")));
    EXPECT_FALSE(december->Column(QStringLiteral("ACTUAL_AW_PAID"))) << "no Section A column";

    QStringList bonuses;
    for (const EmployeeBonusRow& b : rows.Bonuses(member))
        bonuses << b.PERIOD;
    // The only bonus falls in March 2023, after the months' own year but within the assessment
    // year.
    EXPECT_EQ(bonuses, (QStringList{"202303"}));
    EXPECT_TRUE(rows.Bonuses(QStringLiteral("NOBODY")).empty());
    EXPECT_FALSE(rows.HasIr8sJanuary(member));
}

TEST_F(Ir8sSource, TheFormsRowsAreKeptApartFromThePayrollsAndBonusesStopAtTheAssessmentYear)
{
    // E1 has two months inside 2022 and one just before it; E2 has only May, so it has a row in
    // the year but no January.
    exec(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE, OWCPFEMPEE) VALUES ('E1', '202201', 5000, 850), "
                        "('E1', '202203', 5100.5, 867.09), ('E1', '202112', 1, 1), ('E2', '202205', 10, 1)"));
    // The rows are inserted out of order on purpose. 202401 lies past the assessment year and
    // 202112 before the first year, so both must drop out, and the two June rows must come back
    // sorted by cycle.
    exec(QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E1', '202401', 'B', 1), "
                        "('E1', '202206', 'C', 2), ('E1', '202206', 'B', 3), ('E1', '202112', 'B', 4)"));
    Ir8sSourceRows rows;
    QString error;
    ASSERT_TRUE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), &error)) << error.toStdString();
    ASSERT_TRUE(rows.Ir8sRow(QStringLiteral("E1"), QStringLiteral("202203")));
    EXPECT_EQ(rows.Ir8sRow(QStringLiteral("E1"), QStringLiteral("202203"))->CPFOWWAGE, Money("5100.5"));
    // A row outside the year and a month with no row look alike to the caller: both give null.
    EXPECT_FALSE(rows.Ir8sRow(QStringLiteral("E1"), QStringLiteral("202112")));
    EXPECT_FALSE(rows.Ir8sRow(QStringLiteral("E1"), QStringLiteral("202202")));
    EXPECT_TRUE(rows.HasIr8sJanuary(QStringLiteral("E1")));
    EXPECT_FALSE(rows.HasIr8sJanuary(QStringLiteral("E2")));
    QStringList bonuses;
    for (const EmployeeBonusRow& b : rows.Bonuses(QStringLiteral("E1")))
        bonuses << b.PERIOD + b.CYCLE + b.BONUS.toString(0);
    // Each text is period, cycle and amount. B comes before C although C was inserted first, and
    // the two cycles stay separate rows instead of being added up as the months are.
    EXPECT_EQ(bonuses, (QStringList{"202206B3", "202206C2"}));
}

// The months of all employees share their period texts; each employee keeps only the months of
// their own rows, the cycles of a month (and the cases of a number) added up.
TEST_F(Ir8sSource, EachEmployeesMonthsAreTheirOwnWhateverPeriodsTheOthersHave)
{
    // The demo company's own rows go first, so the sums below come from the inserted rows alone.
    exec(QStringLiteral("DELETE FROM YTDEMPL"));
    // E1's January is spread over three cycles and two spellings of the number: 100 + 20 + 3 = 123
    // and 1 + 2 + 4 = 7. E3 has rows only just outside the year, on either side.
    exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, AWCPFEMPEE) VALUES "
                        "('E1', '202201', 'A', 100, 1), ('E1', '202201', 'B', 20, 2), ('e1', '202201', 'C', 3, 4), "
                        "('E1', '202203', 'A', 7, 0), ('E2', '202202', 'A', 50, 5), ('E2', '202203', 'A', 60, 6), "
                        "('E3', '202112', 'A', 9, 9), ('E3', '202301', 'A', 9, 9)"));
    Ir8sSourceRows rows;
    QString error;
    ASSERT_TRUE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), &error)) << error.toStdString();
    // E1 has no February although E2 does, and E2 no January although E1 does. This catches a
    // loader that gives one employee a month merely because another has it.
    const struct {
        const char* empNo;
        const char* period;
        const char* sums;  // "CPFOWWAGE AWCPFEMPEE", empty for no month
    } cases[] = {
        {"E1", "202201", "123.00 7.00"}, {"e1", "202201", "123.00 7.00"}, {"E1", "202202", ""},
        {"E1", "202203", "7.00 0.00"},   {"E2", "202201", ""},            {"E2", "202202", "50.00 5.00"},
        {"E2", "202203", "60.00 6.00"},  {"E3", "202112", ""},            {"E3", "202301", ""},
        {"E1", "202204", ""},            {"NOBODY", "202201", ""},
    };
    for (const auto& c : cases) {
        const Ir8sMonthAmounts* month = rows.YtdSums(QString::fromLatin1(c.empNo), QString::fromLatin1(c.period));
        // A null month becomes an empty text, which keeps "no such month" apart from a month whose
        // sum is zero, such as the 0.00 of E1 in March.
        const QString sums = month ? month->CPFOWWAGE.toString(2) + QLatin1Char(' ') + month->AWCPFEMPEE.toString(2) : QString();
        EXPECT_EQ(sums, QString::fromLatin1(c.sums)) << c.empNo << " " << c.period;
    }
}

TEST_F(Ir8sSource, AMissingTableIsToldAndLeavesNothing)
{
    exec(QStringLiteral("DROP TABLE IR8S"));
    Ir8sSourceRows rows;
    QString error;
    EXPECT_FALSE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("IR8S"), Qt::CaseInsensitive)) << error.toStdString();
    // This employee has a bonus in the demo data, so an empty list shows that a failed load does
    // not keep the parts it could read.
    EXPECT_TRUE(rows.Bonuses(payroll::DemoStaff::castMember(payroll::CastRole::NextYearBonus)).empty());
}

// A load for a list of employees keeps each listed employee's rows as the whole load has them (the
// cases of a number added up) and no one else's; a list it cannot put to the database reads everyone.
TEST_F(Ir8sSource, AListedLoadKeepsTheListedEmployeesRowsAsTheWholeLoadHasThem)
{
    exec(QStringLiteral("DELETE FROM YTDEMPL"));
    exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, AWCPFEMPEE) VALUES "
                        "('E1', '202201', 'A', 100, 1), ('e1', '202201', 'C', 3, 4), ('E2', '202202', 'A', 50, 5), "
                        "('\u00c9X', '202203', 'A', 8, 8)"));
    exec(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE) VALUES ('E1', '202201', 5000), ('E2', '202201', 10)"));
    exec(QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E1', '202206', 'B', 3), "
                        "('E2', '202206', 'B', 4)"));
    // Condenses an employee to "wage|IR8S if January is present|number of bonuses". Each test
    // employee has pay in just one month, January, February or March, so the first month found is
    // the right one.
    const auto figures = [](const Ir8sSourceRows& rows, const char* empNo) {
        const QString e = QString::fromUtf8(empNo);
        const Ir8sMonthAmounts* ytd = rows.YtdSums(e, QStringLiteral("202201"));
        if (!ytd)
            ytd = rows.YtdSums(e, QStringLiteral("202202"));
        if (!ytd)
            ytd = rows.YtdSums(e, QStringLiteral("202203"));
        // The two texts are filled in by one arg call and the number by a second, as the form of
        // arg that takes several values at once is used here for strings.
        return QStringLiteral("%1|%2|%3")
            .arg(ytd ? ytd->CPFOWWAGE.toString(2) : QString(), rows.HasIr8sJanuary(e) ? QStringLiteral("IR8S") : QString())
            .arg(rows.Bonuses(e).size());
    };
    // None of these 600 numbers belongs to a test employee, so any figures found with this list
    // show that everyone was read.
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many << QStringLiteral("N%1").arg(i);
    // An empty list means nobody, not everybody. Once a list cannot be put to the database,
    // employees who were not listed appear too, as E2 does in the last two cases.
    const struct {
        QStringList listed;
        const char* e1;
        const char* e2;
        const char* accented;
    } cases[] = {
        {{"E1"}, "103.00|IR8S|1", "||0", "||0"},
        {{"E2"}, "||0", "50.00|IR8S|1", "||0"},
        {{}, "||0", "||0", "||0"},
        {{"E1", "\u00e9x"}, "103.00|IR8S|1", "50.00|IR8S|1", "8.00||0"},  // read whole: case folded by the figures
        {many, "103.00|IR8S|1", "50.00|IR8S|1", "8.00||0"},               // read whole: too long for one statement
    };
    for (const auto& c : cases) {
        // Each case loads into a new object, so no figures can be left over from the list before.
        Ir8sSourceRows rows;
        QString error;
        ASSERT_TRUE(rows.Load(*conn, QStringLiteral("2022"), QStringLiteral("2023"), c.listed, &error))
            << error.toStdString();
        // Two names are enough to tell the cases apart in a failure message; the long list would
        // print all 600.
        const QString listed = c.listed.mid(0, 2).join(QLatin1Char(','));
        EXPECT_EQ(figures(rows, "E1"), QString::fromUtf8(c.e1)) << listed.toStdString();
        // YtdSums ignores case, while the IR8S and bonus lookups want the number as stored. For e1
        // the expected "103.00|IR8S|1" therefore becomes "103.00||0", and "||0" stays as it is.
        EXPECT_EQ(figures(rows, "e1"), QString::fromUtf8(c.e1).replace(QStringLiteral("|IR8S|1"), QStringLiteral("||0")))
            << listed.toStdString();
        EXPECT_EQ(figures(rows, "E2"), QString::fromUtf8(c.e2)) << listed.toStdString();
        EXPECT_EQ(figures(rows, "\u00e9x"), QString::fromUtf8(c.accented)) << listed.toStdString();
    }
}
