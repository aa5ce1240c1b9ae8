#pragma once
// The outcome of a long run. Callers must read it: a run that failed or was cancelled says so here,
// never only through a window. A run with counters of its own derives from it.
#include <QString>
#include <QStringList>

enum class RunStatus { Ok, Cancelled, Error };

struct [[nodiscard]] RunResult {
    RunStatus Status = RunStatus::Ok;
    QString Message;     // the error's text, for the caller to show
    QStringList Lines;   // the run's message-list lines

    bool IsOk() const { return Status == RunStatus::Ok; }
    bool IsCancelled() const { return Status == RunStatus::Cancelled; }
    bool IsError() const { return Status == RunStatus::Error; }

    static RunResult Success() { return {}; }
    static RunResult Cancel() { return {RunStatus::Cancelled, {}, {}}; }
    static RunResult Failure(const QString& message) { return {RunStatus::Error, message, {}}; }
};
