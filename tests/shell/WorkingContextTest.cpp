/*
 * Checks that the year and period values of the working context are worked out from the income
 * year on each call, and that a hide-wage condition can be negated without damage.
 */
#include "shell/WorkingContext.h"

#include "shell/HideWageClause.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkingContextTest, EveryYearFieldFollowsTheIncomeYear)
{
    // The CPF recalculation raises the income year and sets it back: nothing may keep the old year.
    shell::WorkingContext context;
    // A new context starts in income year 2022, since the assessment year is one later.
    EXPECT_EQ(context.AssessmentYear(), "2023");
    // The list ends by going back from 2030 to 2022, which a value that only moves forward would
    // fail.
    for (const char* year : {"2022", "2023", "2030", "2022"}) {
        SCOPED_TRACE(year);
        context.IncomeYear = QString::fromLatin1(year);
        const int y = QString::fromLatin1(year).toInt();
        EXPECT_EQ(context.IncomeYearNo(), y);
        EXPECT_EQ(context.AssessmentYear(), QString::number(y + 1));
        EXPECT_EQ(context.FirstPeriod(), QString::number(y) + "01");
        EXPECT_EQ(context.LastPeriod(), QString::number(y) + "12");
        EXPECT_EQ(context.EditPeriod(), QString::number(y) + "12");
        EXPECT_EQ(context.YearStart(), QDate(y, 1, 1));
        EXPECT_EQ(context.YearEnd(), QDate(y, 12, 31));
    }
}

TEST(WorkingContextTest, NegatedHideWageConditionKeepsItsBracketsBalanced)
{
    // A blank condition must give nothing, not an AND NOT without an operand.
    EXPECT_EQ(shell::NegateHideWageQuery(" "), QString());
    EXPECT_EQ(shell::NegateHideWageQuery(""), QString());
    for (const QString& condition : {QString(" and ( COALESCE(EMPLOYEE.A, '') = 'x' )"),
                                     QString(" and ((  EMPLOYEE.D IS NULL )OR( EMPLOYEE.N > 1 ))")}) {
        const QString negated = shell::NegateHideWageQuery(condition);
        EXPECT_TRUE(negated.startsWith("AND NOT COALESCE(")) << negated.toStdString();
        EXPECT_EQ(negated.count('('), negated.count(')')) << negated.toStdString();
        // mid(6) drops " and (", so everything after the first bracket has to survive unchanged.
        EXPECT_TRUE(negated.contains(condition.mid(6)));
    }
}

} // namespace
