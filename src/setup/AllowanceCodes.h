#pragma once
// The IR8A tax lines of the year's allowance and deduction codes (ALLOWNCE): the item and
// Appendix 8A lists, the rows, and the store and deletion of a code with its audit rows, running
// number, report column and ledger line, each in one transaction.
#include "common/RunResult.h"
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"

#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace setup {

using AllowanceRow = QVariantMap;  // upper-case column names; RowIdKey (TableRow.h) for stored rows

struct ListEntry {
    QString value;
    QString caption;
};

// The twenty IR8A items in the list's order ("Undefined item" last, stored empty).
const std::vector<ListEntry>& TaxItems();
// The thirteen Appendix 8A columns.
const std::vector<ListEntry>& BenefitColumns();

// CDAC, COMC, EUCF, SINDA and MOSQ.
bool IsFundCode(const QString& code);
// A code used in the year's pay items without a tax line, other than the fund codes.
bool ShowsRed(const AllowanceRow& row, const QStringList& usedCodes);

struct CodeStoreResult {
    RunResult result;
    QStringList notices;  // shown after the store, which has happened
};

struct DeletionPlan {
    QString notice;        // a notice that stops the deletion
    QString error;         // an error that refuses it
    bool asksReserved = false;
    bool keepsReportColumn = false;
};

class AllowanceCodeStore {
public:
    AllowanceCodeStore(db::Connection& connection, const shell::WorkingContext& context);

    // The year's PAYPARA1 row exists.
    bool HasCompanySetup() const;
    // ALLOWNCE's columns in table order.
    QStringList Columns() const { return columns_; }
    // `orderBy` is a column of the table.
    std::vector<AllowanceRow> YearRows(const QString& orderBy, QString* error = nullptr) const;
    // The codes of the year's pay items, distinct, ordered.
    QStringList UsedCodes() const;

    AllowanceRow NewRow() const;
    CodeStoreResult Add(AllowanceRow row);
    CodeStoreResult Change(const AllowanceRow& original, const AllowanceRow& row);

    DeletionPlan PlanDeletion(const AllowanceRow& row) const;
    RunResult Delete(const AllowanceRow& row, bool keepReportColumn);

private:
    enum class AuditState { Inserting, Editing, Deleting };
    // The audit rows of a row being inserted (every column), edited (the code, then each changed
    // column) or deleted (each column holding text); a row that cannot be written fails the run with
    // its message.
    RunResult WriteAllowanceAudit(AuditState state, const AllowanceRow& stored, const AllowanceRow& row);
    bool usedBetween(const QString& code, const QString& from, const QString& to) const;

    db::Connection& conn_;
    const shell::WorkingContext& ctx_;
    QStringList columns_;
};

} // namespace setup
