#pragma once
// The current CPF module: for every employee of the user's selection, the income year's CPF
// recomputed month by month and the employee's and employer's variance against what the payroll
// recorded. Inputs are read once per employee set; the figures are kept per employee. Progress and
// message-list lines go to the caller's run feedback; every opening returns its result.
//
// With the customer switch PAYROLL / GETCPFMAX = "YES" (merged accounts) the module first builds the
// user's work rows in WK_YTDEMPL, one per listed employee and month with the amounts of the other
// records sharing the CPF account added, and computes from those. The user's work rows are deleted
// when the module is freed.
#include "CpfInputs.h"
#include "CpfYear.h"
#include "DataModule2.h"
#include "common/RunFeedback.h"
#include "common/RunResult.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// What an opening of the module did: the employees it holds and how many of them were computed.
struct [[nodiscard]] CpfMaxResult : RunResult {
    int Employees = 0;
    int Computed = 0;  // the others' data was incomplete; the message list names them
};

class TDataModuleCPFMAX {
public:
    // It holds nothing until DataModule2Create.
    TDataModuleCPFMAX(db::Connection& connection, const shell::WorkingContext& context);
    // Runs DataModuleDestroy.
    ~TDataModuleCPFMAX();
    TDataModuleCPFMAX(const TDataModuleCPFMAX&) = delete;
    TDataModuleCPFMAX& operator=(const TDataModuleCPFMAX&) = delete;

    // OpenCpfQueries for every employee of the user's selection. In merged-account mode the work
    // rows are built for the older module's list; a caller that ran no older module passes nothing
    // and the list is built here. An older result that is not Ok is returned as it is.
    [[nodiscard]] CpfMaxResult DataModule2Create(RunFeedback& feedback, const CpfMergeListResult* older = nullptr);
    void DataModuleDestroy();

    // (Re)reads the inputs and recomputes; a non-empty code restricts the module to that employee.
    // On an Error the rows are empty. Lines for incomplete employees go to the message list and the
    // result.
    [[nodiscard]] CpfMaxResult OpenCpfQueries(RunFeedback& feedback, const QString& employee = {});

    const std::vector<CpfMaxRow>& wwQuery1() const { return rows_; }
    // The employee's row, or null when the module does not hold the employee.
    const CpfMaxRow* Locate(const QString& empNo) const;
    // The period of the employee's additional wages, empty when none (or the employee is not held).
    QString FindAwPeriod(const QString& empNo) const;

    bool CpfMergeMode() const { return mergeMode_; }

private:
    bool FillWorkYtdEmpl(const QStringList& mergeList, RunFeedback& feedback, CpfMaxResult& result);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    bool mergeMode_ = false;
    std::optional<QStringList> mergeList_;  // the older module's list, once known
    std::vector<CpfMaxRow> rows_;
};

