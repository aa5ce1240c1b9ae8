/*
 * Decides whether accounts are merged and, if so, picks the employees the current module has to
 * recompute from merged accounts. DataModule2Create reads the switch first and returns a default
 * result when it is off. BuildMergeEmployeeList loads the rates, the company's account records and
 * the selected employees, then passes each employee to CheckEmployeeCpf, which sees the whole
 * company's records.
 */
#include "DataModule2.h"

#include "CpfInputs.h"
#include "CpfPeriod.h"
#include "platform/db/Query.h"
#include "shell/DbHelpers.h"
#include "shell/WorkingContext.h"

bool ReadCpfMergeSwitch(db::Connection& connection)
{
    db::Query query(connection);
    // Blanks around the value are ignored but case counts: " YES " turns merging on, while "yes"
    // or an empty value leaves it off.
    return shell::GetCustomParameter(query, QStringLiteral("PAYROLL"), QStringLiteral("GETCPFMAX")).trimmed() ==
           QLatin1String("YES");
}

CpfMergeListResult BuildMergeEmployeeList(db::Connection& connection, const shell::WorkingContext& context,
                                          RunFeedback& feedback)
{
    CpfMergeListResult result;
    // Set before anything is loaded, so failed and cancelled results carry the merged mode too.
    result.CpfMergeMode = true;
    CpfSelection selection;
    selection.userId = context.UserId;
    selection.incomeYear = context.IncomeYear.toInt();
    selection.accessFilter = context.AccessFilter;
    selection.selectionFilter = context.SelectionFilter;

    CpfRateTables rates;
    std::vector<CpfEmployeeYear> employees;
    std::vector<CpfAccountRecord> company;
    QString error;
    feedback.BeginProgress(5, QStringLiteral("Opening file wwQueryYTDEMPL in progress,please wait !"));
    const bool loaded = LoadCpfRateTables(connection, rates, &error)
        && LoadCompanyAccountRecords(connection, selection.incomeYear, company, &error);
    feedback.BeginProgress(5, QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    // A failed earlier load skips this read, so the error text stays that of the first failure.
    if (!loaded || !LoadSelectedCpfEmployees(connection, selection, false, employees, &error)) {
        feedback.EndProgress();
        result.Status = RunStatus::Error;
        result.Message = error;
        return result;
    }

    CpfYearInput input;
    input.incomeYear = selection.incomeYear;
    // Only the address is kept, so rates must stay alive and unchanged until the last employee is
    // checked.
    input.rates = &rates;
    input.kind = CpfModuleKind::Older;
    const QString periodBox = context.EditPeriod.isEmpty() ? LastPeriod(selection.incomeYear) : context.EditPeriod;
    for (const CpfEmployeeYear& e : employees) {
        if (!feedback.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            // Cancelling keeps the employees and lines gathered so far, so the list may be partial
            // and Status must be looked at before it is used.
            break;
        }
        const CpfMergeCheck check = CheckEmployeeCpf(e.employee, e.months, company, periodBox, input);
        for (const EngineIssue& issue : check.issues) {
            result.Lines << issue.messageLine();
            feedback.AddMessage(result.Lines.back());
        }
        if (check.candidate)
            result.MergeEmployeeList << e.employee.EMP_NO;
    }
    feedback.EndProgress();
    return result;
}

TDataModule2::TDataModule2(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context)
{
}

CpfMergeListResult TDataModule2::DataModule2Create(RunFeedback& feedback)
{
    // Nothing reads the list unless accounts are merged, so an ordinary run does not pay for it.
    if (!ReadCpfMergeSwitch(conn_))
        return {};
    return BuildMergeEmployeeList(conn_, context_, feedback);
}
