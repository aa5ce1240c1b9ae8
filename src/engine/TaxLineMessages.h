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
// The months before the payroll's conversion cannot be mapped when the year has no overtime or
// shift setup at all; their amount is left out and this says so.
QString ConvertedOvertimeWithoutSetup(const QString& year);
QString ConvertedShiftWithoutSetup(const QString& year);

}  // namespace TaxLineMessages
