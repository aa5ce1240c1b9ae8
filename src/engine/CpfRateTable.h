#pragma once
// The payroll's CPF rate tables (CPF, CPFNEW, CPFNEW2), the choice of table and rate year for a
// month, and the wage band and contribution of one month.
#include "common/Currency.h"

#include <QString>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

enum class CpfRateTableName { CPF, CPFNEW, CPFNEW2 };

QString SqlTableName(CpfRateTableName table);  // "CPF", "CPFNEW", "CPFNEW2"
CpfRateTableName CpfRateTableForPeriod(const QString& period);
// The rate year whose rows apply to a month; months outside the listed history use the income year.
int CpfRateYear(const QString& period, int incomeYear);

// One band of a rate row (S1_ to S4_). Rates as stored: 17 and 0.17 both mean 17 per cent.
struct CpfBandColumns {
    Currency::Rate employerRate;  // Sn_ER%
    Currency::Rate employeeRate;  // Sn_EE%
    Currency employerAddition;    // Sn_ADD_ER
    Currency employeeAddition;    // Sn_ADD_EE
    Currency employerDeduction;   // Sn_MINUS_ER
    Currency employeeDeduction;   // Sn_MINUS_EE
};

struct CpfRateRow {
    int YEAR = 0;
    QString CPF_CAT;
    int ageFrom = 0;  // Age_from in hundredths of a year
    int ageTo = 0;    // Age_to in hundredths of a year; 0 is no upper limit
    std::array<Currency, 5> SALARY_TO;         // SALARY_TO1..SALARY_TO5
    std::array<CpfBandColumns, 4> bandColumns;  // bands 1..4
    Currency::Rate S5_ER_OW;
    Currency::Rate S5_AW_EE;
};

// An age or other count of years given as a number (Age_from, Age_to) in hundredths, rounded half
// away from zero on its decimal value.
int YearsInHundredths(double years);

// The rows of the three tables, loaded once per run. Rows of one table, year and category must be
// added in the order of CPF_AGE_TYPE (the tables' index order), because the first row whose age
// range holds wins.
class CpfRateTables {
public:
    void addRow(CpfRateTableName table, CpfRateRow row);
    // The rate row for the month, or nothing when the table has none for the year, category and age.
    const CpfRateRow* findRateRow(CpfRateTableName table, int rateYear, const QString& category, int ageHundredths) const;

private:
    std::array<std::vector<CpfRateRow>, 3> rows_;
    // Each table's row places by YEAR, in the order added: a month's search looks at its year only.
    std::array<std::unordered_map<int, std::vector<std::size_t>>, 3> byYear_;
};

// EMPVOL: voluntary rates of an employee for a period, added on top of the band-5 rates. Held as
// fractions (0.02 for 2 per cent); EMPVOL stores them in percent (see PercentAsFraction).
struct CpfVoluntaryRate {
    Currency::Rate EE_VOL;
    Currency::Rate ER_VOL;
};

struct CpfWageBand {
    int band = 0;  // 0..5
    Currency::Rate employerRate;  // as fractions (0.17)
    Currency::Rate employeeRate;
    Currency employerAddition;
    Currency employeeAddition;
    Currency employerDeduction;
    Currency employeeDeduction;
};

CpfWageBand SelectWageBand(const CpfRateRow& row, Currency wageBase, const std::optional<CpfVoluntaryRate>& voluntary = std::nullopt);

struct CpfContribution {
    Currency employee;  // zero or negative, whole dollars
    Currency employer;  // whole dollars
};

// The total is rounded to the nearest dollar, the employee's share cut down to whole dollars, and the
// employer carries the rest.
CpfContribution ComputeBandContribution(const CpfWageBand& band, Currency amount);

// Rate helpers, exact on the stored decimal value.
Currency::Rate PercentAsFraction(const Currency::Rate& percent);  // 2 becomes 0.02, 0.5 becomes 0.005
Currency::Rate AddRates(const Currency::Rate& a, const Currency::Rate& b);
bool IsZeroRate(const Currency::Rate& rate);
