#pragma once
// The completion of an employee's income-year record after its pay items are mapped: the Appendix 8A
// contributions and benefits in kind, voluntary CPF, CPF refunds and the CPF variance (steps F1 to
// F9), then CPF, the variance columns, negative allowance columns moved into the gross salary, the
// record's TOTAL and the supplementary bonus (steps C1 to C4). Pure: the caller reads the inputs
// and applies the claim step and the log removals it names.
#include "Ir8aRecord.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

// One IRDX8A row as read: column name (upper case) to value; missing and null columns read as 0.
class Appendix8ARow {
public:
    Appendix8ARow() = default;
    explicit Appendix8ARow(const QVariantMap& values);

    Currency Amount(const QString& column) const;
    QString Text(const QString& column) const;
    bool Has(const QString& column) const { return values_.contains(column.toUpper()); }
    void Set(const QString& column, const QVariant& value) { values_.insert(column.toUpper(), value); }

private:
    QVariantMap values_;
};

// The ten benefit pairs: each column and its twin ending in "1".
const QStringList& BenefitPairColumns();
// The furniture items and TOTAL_BENEFIT that every row of the employee adds.
const QStringList& FurnitureItemColumns();

// HOTEL_ACCOMMODATION - HOTEL_AMT + COST_OF_HOME + both members of the ten benefit pairs.
Currency RecordBenefitValue(const Appendix8ARow& row);
// TOTAL_BENEFIT and the furniture items PUBLICUTILITIES, TEL, PAGER, SUITCASE, GOLFBAG, CAMERA,
// SERVANT, DRIVER, UPKEEP.
Currency RecordFurnitureValue(const Appendix8ARow& row);
// The benefits in kind of one record: both sums above. The benefits editor shows this figure; the
// generation adds the first part from the employee's main row and the second from each row.
Currency RecordValueInKind(const Appendix8ARow& row);
// The employer's contribution of a row: 0 when it is mandatory ("T") and not charged ("F"), else
// FUND_PAID_EMPLOYER.
Currency EmployerContribution(const Appendix8ARow& row);

struct RefundRow {
    Currency EE_REFUND;
    Currency ER_REFUND;
};

struct CpfVariance {
    Currency empeeVariance;
    Currency EmperVariance;
};

struct CompletionInput {
    // F1: the employee's YTDEMPL sums (VOLEMPEE, VOLEMPER), when there is a row.
    std::optional<std::pair<Currency, Currency>> ytdVoluntary;
    // The main Appendix 8A row before (F3) and after (F6) the claim step; none when it does not exist.
    std::optional<Appendix8ARow> mainRow;
    std::optional<Appendix8ARow> mainRowAfterClaims;
    bool hasHomeLeaveColumn = false;
    // F4, final run only: the employee's amendment rows (REC_ID "O", DOCUMENT "A") of the company.
    std::vector<Appendix8ARow> amendmentRows;
    bool finalRun = false;
    // F9: every IRDX8A row of the employee for the year and the run's document.
    std::vector<Appendix8ARow> documentRows;
    // F7: the employee's IRREFUND rows of the year.
    std::vector<RefundRow> refunds;
    // F8: the CPF module's row of the employee.
    std::optional<CpfVariance> cpfVariance;
    // C2/C4: CPFEMPEE of the pay history, when it stands on the employee.
    std::optional<Currency> payCpfEmpee;
    QString FUND_CLASS;
    QString IS_SOCSO_OLD;
    QString ISINCPREFIXS;
    // From the tax-line mapping: the line-10 total and the tax-line-21 amount.
    Currency line10Total;
    Currency supplementaryBonus;
    bool medisaveMode = false;
    bool roundDown = true;
};

struct CompletionResult {
    // C4 step 6: tax lines whose negative-item rows are removed (the column ended at 0 or more).
    QStringList clearedNegativeLines;
};

// Runs F1..F9 and C2..C4 on the employee's TYPE "C" row of `records`; the type "L" row receives the
// supplementary bonus.
CompletionResult CompleteEmployeeRecord(Ir8aRecordSet& records, const QString& empNo, const CompletionInput& input);
