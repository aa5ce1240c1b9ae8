#include "DataModule2.h"

#include "CpfInputs.h"
#include "CpfPeriod.h"
#include "shell/FormInit.h"
#include "shell/FormMsg.h"
#include "platform/db/Query.h"
#include "shell/DbHelpers.h"
#include "shell/WorkingContext.h"

TDataModule2* DataModule2 = nullptr;

bool ReadCpfMergeSwitch(db::Connection& connection)
{
    db::Query query(connection);
    return shell::GetCustomParameter(query, QStringLiteral("PAYROLL"), QStringLiteral("GETCPFMAX")).trimmed() ==
           QLatin1String("YES");
}

bool BuildMergeEmployeeList(db::Connection& connection, const shell::WorkingContext& context, QStringList& list,
                            QStringList& messages, QString* error)
{
    list.clear();
    CpfSelection selection;
    selection.context = context;
    selection.incomeYear = context.IncomeYearNo();

    CpfRateTables rates;
    std::vector<CpfEmployeeYear> employees;
    std::vector<CpfAccountRecord> company;
    ShowProgress(5, QStringLiteral("Opening file wwQueryYTDEMPL in progress,please wait !"));
    const bool loaded = LoadCpfRateTables(connection, rates, error)
        && LoadCompanyAccountRecords(connection, selection.incomeYear, company, error);
    ShowProgress(5, QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    if (!loaded || !LoadSelectedCpfEmployees(connection, selection, false, employees, error)) {
        CloseProgress();
        return false;
    }

    CpfYearInput input;
    input.incomeYear = selection.incomeYear;
    input.rates = &rates;
    input.kind = CpfModuleKind::Older;
    const QString periodBox = context.EditPeriod();
    for (const CpfEmployeeYear& e : employees) {
        if (!StepProgress())
            break;
        const CpfMergeCheck check = CheckEmployeeCpf(e.employee, e.months, company, periodBox, input);
        for (const EngineIssue& issue : check.issues)
            messages << issue.messageLine();
        if (check.candidate)
            list << e.employee.EMP_NO;
    }
    CloseProgress();
    return true;
}

TDataModule2::TDataModule2(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context)
{
    DataModule2 = this;
    DataModule2Create();
}

TDataModule2::~TDataModule2()
{
    if (DataModule2 == this)
        DataModule2 = nullptr;
}

void TDataModule2::DataModule2Create()
{
    CpfMergeMode = ReadCpfMergeSwitch(conn_);
    MergeEmployeeList.clear();
    error_.clear();
    // Nothing reads the list unless accounts are merged, so an ordinary run does not pay for it.
    if (!CpfMergeMode)
        return;
    QStringList messages;
    BuildMergeEmployeeList(conn_, context_, MergeEmployeeList, messages, &error_);
    if (!messages.isEmpty()) {
        TFormInit* list = EnsureFormInit();
        for (const QString& line : messages)
            list->AddLine(line);
    }
}
