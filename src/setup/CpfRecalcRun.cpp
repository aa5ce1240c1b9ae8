#include "CpfRecalcRun.h"

#include "common/BoundedRunFeedback.h"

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
    QString first = QString::number(options.incomeYear) + QStringLiteral("01");
    QString last = first;
    for (const CpfRecalcStep& step : steps) {
        first = std::min(first, QString::number(step.runYear) + QStringLiteral("01"));
        last = std::max(last, step.period);
    }
    CpfRecalcParameters parameters;
    std::vector<CpfRecalcRows> rows;
    QString error;
    if (!LoadCpfRecalcData(conn, employees, first, last, parameters, rows, &error))
        return failed(error);
    std::vector<CpfRecalcChangeable> before;
    before.reserve(rows.size());
    for (const CpfRecalcRows& employee : rows)
        before.push_back(CpfRecalcChangeable::Of(employee));

    // A step takes microseconds: the window hears of them a few times a second, in batches.
    std::optional<BoundedRunFeedback> bounded;
    if (feedback)
        feedback = &bounded.emplace(*feedback, CpfRecalcStepsPerFeedback);
    TCountPayTrxObject engine(parameters, options);
    for (const CpfRecalcStep& step : steps) {
        engine.SetRunYear(step.runYear);
        if (feedback)
            feedback->ClearMessages();
        for (CpfRecalcRows& employee : rows) {
            const qsizetype shown = engine.Lines().size();
            if (feedback)
                (void)feedback->StepProgress();
            engine.LoadLevyParameters(employee, step.period, step.cycle);
            if (!engine.ProcessEmployee())
                return failed(engine.Error());
            if (feedback && engine.Lines().size() > shown)
                feedback->AddMessages(engine.Lines().mid(shown));
        }
        if (feedback) {
            feedback->AddMessage(QStringLiteral(" - END OF PROCESS - "));
            feedback->ShowMessages(PeriodCycleCaption(step.period, step.cycle));
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!WriteCpfRecalcChanges(conn, before[i], rows[i], &error))
            return failed(error);
    }
    CpfRecalcResult result;
    result.Lines = engine.Lines();
    result.Notices = engine.Notices();
    return result;
}

} // namespace setup
