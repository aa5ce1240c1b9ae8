#pragma once
// A problem in one employee's data that the engine could not compute around. The engine never turns
// missing data into a zero on its own: it hands back one of these, and the caller adds its message
// line to the run's message list and goes on with the next employee.
#include <QString>

enum class EngineIssueKind {
    MissingDateOfBirth,
    MissingCpfClass,
    NullAmount,           // detail: the column that was empty
    MissingRateRow,       // detail: table, rate year, category and age looked for
    MalformedPeriod,
    MosqDeductionBelowPart,  // not an error: the split was adjusted and the user is told
};

struct EngineIssue {
    EngineIssueKind kind = EngineIssueKind::NullAmount;
    QString empNo;
    QString period;  // empty when the issue is not tied to one month
    QString detail;

    // The line for the message list, naming the employee and what is missing.
    QString messageLine() const;
};
