#pragma once
// The bonuses of a generation run: the income-year bonus of the first employee loop (pay items of
// tax line 2 in the year's periods) and the next-year pass of the second loop, which reads the
// year-to-date bonus columns across the income year and the next year and writes the supplementary
// "L" records, the CPF moves and the next-year bonuses.
#include "TaxLineMapping.h"
#include "common/Currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
class Appendix8AStore;
class Ir8aRecordSet;
class RunFeedback;
class TDataModule3;

// The year's IR8APARA switches and the reference row's INCLUDE2 (year "9998").
struct BonusParameters {
    QString PAID_1997_1998;   // "T": bonuses up to BONUS_PERIOD go to the supplementary record
    QString BONUS_PERIOD;     // six characters, year and month
    QString BONUS_PAID_1999;  // "T": next-year bonuses belong to the income year
    QString INCLUDE1;         // "F": no CPF on the supplementary record
    QString INCLUDE2;         // "F": no CPF on next-year bonuses
    QString referenceINCLUDE2;
};

// A pay-item sum of one period and code.
struct BonusPayItem {
    QString period;
    QString code;
    Currency amount;
};

// The year-to-date bonus sums of one period.
struct YtdBonusRow {
    QString period;
    Currency BONUSP, BONUSPEE, BONUSPER;
};

// The income-year bonus: items whose code has IS_TAX "2" in `isTax` and does not begin "BONUSP";
// with PAID_1997_1998 "T" only the periods after BONUS_PERIOD.
Currency IncomeYearBonus(const std::vector<BonusPayItem>& items, const QHash<QString, QString>& isTax,
                         const BonusParameters& p);

struct NextYearBonus {
    Currency supplementaryBonus, supplementaryCpf, nextYearBonus, nextYearCpf, employerBonusCpf;
};

// Sums one employee's year-to-date rows into the five accumulators. False when a row has employer
// bonus CPF while the reference INCLUDE2 is empty (the run must stop).
bool AccumulateNextYearBonus(const std::vector<YtdBonusRow>& rows, const BonusParameters& p, const QString& nextYear,
                             NextYearBonus& sums);

extern const char* const BonusCpfOptionMissing;

// What the records get from the accumulators. `addNextYear`: an original or final-record run.
// `suppEe`: SUPP_EE of the employee's Appendix 8A main row, when the row exists.
void ApplyNextYearBonus(Ir8aRecordSet& records, const QString& empNo, NextYearBonus sums, const BonusParameters& p,
                        bool addNextYear, std::optional<Currency> suppEe);

// The closing of both loops over every row: a non-zero BONUS rounded, a negative CPFEE set to 0.
void SettleBonusAndCpf(Ir8aRecordSet& records, bool roundDown);

// The run's bonus inputs, read once and looked up per employee.
struct BonusData {
    BonusParameters parameters;
    QHash<QString, QString> isTax;                           // ALLOWNCE of the year: code -> IS_TAX
    QHash<QString, std::vector<BonusPayItem>> payItems;      // by employee, income-year periods, bonus codes only
    QHash<QString, std::vector<YtdBonusRow>> ytd;            // by employee, first period to next December, periods with bonus amounts
    QHash<QString, Currency> nextYearCommission;             // by employee, IS_TAX "41" items of the next year
};

struct BonusQueryRange {
    QString year;         // the income year
    QString period1;      // first period of the run
    QString period2;      // last period of the run
    QString companyCode;  // multi-company run: only this company's pay periods
};

// Reads the run's bonus inputs. The read of the year's pay items also gives the tax-line mapping its
// sums by employee and code (`allowanceSums`), so the run reads those rows once.
bool LoadBonusData(db::Connection& conn, const BonusQueryRange& range, BonusData& data,
                   QHash<QString, std::vector<PayItemSum>>& allowanceSums, QString* error);

struct BonusEmployee {
    QString empNo;
    QString companyCode;  // EMPLOYEE.OLD_COMPANY
};

// The second employee loop: IR21 employees passed over whatever the run's option says, the
// accumulators applied, the income-year BONUS rounded and the Appendix 8A residence values added to
// the income-year record (in multi-company mode both for the company's own employees only), and the
// next-year commission added. False with `error` when the bonus CPF option is missing or a statement
// fails; `cancelled` when the user stopped the loop.
bool RunNextYearPass(TDataModule3& dm, Appendix8AStore& store, const BonusData& data,
                     const std::vector<BonusEmployee>& employees, const QSet<QString>& ir21, RunFeedback& feedback,
                     bool& cancelled, QString* error);
