/*
 * Gives a new context its starting income year and query name.
 */
#include "shell/WorkingContext.h"

namespace shell {

WorkingContext::WorkingContext()
    : IncomeYear(QStringLiteral("2022")),
      QueryName(QStringLiteral("ALL"))
{
}

} // namespace shell
