/*
 * Checks which yearly figures get onto the variance report and how a report row sums them, using
 * figures built by hand rather than computed.
 */
#include "engine/CpfVarianceRow.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

Currency dollars(double d) { return *Currency::fromDouble(d); }

CpfYearFigures figures(double ow, double aw, double ee, double er)
{
    CpfYearFigures f;
    f.CPFOWWAGE = dollars(ow);
    f.CPFAWWAGE = dollars(aw);
    f.empeeVariance = dollars(ee);
    f.EmperVariance = dollars(er);
    return f;
}

TEST(CpfVarianceReport, ListsThoseReachingTheCeilingOrWithAVariance)
{
    EXPECT_TRUE(IsListedOnVarianceReport(figures(72000, 30000, 0, 0)));
    EXPECT_FALSE(IsListedOnVarianceReport(figures(72000, 29999.99, 0, 0)));
    // The two variances are added before the test, so 5 and -5 cancel out and the employee is left
    // off.
    EXPECT_FALSE(IsListedOnVarianceReport(figures(60000, 0, 5, -5)));
    EXPECT_TRUE(IsListedOnVarianceReport(figures(60000, 0, 0, -0.01)));
}

TEST(CpfVarianceReport, ApprovedIsTheContributedLessBothVariances)
{
    CpfYearFigures f = figures(72000, 40000, 120, 80);
    // The employee sum is stored negative, so contributed is 19040 + 22400 = 41440.
    f.SUMOFEMPLOYEECPF = dollars(-22400);
    f.SUMOFEMPLOYERCPF = dollars(19040);
    const CpfVarianceRow row = MakeCpfVarianceRow(f);
    EXPECT_EQ(row.cpfWages, dollars(112000));
    EXPECT_EQ(row.contributed, dollars(41440));
    EXPECT_EQ(row.totalVariance, dollars(200));
    EXPECT_EQ(row.approved, dollars(41240));
}

}  // namespace
