#pragma once
// Rate rows laid out as the payroll keeps the 2022 private-sector rates: nothing up to 50, employer
// only to 500, the employee's share phased in up to 750, full rates above.
#include "engine/CpfRateTable.h"

namespace cpf_fixture {

inline Currency dollars(double d) { return *Currency::fromDouble(d); }
inline Currency::Rate rate(const char* text) { return *Currency::Rate::parse(QString::fromLatin1(text)); }

// Employer and employee rates above 750; the phase-in rate of the employee's share between 500 and
// 750. Rates are given once in percent units and once as fractions, as the payroll's rows mix them.
inline CpfRateRow row2022(const char* category, int ageFrom, int ageTo, const char* employer, const char* employee, const char* phaseIn)
{
    CpfRateRow row;
    row.YEAR = 2022;
    row.CPF_CAT = QString::fromLatin1(category);
    row.ageFrom = ageFrom;
    row.ageTo = ageTo;
    row.SALARY_TO = {dollars(50), dollars(500), dollars(750), dollars(750), dollars(750)};
    row.bandColumns[0].employerRate = rate(employer);
    row.bandColumns[1].employerRate = rate(employer);
    row.bandColumns[1].employeeRate = rate(phaseIn);
    row.bandColumns[1].employeeDeduction = dollars(500);
    row.S5_ER_OW = rate(employer);
    row.S5_AW_EE = rate(employee);
    return row;
}

inline CpfRateTables rates2022()
{
    CpfRateTables t;
    t.addRow(CpfRateTableName::CPFNEW2, row2022("S", 0, 5500, "17", "20", "0.6"));
    t.addRow(CpfRateTableName::CPFNEW2, row2022("S", 5501, 6000, "14", "15", "0.45"));
    t.addRow(CpfRateTableName::CPFNEW2, row2022("S", 6001, 6500, "10", "9.5", "0.285"));
    t.addRow(CpfRateTableName::CPFNEW2, row2022("S", 6501, 0, "7.5", "7", "0.21"));
    // Graduated rates of a first-year PR: 4 per cent employer, 5 per cent employee.
    t.addRow(CpfRateTableName::CPFNEW2, row2022("PR1", 0, 5500, "4", "5", "0.15"));
    return t;
}

}  // namespace cpf_fixture
