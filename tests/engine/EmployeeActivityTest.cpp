/*
 * Checks the activity rule without a database, one day either side of each limit of 2022 and with
 * missing dates, which rule nobody out.
 */
#include "engine/EmployeeActivity.h"

#include <gtest/gtest.h>

namespace {

TEST(EmployeeActivity, PaidInTheYearAndHiredByItsEnd)
{
    EXPECT_FALSE(IsActiveInIncomeYear(QDate(2021, 12, 31), QDate(2010, 1, 1), 2022));
    EXPECT_TRUE(IsActiveInIncomeYear(QDate(2022, 1, 1), QDate(2010, 1, 1), 2022));
    EXPECT_TRUE(IsActiveInIncomeYear(QDate(), QDate(2022, 12, 31), 2022));
    EXPECT_FALSE(IsActiveInIncomeYear(QDate(), QDate(2023, 1, 1), 2022));
    EXPECT_TRUE(IsActiveInIncomeYear(QDate(), QDate(), 2022));
}

}  // namespace
