#pragma once
// What the mapping of pay items to tax lines tells the user, word for word.
#include <QString>

namespace TaxLineMessages {

// An overtime type without a PPARA_OT row of the year.
QString OvertimeTypeUndefined(const QString& otType);
// An overtime type whose PPARA_OT row has no tax line (the empty code is part of the text).
QString OvertimeTaxLineEmpty(const QString& taxCode, const QString& otType);
QString ShiftStatusUndefined(const QString& shiftStatus);
QString RestDayTypeUndefined(const QString& restDayType);
QString AllowanceTaxLineUndefined(const QString& payCode);
QString MosqFundMissing(const QString& empNo);
QString InvalidTaxLine8(const QString& empNo);
QString NegativeGratuity(const QString& empNo, const QString& payCode);
QString BenefitCodeUndefined(const QString& payCode);
// The overtime or shift pay of the months before the payroll's conversion goes under the year's
// first setup row; without any setup row of the year it cannot be mapped, so the amount is left out
// and this says whose, how much and which setup to add.
QString ConvertedOvertimeWithoutSetup(const QString& empNo, const QString& amount, const QString& year);
QString ConvertedShiftWithoutSetup(const QString& empNo, const QString& amount, const QString& year);

}  // namespace TaxLineMessages
