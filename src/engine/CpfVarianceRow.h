#pragma once
// One employee's line of the CPF variance listing ("CPF Excess/Short").
#include "CpfYear.h"

struct CpfVarianceRow {
    Currency cpfWages;        // CPFOWWAGE + CPFAWWAGE
    Currency contributed;     // SUMOFEMPLOYERCPF - SUMOFEMPLOYEECPF (employee CPF is recorded negative)
    Currency approved;        // contributed less both variances
    Currency totalVariance;   // empeeVariance + EmperVariance
};

CpfVarianceRow MakeCpfVarianceRow(const CpfYearFigures& f);

// Listed when the year's CPF wages reach 102000 or the two variances do not cancel out.
bool IsListedOnVarianceReport(const CpfYearFigures& f);
