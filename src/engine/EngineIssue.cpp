/*
 * Builds the message line for a data problem: the employee, the period if there is one, then a
 * text chosen by the kind.
 */
#include "EngineIssue.h"

QString EngineIssue::messageLine() const
{
    QString line = QStringLiteral("Employee# %1").arg(empNo);
    if (!period.isEmpty())
        line += QStringLiteral(" period %1").arg(period);
    line += QStringLiteral(" : ");
    // There is no default label, so compilers can warn about a new kind that has no text here; the
    // return after the switch still covers it.
    switch (kind) {
    case EngineIssueKind::MissingDateOfBirth:
        return line + QStringLiteral("no date of birth, CPF not recomputed");
    case EngineIssueKind::MissingCpfClass:
        return line + QStringLiteral("no CPF class (FUND_LEVY), CPF not recomputed");
    case EngineIssueKind::NullAmount:
        return line + QStringLiteral("empty amount in %1").arg(detail);
    case EngineIssueKind::MissingRateRow:
        return line + QStringLiteral("no CPF rate row for %1").arg(detail);
    case EngineIssueKind::MalformedPeriod:
        return line + QStringLiteral("invalid period \"%1\"").arg(detail);
    case EngineIssueKind::MosqDeductionBelowPart:
        return line + detail;
    }
    return line + detail;
}
