#pragma once
// The current CPF module: for every employee of the user's selection, the income year's CPF
// recomputed month by month and the employee's and employer's variance against what the payroll
// recorded. Inputs are read once per employee set; the figures are kept per employee.
//
// With the customer switch PAYROLL / GETCPFMAX = "YES" (merged accounts) the module first builds the
// user's work rows in WK_YTDEMPL, one per listed employee and month with the amounts of the other
// records sharing the CPF account added, and computes from those. The user's work rows are deleted
// when the module is freed.
#include "CpfYear.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}
namespace shell {
class WorkingContext;
}

// One row of wwQuery1: the employee and the year's figures; no figures when the employee's data
// was incomplete (the message list says what is missing).
struct CpfMaxRow {
    CpfEmployee employee;
    std::vector<CpfMonth> months;
    std::optional<CpfYearFigures> figures;
};

class TDataModuleCPFMAX {
public:
    // Runs DataModule2Create: OpenCpfQueries for every employee of the user's selection.
    TDataModuleCPFMAX(db::Connection& connection, const shell::WorkingContext& context);
    // Runs DataModuleDestroy.
    ~TDataModuleCPFMAX();
    TDataModuleCPFMAX(const TDataModuleCPFMAX&) = delete;
    TDataModuleCPFMAX& operator=(const TDataModuleCPFMAX&) = delete;

    void DataModule2Create();
    void DataModuleDestroy();

    // (Re)reads the inputs and recomputes; a non-empty code restricts the module to that employee.
    // False with lastError() when a statement failed; the rows are then empty.
    bool OpenCpfQueries(const QString& employee = {});

    const std::vector<CpfMaxRow>& wwQuery1() const { return rows_; }
    // The employee's row, or null when the module does not hold the employee.
    const CpfMaxRow* Locate(const QString& empNo) const;
    // The period of the employee's additional wages, empty when none (or the employee is not held).
    QString FindAwPeriod(const QString& empNo) const;

    bool CpfMergeMode() const { return mergeMode_; }
    QString lastError() const { return error_; }
    // The message-list lines of the last opening (also added to the message list window).
    const QStringList& messages() const { return messages_; }

private:
    bool FillWorkYtdEmpl(const QStringList& mergeList);

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    bool mergeMode_ = false;
    std::vector<CpfMaxRow> rows_;
    QStringList messages_;
    QString error_;
};

extern TDataModuleCPFMAX* DataModuleCPFMAX;
