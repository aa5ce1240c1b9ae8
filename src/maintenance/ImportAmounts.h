#pragma once
// The bounds of an imported value: what the editor of the same field admits and the income-tax files
// can carry, and whether the amount may be negative (a residence value, an annual value, share
// prices and counts may not); the text rule of the fields that reach a file.
#include "common/Currency.h"

#include <QString>
#include <QStringList>

namespace maintenance {

struct AmountBound {
    int digitsBefore = 12;
    int digitsAfter = 2;
    bool allowNegative = true;
};

// The editors' amount mask.
inline constexpr AmountBound kAmountBound{};
// The sharers of a quarter and the days of occupation, as the benefits editor takes them (the days
// also within the year's, CheckDayCount).
inline constexpr AmountBound kSharerBound{3, 0, false};
inline constexpr AmountBound kDayBound{3, 0, false};

// Empty when the amount lies within the bound, else why not ("has more than 12 digits before the
// decimal point", "has more than 2 decimals", "cannot be negative").
QString AmountOutOfBound(Currency amount, const AmountBound& bound);
// The same for a cell's text and its amount: a text with more decimals than the bound takes is
// refused even where the amount, kept at four decimals, would hide them; nothing is rounded silently.
QString CellOutOfBound(const QString& text, Currency amount, const AmountBound& bound);

// An Appendix 8A amount (IRDX8A column): the editor's mask, narrowed to the field it fills in the
// Appendix 8A file (cents in 9 places: 7 digits before the point) or the IR8A file (cents in 11
// places: 9 digits).
AmountBound BenefitAmountBound(const QString& column);
// An IR8A adjustment's amount: its field in the IR8A file (9 digits before the point; the CPF 7;
// the donations, the mosque fund and the insurance 5).
AmountBound AdjustmentAmountBound(const QString& column);

// The remarks of the benefits (IRDX8A) and share (APPD8B) records that no tax file carries: the
// printed forms and the editors show them, and they keep their line breaks.
const QStringList& RemarksReachingNoFile();
// Empty for text that a tax file carries as it stands; else "holds characters outside Latin-1" or
// "holds a control character" (a line break, a tab; allowed in the remarks that reach no file).
QString FileTextProblem(const QString& text, const QString& column);

} // namespace maintenance
