#include "shell/WorkingContext.h"

namespace shell {

namespace {
WorkingContext* currentContext = nullptr;
}

WorkingContext::WorkingContext()
    : IncomeYear(QStringLiteral("2022")),
      IncomeYearNo(2022),
      AssessmentYear(QStringLiteral("2023")),
      YearStart(2022, 1, 1),
      YearEnd(2022, 12, 31),
      EditPeriod(QStringLiteral("202212")),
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
