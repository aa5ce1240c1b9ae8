#pragma once
// The field encodings shared by the income-tax format files: text and number padding, amounts
// without a decimal point with the sign overpunched on the last digit, whole-dollar truncation,
// dates, the bank code and the address lines. Pure functions; the ones that report a problem take
// the run's error log.
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

class IncomeTaxErrorLog;

// Blanks removed at both ends, then fill characters appended up to width, or the first width
// characters. A width of 0 or less gives an empty text.
QString PadTextField(const QString& text, int width, QChar fill = QLatin1Char(' '));
// Not trimmed: fill characters put in front up to width, or the first width characters (the rightmost
// are lost).
QString PadNumberField(const QString& text, int width, QChar fill = QLatin1Char('0'));

// The absolute value rounded half away from zero to the mask's decimals ("0", "0.00", "0.00000"),
// written without a point; a value below zero has its last digit overpunched. The caller pads it.
QString FormatIncomeTaxAmount(const QString& mask, Currency value);
// Float columns (NUM_SHARE_ACQ) are taken at their shortest decimal form. NaN and infinities give 0.
QString FormatIncomeTaxAmount(const QString& mask, double value);
QString FormatIncomeTaxAmount(const QString& mask, qint64 wholeUnits);

// "0" -> "}", "1".."9" -> "J".."R"; anything else gives an empty text.
QString OverpunchDigit(const QString& digit);
QString RemoveDecimalPoint(const QString& text);
// 12.99 -> 12, -12.99 -> -12.
qint64 TruncCurrencyToDollars(Currency amount);
// Cut toward zero to a multiple of 1/scale (a scale of 0 or less leaves the value unchanged).
double TruncToScale(int scale, double value);
Currency TruncToScale(int scale, Currency value);

// The part before the first "." followed by the one character after it ("1234.AB" -> "1234A");
// without a point the id unchanged.
QString CompactRegistrationNo(const QString& id);
// CompactRegistrationNo; a result above 12 characters is logged and still returned whole.
QString NormalisePayerId(const QString& id, IncomeTaxErrorLog& log);

// The bank code of an employee's BANK_ID; "4" for any bank not in the authority's table.
QString BankIdToCode(const QString& bankId);

// A null date, or the payroll's zero date 30 December 1899, is an empty date.
bool IsEmptyDate(const QDate& date);
// "YYYYMMDD", or 8 blanks for an empty date.
QString DateField(const QDate& date);

// Word wrap as the address lines need it: a line breaks at the last blank that keeps it within
// lineWidth characters, the blank at the break is dropped, a longer word is cut after lineWidth.
QStringList WrapAddressLines(const QString& text, int lineWidth = 29);
// The three address fields: the first three wrapped lines, each trimmed and blank-filled to 30.
QStringList AddressFields(const QString& text);

// The value without the characters that have no Latin-1 byte and with a blank for each control
// character (IsControlCharacter), so that words stay apart; when there were any, the special-
// character row for the field and the current employee is logged. Every free-text field of the
// files passes through it, so a record never holds a character the file cannot take.
QString Latin1Text(const QString& value, const QString& fieldName, IncomeTaxErrorLog& log);
// The same without the log row, for a field whose special characters were logged already.
QString Latin1Only(const QString& text);
// The special-character row of a field (empty when the value has none), naming the log's current
// file when there is one; a control character of the value shows as its code ("<0A>").
QString SpecialCharacterRow(const IncomeTaxErrorLog& log, const QString& employee, const QString& fieldName,
                            const QString& value);

// Where a numeric field sits, for the row that reports a value too long for it: "Employee E001 IR8A"
// in a detail record, "IR8A trailer" or "IR8A header" elsewhere.
QString DetailPlace(const QString& empNo, const QString& file);
QString TrailerPlace(const QString& file);
QString HeaderPlace(const QString& file);
// PadNumberField(digits, width, "0"); digits longer than the field keep its bytes and log
// place + " position " + position + " : amount " + digits + " exceeds " + width + " digits!".
QString NumberField(const QString& digits, int width, const QString& place, int position, IncomeTaxErrorLog& log);
// Amount styles: whole dollars (truncated, mask "0") and cents (mask "0.00"), zero-filled to width.
QString WholeDollarField(Currency amount, int width, const QString& place, int position, IncomeTaxErrorLog& log);
QString CentsField(Currency amount, int width, const QString& place, int position, IncomeTaxErrorLog& log);
