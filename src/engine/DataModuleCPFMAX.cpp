#include "DataModuleCPFMAX.h"

#include "CpfInputs.h"
#include "CpfMerge.h"
#include "CpfPeriod.h"
#include "DataModule2.h"
#include "shell/FormInit.h"
#include "shell/FormMsg.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/HideWageClause.h"
#include "shell/WorkingContext.h"

#include <QSet>
#include <algorithm>

TDataModuleCPFMAX* DataModuleCPFMAX = nullptr;

namespace {

QVariant amountValue(const std::optional<Currency>& value)
{
    return value ? value->toVariant() : QVariant();
}

} // namespace

TDataModuleCPFMAX::TDataModuleCPFMAX(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context)
{
    DataModuleCPFMAX = this;
    DataModule2Create();
}

TDataModuleCPFMAX::~TDataModuleCPFMAX()
{
    DataModuleDestroy();
    if (DataModuleCPFMAX == this)
        DataModuleCPFMAX = nullptr;
}

void TDataModuleCPFMAX::DataModule2Create()
{
    OpenCpfQueries(QString());
}

void TDataModuleCPFMAX::DataModuleDestroy()
{
    db::Query q(conn_);
    q.setSql(QStringLiteral("DELETE FROM WK_YTDEMPL WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    q.exec();
}

const CpfMaxRow* TDataModuleCPFMAX::Locate(const QString& empNo) const
{
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), empNo,
                                     [](const CpfMaxRow& r, const QString& key) { return r.employee.EMP_NO < key; });
    return it != rows_.end() && it->employee.EMP_NO == empNo ? &*it : nullptr;
}

QString TDataModuleCPFMAX::FindAwPeriod(const QString& empNo) const
{
    const CpfMaxRow* row = Locate(empNo);
    return row ? ::FindAwPeriod(row->months) : QString();
}

bool TDataModuleCPFMAX::OpenCpfQueries(const QString& employee)
{
    rows_.clear();
    messages_.clear();
    error_.clear();
    mergeMode_ = ReadCpfMergeSwitch(conn_);

    CpfSelection selection;
    selection.userId = context_.UserId;
    selection.incomeYear = context_.IncomeYear.toInt();
    selection.accessFilter = context_.AccessFilter;
    selection.selectionFilter = context_.SelectionFilter;
    selection.empNo = employee;

    if (mergeMode_) {
        // Without the older module (a caller that creates this one alone) the list is built here.
        QStringList list;
        if (DataModule2) {
            list = DataModule2->MergeEmployeeList;
        } else if (!BuildMergeEmployeeList(conn_, context_, list, messages_, &error_)) {
            return false;
        }
        if (!FillWorkYtdEmpl(list))
            return false;
    } else {
        selection.hideWageClause = shell::HideWageClause(context_.HideWageRight, context_);
    }

    CpfRateTables rates;
    std::vector<CpfEmployeeYear> employees;
    ShowProgress(5, QStringLiteral("Opening file wwQueryYTDEMPL in progress,please wait !"));
    const bool ratesLoaded = LoadCpfRateTables(conn_, rates, &error_);
    ShowProgress(5, QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    if (!ratesLoaded || !LoadSelectedCpfEmployees(conn_, selection, mergeMode_, employees, &error_)) {
        CloseProgress();
        return false;
    }

    CpfYearInput input;
    input.incomeYear = selection.incomeYear;
    input.rates = &rates;
    input.kind = CpfModuleKind::Current;
    rows_.reserve(employees.size());
    for (CpfEmployeeYear& e : employees) {
        CpfYearResult result = ComputeEmployeeCpfYear(e.employee, e.months, input);
        for (const EngineIssue& issue : result.issues)
            messages_ << issue.messageLine();
        rows_.push_back({std::move(e.employee), std::move(e.months), result.figures});
    }
    CloseProgress();

    if (!messages_.isEmpty()) {
        TFormInit* list = EnsureFormInit();
        for (const QString& line : messages_)
            list->AddLine(line);
    }
    return true;
}

bool TDataModuleCPFMAX::FillWorkYtdEmpl(const QStringList& mergeList)
{
    std::vector<CpfAccountRecord> company;
    if (!LoadCompanyAccountRecords(conn_, context_.IncomeYear.toInt(), company, &error_))
        return false;

    db::Transaction tx(conn_);
    if (!tx.isOpen()) {
        error_ = conn_.lastError();
        return false;
    }
    db::Query clear(conn_);
    clear.setSql(QStringLiteral("DELETE FROM WK_YTDEMPL WHERE USERID = :USERID"));
    clear.bind(QStringLiteral("USERID"), context_.UserId);
    if (!clear.exec()) {
        error_ = clear.lastError();
        return false;
    }

    db::Query insert(conn_);
    insert.setSql(QStringLiteral("INSERT INTO WK_YTDEMPL (USERID, EMPCODE, PERIOD, CPFOWWAGE, CPFAWWAGE, EMPLOYEECPF, "
                                 "EMPLOYERCPF, ACTUAL_AW_PAID) VALUES (:USERID, :EMPCODE, :PERIOD, :CPFOWWAGE, "
                                 ":CPFAWWAGE, :EMPLOYEECPF, :EMPLOYERCPF, :ACTUAL_AW_PAID)"));
    const int year = context_.IncomeYear.toInt();
    ShowProgress(static_cast<int>(mergeList.size()), QStringLiteral("Prepare data in progress!"));
    const QSet<QString> listed(mergeList.begin(), mergeList.end());
    for (const CpfAccountRecord& record : company) {
        if (!listed.contains(record.EMP_NO))
            continue;
        if (!StepProgress())
            break;
        for (const CpfMonth& m : BuildMergedMonths(record, company, year)) {
            insert.bind(QStringLiteral("USERID"), context_.UserId);
            insert.bind(QStringLiteral("EMPCODE"), record.EMP_NO);
            insert.bind(QStringLiteral("PERIOD"), m.PERIOD);
            insert.bind(QStringLiteral("CPFOWWAGE"), amountValue(m.CPFOWWAGE));
            insert.bind(QStringLiteral("CPFAWWAGE"), amountValue(m.CPFAWWAGE));
            insert.bind(QStringLiteral("EMPLOYEECPF"), amountValue(m.EMPLOYEECPF));
            insert.bind(QStringLiteral("EMPLOYERCPF"), amountValue(m.EMPLOYERCPF));
            insert.bind(QStringLiteral("ACTUAL_AW_PAID"), amountValue(m.PAID));
            if (!insert.exec()) {
                CloseProgress();
                error_ = insert.lastError();
                return false;
            }
        }
    }
    CloseProgress();
    if (!tx.commit()) {
        error_ = conn_.lastError();
        return false;
    }
    return true;
}
