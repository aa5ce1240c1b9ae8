#pragma once
// The mapping of an employee's year of pay items to the lines of the income-year record: overtime,
// shift, rest day and allowance items by their setup's tax line, the community funds, national
// service pay, benefits in kind into the Appendix 8A main row and the overseas employer
// contribution; then the line totals moved into their columns and the gross salary. The pay items
// and the setup are read once per run; a run checks the setup of every code its employees use before
// the first employee, so no employee is half mapped.
#include "Ir8aRecord.h"
#include "TaxLineRules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Appendix8AStore;
class RunFeedback;
class TDataModule3;

struct PayItemSum {
    QString code;
    Currency amount;
};

// The employee's pay-history sums of the run's periods.
struct PayHistorySums {
    Currency BASIC;
    Currency TOTAL_NPL;
    Currency CPFEMPEE;
};

struct AllowanceSetupRow {
    QString taxLine;  // IS_TAX as text, empty when undefined
    QString desc;
    QString benefitField;
};

struct TaxLineRunData {
    // Per employee, in code order. The allowances come from the run's one read of the year's pay
    // items, which the bonus pass shares (LoadBonusData).
    QHash<QString, std::vector<PayItemSum>> overtime, shift, restDay, allowances;
    // The months before the payroll's conversion: OTAMT and SHIFTAMT per employee.
    QHash<QString, std::pair<Currency, Currency>> convertedMonths;
    // From the run's one read of the pay history, which also gives the employees paid in the periods.
    QHash<QString, PayHistorySums> history;
    // Setup rows of the year by code: the tax line as text, empty when the row has none.
    QHash<QString, QString> overtimeLines, shiftLines, restDayLines;
    // The tax lines of the year's first overtime and shift rows, which the converted months go under.
    std::optional<QString> firstOvertimeLine, firstShiftLine;
    QHash<QString, AllowanceSetupRow> allowanceSetup;
    QSet<QString> medicalBenefitCodes;
    QHash<QString, MosqFund> mosqFunds;
    QStringList appendixColumns;
    bool isConverted = false;
    QString nsp1, nsp2;
    BenefitSetup benefit;
};

// Reads the run's overtime, shift and rest-day items (one statement per kind for all employees,
// restricted to the run's company in multi-company mode) and the year's setup.
bool LoadTaxLineRunData(TDataModule3& dm, const Appendix8AStore& store, TaxLineRunData& data, QString* error);

// Every setup problem of the codes used by these employees' items, in the order the mapping meets them.
QStringList TaxLineSetupProblems(const TaxLineRunData& data, const QStringList& empNos);

// What an employee's mapping keeps between the pay items and the transfer of the line totals.
struct EmployeeTaxLines {
    TaxLineTotals totals;
    Currency supplementaryBonus;  // the line-21 items, for the supplementary record
    bool negativeLogged = false;  // a negative item went to the user's log
};

// Maps the pay items of dm.FEmpNo onto its TYPE "C" record and Appendix 8A main row, through the
// gratuity total, the overseas employer contribution and the NSP rule. Informational messages go to
// the message list. False with `error` when a statement fails or an item's setup is incomplete.
bool MapEmployeePayItems(TDataModule3& dm, Appendix8AStore& store, const TaxLineRunData& data, RunFeedback& feedback,
                         EmployeeTaxLines& lines, QString* error);

// The year's fixed allowance for the employee, pro-rated as the year's parameters say.
Currency FixedAllowanceOf(const TDataModule3& dm, const QString& socsoClass, const QDate& hired,
                          const QDate& terminated);

// Moves the line totals into their columns, adds the fixed allowance, rounds the director's fee and
// LIPD, and, for an employee with pay history in the periods, sets PAIDCPF and GROSSWAGE.
void TransferLineTotals(Ir8aRecord& record, const EmployeeTaxLines& lines, Currency fixedAllowance,
                        const std::optional<PayHistorySums>& history, bool roundDown, bool noRoundFund);
