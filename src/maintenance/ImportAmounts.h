#pragma once
// The bounds of an imported amount: what the editor's mask of the field admits and the tax formats
// can carry, and whether the amount may be negative (a residence value, an annual value, share
// prices and counts may not).
#include "common/Currency.h"

#include <QString>

namespace maintenance {

struct AmountBound {
    int digitsBefore = 12;
    int digitsAfter = 2;
    bool allowNegative = true;
};

// The editors' amount mask.
inline constexpr AmountBound kAmountBound{};

// Empty when the amount lies within the bound, else why not ("has more than 12 digits before the
// decimal point", "has more than 2 decimals", "cannot be negative").
QString AmountOutOfBound(Currency amount, const AmountBound& bound);

} // namespace maintenance
