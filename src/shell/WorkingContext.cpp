#include "shell/WorkingContext.h"

namespace shell {

namespace {
WorkingContext* currentContext = nullptr;
}

WorkingContext::WorkingContext()
    : IncomeYear(QStringLiteral("2022")),
      AssessmentYear(QStringLiteral("2023")),
      QueryName(QStringLiteral("ALL"))
{
}

WorkingContext::~WorkingContext()
{
    if (currentContext == this)
        currentContext = nullptr;
}

WorkingContext* WorkingContext::current() { return currentContext; }

void WorkingContext::makeCurrent(WorkingContext* context) { currentContext = context; }

} // namespace shell
