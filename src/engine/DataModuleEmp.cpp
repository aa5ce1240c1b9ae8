/*
 * Supplies employee and code rows for look-up lists, from SQL statements plus a row filter applied
 * in memory. The constructor gives the queries a first statement; DataModuleEmpCreate then
 * replaces that of wwTableEmp according to a customer switch and opens the group, employee and
 * code datasets in that order, stopping at the first failure. FilteredEmployees walks a query that
 * is already open and keeps the rows Query1FilterRecord accepts for the context's income year. The
 * code table is filtered in SQL instead, by codeCategory_, which may change before or after the
 * table is open.
 */
#include "DataModuleEmp.h"

#include "EmployeeActivity.h"
#include "shell/DbHelpers.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"


namespace {

// Shared by Query1 and AdsQueryEmp, so that either gives FilteredEmployees the columns it reads by
// name.
const QString LookupColumns = QStringLiteral("EMPLOYEE.EMP_NO,EMP_NAME,PAY_GROUP,HIRED_DATE,LAST_PAYMENT_DATE,TERMINATION_DATE");

} // namespace

TDataModuleEmp::TDataModuleEmp(db::Connection& connection, const shell::WorkingContext& context)
    : wwTableEmp(connection),
      Query1(connection),
      AdsQueryEmp(connection),
      wwQuery1(connection),
      wwTableCode(connection, QStringLiteral("CODE")),
      wwTableGroup(connection, QStringLiteral("PGRP_TRX")),
      conn_(connection),
      context_(context)
{
    wwTableEmp.setSql(QStringLiteral("SELECT * FROM EMPLOYEE ORDER BY EMP_NO"));
    Query1.setSql(QStringLiteral("SELECT ") + LookupColumns +
                  QStringLiteral(" FROM EMPLOYEE WHERE EMPLOYEE.EMP_NO IN (SELECT EMPSERV.EMP_NO FROM EMPSERV) "
                                 "ORDER BY EMPLOYEE.EMP_NO"));
    AdsQueryEmp.addLine(QStringLiteral("SELECT ") + LookupColumns);
    shell::AppendUserEmployees(AdsQueryEmp, context_, {false, false});
    AdsQueryEmp.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    wwTableCode.setIndexFields(QStringLiteral("CODE;CATEGORY"));
    wwTableGroup.setIndexFields(QStringLiteral("PAY_GROUP;PERIOD"));
}

TDataModuleEmp::~TDataModuleEmp()
{
    DataModuleEmpDestroy();
}

void TDataModuleEmp::AdsQueryEmpBeforeOpen()
{
    // Bound at each open rather than in the constructor, so a statement replaced in the meantime
    // gets its USERID too.
    AdsQueryEmp.bind(QStringLiteral("USERID"), context_.UserId);
}

RunResult TDataModuleEmp::DataModuleEmpCreate(RunFeedback& feedback)
{
    // Closed first because its statement is rebuilt below. The group and code tables are left
    // alone when a second call finds them open.
    wwTableEmp.close();

    db::Query custom(conn_);
    allEmployees_ = shell::GetCustomParameter(custom, QStringLiteral("CUSTOMID1"), QStringLiteral("VELMORA")) ==
                    QLatin1String("VELMORA");

    // The selection and access conditions are stored SQL fragments of the program's own query
    // tables; every value the module adds is bound.
    wwTableEmp.clear();
    if (!allEmployees_) {
        wwTableEmp.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO,EMP_NAME,PAY_GROUP,HIRED_DATE,TERMINATION_DATE,"
                                          "LAST_PAYMENT_DATE"));
        // The appended text has to end inside a WHERE clause, since the next line goes on with
        // AND.
        shell::AppendUserEmployees(wwTableEmp, context_, {true, false});
        wwTableEmp.addLine(QStringLiteral("AND (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE>=:DATE1) "));
        wwTableEmp.addLine(QStringLiteral("order by EMPLOYEE.EMP_NO"));
    } else {
        wwTableEmp.addLine(QStringLiteral("SELECT * FROM EMPLOYEE WHERE EMP_NO IS NOT NULL"));
        wwTableEmp.addLine(QStringLiteral("AND (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE>=:DATE1) "));
        // The filter text follows a complete condition, so it must bring its own AND; a blank one
        // adds no line.
        if (!context_.AccessFilter.trimmed().isEmpty())
            wwTableEmp.addLine(context_.AccessFilter);
        // The whole-company list keeps the employee-number order of its table.
        wwTableEmp.addLine(QStringLiteral("ORDER BY EMP_NO"));
    }
    // Both statements above contain :DATE1, so one bind serves either. For income year 2023 it is
    // 2023-01-01: an employee last paid on 2022-12-31 is left out, one without a last payment date
    // stays.
    wwTableEmp.bind(QStringLiteral("DATE1"), QDate(context_.IncomeYear.toInt(), 1, 1));

    feedback.BeginProgress(3, QStringLiteral("Opening File wwTableGroup in progress, please wait !"));
    if (!wwTableGroup.isOpen()) {
        RunResult opened = OpenDataset(wwTableGroup);
        if (!opened.IsOk()) {
            feedback.EndProgress();
            return opened;
        }
    }
    feedback.BeginProgress(3, QStringLiteral("Opening File wwTableEmp in progress, please wait !"));
    if (RunResult opened = OpenDataset(wwTableEmp); !opened.IsOk()) {
        // The progress display is ended before every early return. A group table opened above
        // stays open until DataModuleEmpDestroy.
        feedback.EndProgress();
        return opened;
    }
    feedback.BeginProgress(3, QStringLiteral("Opening File wwTableCode in progress, please wait !"));
    RunResult result;
    if (!wwTableCode.isOpen()) {
        // Set before the open, so that the first read already gives the current category only.
        applyCodeFilter();
        result = OpenDataset(wwTableCode);
    }
    feedback.EndProgress();
    return result;
}

void TDataModuleEmp::DataModuleEmpDestroy()
{
    wwTableGroup.close();
    wwTableCode.close();
    wwTableEmp.close();
    wwQuery1.close();
    Query1.close();
}

RunResult TDataModuleEmp::OpenDataset(db::Query& dataset)
{
    // The dataset is recognised by its address: another query with the same statement would not
    // get its USERID here.
    if (&dataset == &AdsQueryEmp)
        AdsQueryEmpBeforeOpen();
    if (!dataset.open())
        return RunResult::Failure(dataset.lastError());
    return RunResult::Success();
}

RunResult TDataModuleEmp::OpenDataset(db::Table& dataset)
{
    if (!dataset.open())
        return RunResult::Failure(dataset.lastError());
    return RunResult::Success();
}

bool TDataModuleEmp::Query1FilterRecord(const db::Query& dataset)
{
    // The two days are stored for FirstDay and LastDay, which give invalid dates until a first row
    // has been tested.
    const int year = context_.IncomeYear.toInt();
    firstDay_ = QDate(year, 1, 1);
    lastDay_ = QDate(year, 12, 31);
    return IsActiveInIncomeYear(dataset.asDate(QStringLiteral("LAST_PAYMENT_DATE")),
                                dataset.asDate(QStringLiteral("HIRED_DATE")), year);
}

std::vector<EmpLookupRow> TDataModuleEmp::FilteredEmployees(db::Query& dataset)
{
    std::vector<EmpLookupRow> out;
    for (bool more = dataset.first(); more && !dataset.eof(); more = dataset.next()) {
        if (!Query1FilterRecord(dataset))
            continue;
        out.push_back({dataset.asString(QStringLiteral("EMP_NO")), dataset.asString(QStringLiteral("EMP_NAME")),
                       dataset.asString(QStringLiteral("PAY_GROUP")), dataset.asDate(QStringLiteral("HIRED_DATE")),
                       dataset.asDate(QStringLiteral("LAST_PAYMENT_DATE")),
                       dataset.asDate(QStringLiteral("TERMINATION_DATE"))});
    }
    // The walk leaves the dataset at its end, so it is put back on its first row for whoever reads
    // it next.
    dataset.first();
    return out;
}

// Tests a single row in memory by the rule that applyCodeFilter states in SQL; a change to one
// belongs in the other.
bool TDataModuleEmp::wwTableCodeFilterRecord(const db::Table& table) const
{
    return table.asString(QStringLiteral("CATEGORY")) == codeCategory_;
}

// The filter takes the category as it is at the call, so each change of codeCategory_ needs a new
// call.
void TDataModuleEmp::applyCodeFilter()
{
    // An empty category matches the codes without one, whether stored empty or NULL.
    wwTableCode.setFilter(QStringLiteral("COALESCE(CATEGORY, '') = COALESCE(:CATEGORY, '')"),
                          {{QStringLiteral("CATEGORY"), codeCategory_}});
}

RunResult TDataModuleEmp::setCodeCategory(const QString& category)
{
    codeCategory_ = category;
    applyCodeFilter();
    // A closed table needs no refresh, as the filter waits for its open. The new category is kept
    // even when the refresh fails.
    if (wwTableCode.isOpen() && !wwTableCode.refresh())
        return RunResult::Failure(wwTableCode.lastError());
    return RunResult::Success();
}
