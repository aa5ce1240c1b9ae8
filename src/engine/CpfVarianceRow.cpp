/*
 * Condenses a year's figures into one listing line and decides whether it is listed; the two
 * variances are netted, so 40 and -40 count as none.
 */
#include "CpfVarianceRow.h"

CpfVarianceRow MakeCpfVarianceRow(const CpfYearFigures& f)
{
    CpfVarianceRow row;
    row.cpfWages = f.CPFOWWAGE + f.CPFAWWAGE;
    row.contributed = f.SUMOFEMPLOYERCPF - f.SUMOFEMPLOYEECPF;
    row.totalVariance = f.empeeVariance + f.EmperVariance;
    row.approved = row.contributed - f.empeeVariance - f.EmperVariance;
    return row;
}

bool IsListedOnVarianceReport(const CpfYearFigures& f)
{
    return f.CPFOWWAGE + f.CPFAWWAGE >= Currency::fromWhole(102000) || !(f.empeeVariance + f.EmperVariance).isZero();
}
