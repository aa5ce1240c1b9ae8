#pragma once
// The company grand total ("Grand Total Report"): the income year's IR8A figures summed over the
// user's employees of the dialog's range, one page. Every sum is added up in Currency from the rows.
#include "FormRunOptions.h"
#include "ReportStepFactory.h"
#include "common/Currency.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// A column summed over rows: `any` stays false while every value was NULL (the cell prints blank).
struct GrandTotalSum {
    Currency value;
    bool any = false;
    void Add(const QVariant& v);
};

class TFormTotal {
public:
    TFormTotal(db::Connection& connection, const shell::WorkingContext& context,
               const FormRunOptions& options);
    TFormTotal(const TFormTotal&) = delete;
    TFormTotal& operator=(const TFormTotal&) = delete;

    // Run fields, set from the options and changeable before the run.
    QString BatchLetter;
    int BatchRevision = 1;
    bool RoundDown = true;

    // The supplementary ("L") rows' BONUS and CPFEE sums of the last run.
    Currency SupplementBonus;
    Currency SupplementCpfEe;

    // Reads the sums and prepares the page; an Error carries the driver's message.
    RunResult LoadTotals();
    // The whole run: the sums, then the printer when the action code is "P", then the preview.
    ReportStepResult PrintGrandTotal();

    // The "C" row's sum of a column (IR8AR columns, "ActualTotal", or the IRDX8A columns
    // FUND_PAID_EMPLOYER, OVERSEA_CONT_EE, ACCRUED_2).
    GrandTotalSum Sum(const QString& column) const;
    bool HasCurrentYearRow() const { return hasCurrent_; }
    // ActualTotal + the overseas employer fund + the retirement benefits - TOTAL.
    Currency RoundDownValue() const;
    // "-" followed by the value in the locale's currency format with two decimals.
    static QString RoundDownText(Currency value);

    report::Layout ppReport1;

private:
    void BuildLayout();
    RunResult LoadIr8ar();
    RunResult LoadIrdx8a();
    RunResult LoadBonusDeclared();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    const FormRunOptions& options_;
    QHash<QString, GrandTotalSum> current_;
    QHash<QString, GrandTotalSum> irdx_;
    bool hasCurrent_ = false;
    QDate bonusDeclared_;
    report::MemoryDataSource rows_;
};
