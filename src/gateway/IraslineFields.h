#pragma once
// The field encoders of the IRASLINE gateway files: fixed-width fields cut to their first
// characters and never trimmed, amounts in dollars and cents with the batch's sign rule, the payee
// and passport checks and the bank character. What the income-tax format already computes (whole
// dollars, truncation, the registration number's compaction, the bank code, dates, the address
// wrap) is used from there.
#include "common/Currency.h"

#include <QString>

class IncomeTaxErrorLog;

namespace gateway {

// Fill characters appended (Left) or put in front (Right) up to width; a longer text keeps its first
// width characters in both. Blanks of the value count toward the width.
QString FixWidthLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString FixWidthRight(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString StripCommas(const QString& text);

// The amount at the mask's decimals ("0.00", "0"), rounded half away from zero, no separators; an
// Original batch ("O") writes the absolute value, any other batch keeps the sign.
QString FormatSubmissionAmount(const QString& mask, Currency amount, const QString& batch);
// Whole dollars of a decimal text ("1234.99" -> "1234"); empty for an empty text; false for a text
// that is no number.
bool WholeDollarsFromText(const QString& text, QString& dollars);
inline Currency AmountAsIs(int /*decimals*/, Currency amount) { return amount; }

// "8/0..." unchanged; otherwise the first ten characters without "." and "/". A result that is not
// nine characters long is logged for the employee and still returned.
QString NormalisePayeeId(const QString& id, const QString& empNo, IncomeTaxErrorLog& log);
// The passport unchanged; an empty one is logged for the employee.
QString CheckPassportNo(const QString& passport, const QString& empNo, IncomeTaxErrorLog& log);
// "AWE", the bank's character and two blanks.
QString BankCodeToIrasChar(const QString& bankId);

// A count or amount left in width: cut to its first characters when longer, and logged when its
// integer digits and sign alone do not fit ("Employee E001 MOA 128 : 123... exceeds 13 characters!").
QString NumberFieldLeft(const QString& value, int width, const QString& where, IncomeTaxErrorLog& log);

} // namespace gateway
