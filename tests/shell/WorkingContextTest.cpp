#include "shell/WorkingContext.h"

#include "shell/HideWageClause.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(WorkingContextTest, OwnerRegistersTheOneInstanceAndItClearsItselfWhenFreed)
{
    EXPECT_EQ(shell::WorkingContext::current(), nullptr);
    EXPECT_EQ(shell::HideWageClause("Q"), QString());
    {
        auto owned = std::make_unique<shell::WorkingContext>();
        shell::WorkingContext::makeCurrent(owned.get());
        owned->HideWageFilter = "AND NOT IFNULL(( x = 1), 0) ";
        EXPECT_EQ(shell::WorkingContext::current(), owned.get());
        EXPECT_EQ(shell::HideWageClause("Q"), owned->HideWageFilter);
        EXPECT_EQ(owned->FirstPeriod(), owned->IncomeYear + "01");
        EXPECT_EQ(owned->EditPeriod, owned->LastPeriod());
        EXPECT_EQ(owned->YearStart.year(), owned->IncomeYearNo);
        EXPECT_EQ(owned->YearEnd, owned->YearStart.addYears(1).addDays(-1));
        EXPECT_EQ(owned->AssessmentYear.toInt(), owned->IncomeYearNo + 1);
    }
    EXPECT_EQ(shell::WorkingContext::current(), nullptr);
}

TEST(WorkingContextTest, NegatedHideWageConditionKeepsItsBracketsBalanced)
{
    EXPECT_EQ(shell::NegateHideWageQuery(" "), QString());
    EXPECT_EQ(shell::NegateHideWageQuery(""), QString());
    for (const QString& condition : {QString(" and ( COALESCE(EMPLOYEE.A, '') = 'x' )"),
                                     QString(" and ((  EMPLOYEE.D IS NULL )OR( EMPLOYEE.N > 1 ))")}) {
        const QString negated = shell::NegateHideWageQuery(condition);
        EXPECT_TRUE(negated.startsWith("AND NOT IFNULL(")) << negated.toStdString();
        EXPECT_EQ(negated.count('('), negated.count(')')) << negated.toStdString();
        EXPECT_TRUE(negated.contains(condition.mid(6)));
    }
}

} // namespace
