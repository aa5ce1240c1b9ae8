#pragma once
// Record operations of the generation run that read or write the company's tables: whether an
// employee's record comes from an adjustment row, the record taken from one, and the Appendix 8A
// benefit columns that pay items rebuild at every run.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
class Appendix8AStore;
class Ir8aRecordSet;

struct AdjustmentLookup {
    QString year;         // IRYEAR
    QString batch;        // BATCH_IND
    QString empNo;
    int revision = 0;     // 0 matches every revision
    bool multiCompany = false;
    QString companyCode;  // multi-company mode: a row of this company is needed
};

// True when the employee has an IR8A_ADJ row of the year and batch (and revision, when above 0); in
// multi-company mode only a row of the company counts. False with `error` set when the read fails.
bool HasAdjustmentRecord(db::Connection& conn, const AdjustmentLookup& lookup, QString* error);

// HasAdjustmentRecord for a whole run: the year's adjustment keys read once, asked per employee.
class AdjustmentIndex {
public:
    // The year's keys; of one employee only when `empNo` is given.
    bool Load(db::Connection& conn, const QString& year, QString* error, const QString& empNo = {});
    // The answer of HasAdjustmentRecord for a lookup of the loaded year.
    bool Has(const AdjustmentLookup& lookup) const;

    struct Key {
        QString batch;
        std::optional<qint64> revision;
        QString companyCode;
    };

private:
    QString year_;
    QHash<QString, std::vector<Key>> keys_;  // by EMPCODE
};

// The employee's TYPE "C" record taken from an adjustment: PAYMENT_IN_LIEU and VOLEMPEE from
// OTHER_CPFER and OTHER_CPFEE of the Appendix 8A row of `recId` and `document` when its ID_TYPE is
// "T", else 0. Any type but "C" does nothing.
bool WriteAdjustmentAsRecord(Ir8aRecordSet& records, const Appendix8AStore& store, const QString& empNo,
                             const QString& type, const QString& document, const QString& recId, QString* error);

// True when some pay code of the year has tax line 9.
bool HasTaxLineNineAllowance(db::Connection& conn, const QString& year, QString* error);

// Zeroes the main row's benefit columns that pay items feed (FUND_PAID_EMPLOYER only when
// `taxLineNine`); false when the employee has no main row.
// The benefit amounts of an employee's main Appendix 8A row that a run resets and a merge moves
// (HOME_LEAVE_PASSAGE where the table has it).
QStringList MainRowBenefitColumns(const Appendix8AStore& store);

bool ResetBenefitFields(Appendix8AStore& store, const QString& empNo, bool taxLineNine, QString* error);
