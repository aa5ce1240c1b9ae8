#include "maintenance/ImportAmounts.h"

namespace maintenance {

QString AmountOutOfBound(Currency amount, const AmountBound& bound)
{
    if (!bound.allowNegative && amount.sign() < 0)
        return QStringLiteral("cannot be negative");
    std::int64_t limit = Currency::Scale;  // 10^digitsBefore in ten-thousandths, capped at the type's range
    for (int i = 0; i < bound.digitsBefore && limit <= Currency::MaxRaw / 10; ++i)
        limit *= 10;
    if (amount.abs().raw() >= limit)
        return QStringLiteral("has more than %1 digits before the decimal point").arg(bound.digitsBefore);
    std::int64_t unit = 1;
    for (int i = bound.digitsAfter; i < 4; ++i)
        unit *= 10;
    if (amount.raw() % unit != 0)
        return QStringLiteral("has more than %1 decimals").arg(bound.digitsAfter);
    return {};
}

} // namespace maintenance
