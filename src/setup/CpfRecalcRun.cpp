/*
 * Recalculates CPF for a list of employees over a list of payroll steps and writes back what
 * changed, all in one transaction. RecalculateCpf works out the span of periods to load, reads
 * parameters and staff, then hands one engine to runEmployees, which loads rows a range at a time
 * and runs the steps over them. Messages are gathered per step in StepTold and reach the result
 * and the feedback only after the commit, so a failed or stopped run returns none of them.
 */
#include "CpfRecalcRun.h"

#include "common/BoundedRunFeedback.h"
#include "common/FeedbackPace.h"
#include "platform/db/Transaction.h"

#include <limits>
#include <optional>

namespace setup {

namespace {

CpfRecalcResult failed(const QString& message)
{
    CpfRecalcResult result;
    result.Status = RunStatus::Error;
    result.Message = message;
    return result;
}

// What each step told, in employee order.
struct StepTold {
    std::vector<QStringList> lines;
    std::vector<QStringList> notices;
};

// Each employee goes through every step before the next one is read, so that only a range of
// employees' rows is held at a time; what the steps tell is gathered by step, so that it comes out
// as if each step had run over all employees before the next.
CpfRecalcResult runEmployees(db::Connection& conn, TCountPayTrxObject& engine, std::size_t perRead,
                             const std::vector<CpfRecalcEmployee>& staff, const std::vector<CpfRecalcStep>& steps,
                             const QString& first, const QString& last, RunFeedback* feedback, StepTold& told)
{
    // One slot per step, so told.lines[s] and told.notices[s] stay valid indexes even for a step
    // that tells nothing.
    told.lines.assign(steps.size(), {});
    told.notices.assign(steps.size(), {});
    QString error;
    // A range size of 0 would keep start from advancing and the loop would not end.
    perRead = std::max<std::size_t>(perRead, 1);
    for (std::size_t start = 0; start < staff.size(); start += perRead) {
        const std::size_t end = std::min(staff.size(), start + perRead);
        std::vector<CpfRecalcRows> rows(end - start);
        for (std::size_t i = start; i < end; ++i)
            rows[i - start].employee = staff[i];
        // The upper bound is the first employee of the next range. With 5 employees and perRead 2
        // the bounds are (empty, staff[2]), (staff[2], staff[4]) and (staff[4], empty). This
        // relies on staff being in EMP_NO order.
        const QString from = start == 0 ? QString() : staff[start].EMP_NO;
        const QString before = end == staff.size() ? QString() : staff[end].EMP_NO;
        if (!LoadCpfRecalcRows(conn, first, last, from, before, rows, &error))
            return failed(error);
        for (CpfRecalcRows& employee : rows) {
            // Taken before the first step, since WriteCpfRecalcChanges needs the state as loaded
            // to tell what the steps changed.
            const CpfRecalcChangeable unchanged = CpfRecalcChangeable::Of(employee);
            for (std::size_t s = 0; s < steps.size(); ++s) {
                if (feedback && !feedback->StepProgress()) {
                    CpfRecalcResult stopped;
                    stopped.Status = RunStatus::Cancelled;
                    return stopped;
                }
                // The engine's lists keep growing over the whole run, so their sizes beforehand
                // mark where this step's own messages begin.
                const qsizetype lines = engine.Lines().size();
                const qsizetype notices = engine.Notices().size();
                engine.SetRunYear(steps[s].runYear);
                engine.LoadLevyParameters(employee, steps[s].period, steps[s].cycle);
                if (!engine.ProcessEmployee())
                    return failed(engine.Error());
                if (engine.Lines().size() > lines)
                    told.lines[s] << engine.Lines().mid(lines);
                if (engine.Notices().size() > notices)
                    told.notices[s] << engine.Notices().mid(notices);
            }
            // Written once, after the last step: the steps work one after another on the same rows
            // in memory.
            if (!WriteCpfRecalcChanges(conn, unchanged, employee, &error))
                return failed(error);
        }
    }
    return {};
}

} // namespace

QString PeriodCycleCaption(const QString& period, const QString& cycle)
{
    QString caption;
    if (cycle == QLatin1String("M"))
        caption = QStringLiteral("Process Mid Month Payroll");
    else if (cycle == QLatin1String("E"))
        caption = QStringLiteral("Process End Month Payroll");
    else if (cycle == QLatin1String("S"))
        caption = QStringLiteral("Process Special Run Payroll");
    else if (cycle == QLatin1String("B"))
        caption = QStringLiteral("Process Bonus Run Payroll");
    else
        caption = QStringLiteral("Process payroll cycle :") + cycle;
    return caption + QStringLiteral(" Period : ") + period;
}

CpfRecalcResult RecalculateCpf(db::Connection& conn, const CpfRecalcOptions& options, const QStringList& employees,
                               const std::vector<CpfRecalcStep>& steps, RunFeedback* feedback)
{
    // Periods are compared as text, which works because they are year and month with fixed digits.
    // Income year 2022 with one step of run year 2021 and period 202203 gives first 202101 and
    // last 202203.
    QString first = QString::number(options.incomeYear) + QStringLiteral("01");
    QString last = first;
    for (const CpfRecalcStep& step : steps) {
        first = std::min(first, QString::number(step.runYear) + QStringLiteral("01"));
        last = std::max(last, step.period);
    }
    CpfRecalcParameters parameters;
    std::vector<CpfRecalcEmployee> staff;
    QString error;
    if (!LoadCpfRecalcParameters(conn, first, last, parameters, &error) || !LoadCpfRecalcEmployees(conn, employees, staff, &error))
        return failed(error);
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return failed(conn.lastError());

    // A step takes microseconds: the window hears of them a few times a second, in batches, at the
    // windows' own pace.
    std::optional<BoundedRunFeedback> bounded;
    // From here feedback points into bounded, which is declared outside this block so that it
    // lives until the last message is shown.
    if (feedback) {
        feedback = &bounded.emplace(*feedback, CpfRecalcStepsPerFeedback);
        // Multiplied in 64 bits and then capped, as 3,000,000 employees times 1,000 steps would
        // not fit an int.
        const qint64 employeeSteps = static_cast<qint64>(staff.size()) * static_cast<qint64>(steps.size());
        feedback->BeginProgress(static_cast<int>(std::min<qint64>(employeeSteps, std::numeric_limits<int>::max())),
                                QStringLiteral("Process Pay Transaction"));
    }
    TCountPayTrxObject engine(parameters, options);
    StepTold told;
    CpfRecalcResult result = runEmployees(conn, engine, options.employeesPerRead, staff, steps, first, last, feedback, told);
    // Comes before the result is checked, so that the progress also ends after an error or a stop.
    if (feedback)
        feedback->EndProgress();
    if (!result.IsOk())
        return result;
    if (!tx.commit())
        return failed(conn.lastError());
    for (std::size_t s = 0; s < steps.size(); ++s) {
        result.Lines << told.lines[s];
        result.Notices << told.notices[s];
        if (feedback) {
            feedback->ClearMessages();
            feedback->AddMessages(told.lines[s]);
            feedback->AddMessage(QStringLiteral(" - END OF PROCESS - "));
            feedback->ShowMessages(PeriodCycleCaption(steps[s].period, steps[s].cycle));
        }
    }
    return result;
}

} // namespace setup
