#pragma once
// The employee and code look-ups that the employee range pickers of several dialogs share. A dialog
// creates the module and runs DataModuleEmpCreate when it opens, and frees it
// when it closes; it may replace the statements of wwTableEmp, Query1 and AdsQueryEmp and reopen them
// through OpenDataset, which runs the dataset's before-open handler (the user) first.
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QString>
#include <vector>

namespace shell {
class WorkingContext;
}

// A row of Query1 or AdsQueryEmp as the pickers show it.
struct EmpLookupRow {
    QString EMP_NO;
    QString EMP_NAME;
    QString PAY_GROUP;
    QDate HIRED_DATE;
    QDate LAST_PAYMENT_DATE;
    QDate TERMINATION_DATE;
    bool Selected = false;  // the dialogs mark their picks here; the module leaves it false
};

class TDataModuleEmp {
public:
    // Its datasets stay closed until DataModuleEmpCreate.
    TDataModuleEmp(db::Connection& connection, const shell::WorkingContext& context);
    // Runs DataModuleEmpDestroy.
    ~TDataModuleEmp();
    TDataModuleEmp(const TDataModuleEmp&) = delete;
    TDataModuleEmp& operator=(const TDataModuleEmp&) = delete;

    // Builds wwTableEmp for the user's employees and opens wwTableGroup, wwTableEmp and wwTableCode,
    // with a progress step for each; an Error names the dataset's failure.
    [[nodiscard]] RunResult DataModuleEmpCreate(RunFeedback& feedback);
    void DataModuleEmpDestroy();

    void AdsQueryEmpBeforeOpen();

    // Runs the dataset's before-open handler and opens it.
    [[nodiscard]] RunResult OpenDataset(db::Query& dataset);
    [[nodiscard]] RunResult OpenDataset(db::Table& dataset);

    // The record filter of Query1 and AdsQueryEmp for the dataset's current row: the employee was
    // paid in the income year (or has no last payment date) and was hired by its end.
    bool Query1FilterRecord(const db::Query& dataset);
    // The rows of Query1 or AdsQueryEmp that the record filter accepts, in the dataset's order.
    std::vector<EmpLookupRow> FilteredEmployees(db::Query& dataset);

    // The record filter of wwTableCode: the row's CATEGORY equals the module's code category.
    bool wwTableCodeFilterRecord(const db::Table& table) const;
    QString CodeCategory() const { return codeCategory_; }
    // Sets the category and, when wwTableCode is open, refilters it.
    [[nodiscard]] RunResult setCodeCategory(const QString& category);

    // The first and last day of the income year, as the record filter last set them.
    QDate FirstDay() const { return firstDay_; }
    QDate LastDay() const { return lastDay_; }

    // True when the customer switch CUSTOMID1 / VELMORA gave wwTableEmp every employee of the company.
    bool AllEmployees() const { return allEmployees_; }

    db::Query wwTableEmp;
    db::Query Query1;
    db::Query AdsQueryEmp;
    db::Query wwQuery1;
    db::Table wwTableCode;
    db::Table wwTableGroup;

private:
    void applyCodeFilter();

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    QString codeCategory_;
    QDate firstDay_;
    QDate lastDay_;
    bool allEmployees_ = false;
};

