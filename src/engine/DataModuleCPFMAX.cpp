/*
 * Holds the recomputed CPF rows of the selected employees and answers lookups by employee code.
 * DataModule2Create takes over the older module's list and hands on to OpenCpfQueries, which reads
 * the switch, has FillWorkYtdEmpl write the user's work rows when accounts are merged, then
 * computes each employee while the months are being read. Locate and FindAwPeriod read the rows
 * left by the last opening, so they find nothing before it. The work rows live in the database
 * under the user's id, and the destructor removes them.
 */
#include "DataModuleCPFMAX.h"

#include "CpfInputs.h"
#include "CpfMerge.h"
#include "CpfPeriod.h"
#include "DataModule2.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/WorkingContext.h"

#include <QSet>
#include <algorithm>


namespace {

// An empty amount becomes a null column rather than zero, so the difference survives the trip
// through WK_YTDEMPL.
QVariant amountValue(CpfAmount value)
{
    return value ? (*value).toVariant() : QVariant();
}

} // namespace

TDataModuleCPFMAX::TDataModuleCPFMAX(db::Connection& connection, const shell::WorkingContext& context)
    : conn_(connection), context_(context)
{
}

TDataModuleCPFMAX::~TDataModuleCPFMAX()
{
    DataModuleDestroy();
}

CpfMaxResult TDataModuleCPFMAX::DataModule2Create(RunFeedback& feedback, const CpfMergeListResult* older)
{
    // Without an older result mergeList_ is left as it is, and OpenCpfQueries builds the list if
    // merging turns out to be on.
    if (older) {
        if (!older->IsOk()) {
            CpfMaxResult failed;
            failed.Status = older->Status;
            failed.Message = older->Message;
            failed.Lines = older->Lines;
            return failed;
        }
        mergeList_ = older->MergeEmployeeList;
    }
    return OpenCpfQueries(feedback, QString());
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
    // The binary search needs rows_ in ascending EMP_NO order by QString comparison; nothing here
    // sorts them, so the order comes from the reading. It stops at the first code not below the
    // key, hence the equality test: with E1 and E3 held, E2 lands on E3 and gives null. The
    // pointer is valid only until the next opening, which clears the rows.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), empNo,
                                     [](const CpfMaxRow& r, const QString& key) { return r.employee.EMP_NO < key; });
    return it != rows_.end() && it->employee.EMP_NO == empNo ? &*it : nullptr;
}

QString TDataModuleCPFMAX::FindAwPeriod(const QString& empNo) const
{
    const CpfMaxRow* row = Locate(empNo);
    return row ? row->awPeriod : QString();
}

CpfMaxResult TDataModuleCPFMAX::OpenCpfQueries(RunFeedback& feedback, const QString& employee)
{
    CpfMaxResult result;
    // Clears the rows as well, so employees read before a failure are not taken for a complete
    // set.
    auto fail = [&](const QString& error) {
        rows_.clear();
        result.Status = RunStatus::Error;
        result.Message = error;
        return result;
    };
    rows_.clear();
    // Read again at each opening, so the mode follows the switch as it stands now.
    mergeMode_ = ReadCpfMergeSwitch(conn_);

    CpfSelection selection;
    selection.context = context_;
    selection.incomeYear = context_.IncomeYearNo();
    selection.empNo = employee;

    if (mergeMode_) {
        // The list is built at most once for this object; a later opening, such as one for a
        // single employee, reuses it without running the older check again.
        if (!mergeList_) {
            CpfMergeListResult older = BuildMergeEmployeeList(conn_, context_, feedback);
            result.Lines << older.Lines;
            if (!older.IsOk()) {
                result.Status = older.Status;
                result.Message = older.Message;
                return result;
            }
            mergeList_ = older.MergeEmployeeList;
        }
        // Rewrites the work rows of the whole list even when one employee was asked for. On false,
        // result already holds the status and message, and rows_ is still empty from the clearing
        // above.
        if (!FillWorkYtdEmpl(*mergeList_, feedback, result))
            return result;
    } else {
        selection.hideWage = true;
    }

    CpfRateTables rates;
    QString error;
    feedback.BeginProgress(5, QStringLiteral("Opening file wwQueryYTDEMPL in progress,please wait !"));
    const bool ratesLoaded = LoadCpfRateTables(conn_, rates, &error);
    feedback.BeginProgress(5, QStringLiteral("Opening file wwQuery1 in progress,please wait !"));
    CpfYearInput input;
    input.incomeYear = selection.incomeYear;
    input.rates = &rates;
    input.kind = CpfModuleKind::Current;
    // Each employee is computed as the months are read, so the months of all are never held at once.
    const auto compute = [&](CpfMaxRow& row, std::span<const CpfMonth> months) {
        CpfYearResult computed = ComputeEmployeeCpfYear(row.employee, months, input);
        row.figures = computed.figures;
        row.issues = std::move(computed.issues);
        // The leading :: is needed: the member of the same name hides the free function that takes
        // months.
        row.awPeriod = ::FindAwPeriod(months);
    };
    if (!ratesLoaded || !ReadCpfEmployeeMonths<CpfMaxRow>(conn_, selection, mergeMode_, rows_, compute, &error)) {
        feedback.EndProgress();
        return fail(error);
    }
    for (const CpfMaxRow& row : rows_) {
        for (const EngineIssue& issue : row.issues) {
            result.Lines << issue.messageLine();
            feedback.AddMessage(result.Lines.back());
        }
        // With three rows held and one lacking figures, Employees is 3 and Computed is 2.
        result.Computed += row.figures ? 1 : 0;
    }
    feedback.EndProgress();
    result.Employees = static_cast<int>(rows_.size());
    return result;
}

bool TDataModuleCPFMAX::FillWorkYtdEmpl(const QStringList& mergeList, RunFeedback& feedback, CpfMaxResult& result)
{
    auto fail = [&](const QString& error) {
        result.Status = RunStatus::Error;
        result.Message = error;
        return false;
    };
    std::vector<CpfAccountRecord> company;
    QString error;
    // Loaded before the transaction begins, so a failed load leaves the work rows untouched.
    if (!LoadCompanyAccountRecords(conn_, context_.IncomeYear.toInt(), company, &error))
        return fail(error);

    db::Transaction tx(conn_);
    if (!tx.isOpen())
        return fail(conn_.lastError());
    // Deleting in the same transaction as the inserts keeps old rows from mixing with new ones,
    // and a failure further down brings the old ones back.
    db::Query clear(conn_);
    clear.setSql(QStringLiteral("DELETE FROM WK_YTDEMPL WHERE USERID = :USERID"));
    clear.bind(QStringLiteral("USERID"), context_.UserId);
    if (!clear.exec())
        return fail(clear.lastError());

    db::Query insert(conn_);
    insert.setSql(QStringLiteral("INSERT INTO WK_YTDEMPL (USERID, EMPCODE, PERIOD, CPFOWWAGE, CPFAWWAGE, EMPLOYEECPF, "
                                 "EMPLOYERCPF, ACTUAL_AW_PAID) VALUES (:USERID, :EMPCODE, :PERIOD, :CPFOWWAGE, "
                                 ":CPFAWWAGE, :EMPLOYEECPF, :EMPLOYERCPF, :ACTUAL_AW_PAID)"));
    const int year = context_.IncomeYear.toInt();
    feedback.BeginProgress(static_cast<int>(mergeList.size()), QStringLiteral("Prepare data in progress!"));
    // A set makes the test for each company record quick. Rows are written in the order of the
    // company's records, not of the list.
    const QSet<QString> listed(mergeList.begin(), mergeList.end());
    for (const CpfAccountRecord& record : company) {
        if (!listed.contains(record.EMP_NO))
            continue;
        if (!feedback.StepProgress()) {
            // Nothing half-written stays: the work rows are rolled back with the transaction.
            feedback.EndProgress();
            result.Status = RunStatus::Cancelled;
            return false;
        }
        // The whole company is passed, not just the listed employees, because a record sharing the
        // account may belong to someone who is not on the list.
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
                feedback.EndProgress();
                return fail(insert.lastError());
            }
        }
    }
    feedback.EndProgress();
    if (!tx.commit())
        return fail(conn_.lastError());
    return true;
}
