#pragma once
// Several employee records of one person sharing a CPF account number: the ceilings apply to their
// wages together.
#include "CpfYear.h"

#include <QDate>
#include <QString>
#include <vector>

// One employee record of the company with its months of the income year (from the pay data).
struct CpfAccountRecord {
    QString EMP_NO;
    QString FUND_AC_NO;
    QDate TERMINATION_DATE;  // invalid when empty
    std::vector<CpfMonth> months;
};

// Whether the older module lists the employee for merged-account work rows: yearly ordinary plus
// additional wages of 85000 or more, or else a non-zero employee plus employer variance.
bool IsMergeCandidate(const CpfYearFigures& olderFigures);

// The employee's twelve work rows of the income year: the employee's own amounts plus those of the
// other records with the same account number. When the employee has left, only other records that
// left on or before the same day count. A blank account number shares with nobody.
std::vector<CpfMonth> BuildMergedMonths(const CpfAccountRecord& employee, const std::vector<CpfAccountRecord>& companyRecords, int incomeYear);

// The other records' ordinary wages (each month capped with its own ceiling) and additional wages
// paid, for the older module's additional-wage ceiling. Only months from firstPeriod to lastPeriod.
struct CpfSameAccountResult {
    CpfSameAccountSums sums;
    QList<EngineIssue> issues;  // empty amounts of the other records, named by their own EMP_NO
};
CpfSameAccountResult SumSameAccount(const CpfAccountRecord& employee, const std::vector<CpfAccountRecord>& companyRecords,
                                  const QString& firstPeriod, const QString& lastPeriod);

// The older module's check of one employee in merged-account mode: the year recomputed with the
// other records' capped ordinary wages and additional wages paid from the period box's year up to
// the period box, and whether that puts the employee on the merge list. With missing data the
// employee is not listed and the issues say why.
struct CpfMergeCheck {
    bool candidate = false;
    QList<EngineIssue> issues;
};
CpfMergeCheck CheckEmployeeCpf(const CpfEmployee& employee, const std::vector<CpfMonth>& months,
                               const std::vector<CpfAccountRecord>& companyRecords, const QString& periodBox, const CpfYearInput& input);
