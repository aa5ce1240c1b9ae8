#include "CpfRecalcRun.h"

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

CpfRecalcResult RecalculateCpf(db::Connection& conn, const CpfRecalcOptions& options, const QStringList& employees,
                               const std::vector<CpfRecalcStep>& steps)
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
    const std::vector<CpfRecalcRows> before = rows;

    TCountPayTrxObject engine(parameters, options);
    for (const CpfRecalcStep& step : steps) {
        engine.SetRunYear(step.runYear);
        for (CpfRecalcRows& employee : rows) {
            engine.LoadLevyParameters(employee, step.period, step.cycle);
            if (!engine.ProcessEmployee())
                return failed(engine.Error());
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
