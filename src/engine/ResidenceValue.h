#pragma once
// The Appendix 8A residence value of one address: the employer's annual value or rent apportioned
// to the days of occupation and the sharers, plus furniture, or the landlord's rent, less the rent
// the employee paid. The generation run, the Appendix 8A file and form and the benefits editor all
// take the value from here, so they cannot drift apart.
#include "common/Currency.h"

#include <QString>

// The IRDX8A columns the residence value is computed from.
struct ResidenceRow {
    Currency NoOfDay;                  // NO_OF_DAY
    int NoOfEmpShare = 0;              // NO_OF_EMP_SHARE
    Currency AvRentEmployer;           // AV/RENT_EMPLOYER
    QString FurnitureIndicator;        // FURNITURE_INDICATOR: "F" fully, "P" partly furnished
    Currency FurnitureRent;            // FURNITURE_RENT
    Currency AvRentEmployee;           // AV/RENT_EMPLOYEE, the generated part of the rent paid
    Currency AvRentEmployee1;          // AVRENT_EMPLOYEE1, the entered part
};

enum class ResidenceBranch {
    AnnualValueShare,  // the employer's annual value or rent shared out, plus furniture
    FurnitureRent,     // the rent paid to the landlord including furniture
    NoValue,           // neither: only the rent paid by the employee counts
};

struct ResidenceValueResult {
    ResidenceBranch branch = ResidenceBranch::NoValue;
    Currency annualValue;     // the apportioned share (0 outside the share branch)
    Currency furnitureValue;  // 0 outside the share branch
    Currency rentPaid;        // EmployeeRentPaid
    Currency residenceValue;  // may be negative
    // An employer rent without a positive number of sharers: the row fell back to the furniture
    // rent, which the run reports.
    bool sharersMissing = false;
};

// The amount cut toward zero to whole units of 1/factor; the factor must divide 10000 (1, 10, 100,
// 1000, 10000), any other factor leaves the amount unchanged.
Currency TruncateCurrency(int factor, Currency amount);

// days / daysInYear x annualValue / sharers formed exactly, rounded to four decimals with ties to
// the even neighbour, then cut toward zero to cents. 0 when there is no sharer, no positive annual
// value or no days in the year.
Currency ApportionedAnnualValue(Currency days, int daysInYear, Currency annualValue, int sharers);

// The absolute generated part plus the entered part, to cents half away from zero.
Currency EmployeeRentPaid(const ResidenceRow& row);

Currency FurnitureShare(const QString& furnitureIndicator, Currency annualValue);

ResidenceValueResult ComputeResidenceValue(const ResidenceRow& row, int daysInYear);
