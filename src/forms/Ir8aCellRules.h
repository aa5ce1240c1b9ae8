#pragma once
// The cell rules of Form IR8A as plain functions: no widgets, no SQL. The IR8A layout, the checking
// report, the customised layout and the stationery and text prints share them.
#include "common/Currency.h"

#include <QDate>
#include <QString>

namespace ir8a {

// An identity number that is an NRIC: its first character (blanks trimmed, either case) is S or T.
bool IsNricNumber(const QString& newIc);
// The employee's tax reference: the NRIC, else the income tax number, else the employment pass
// number, else the passport number (each when not blank).
QString EmployeeTaxReference(const QString& newIc, const QString& incomeTaxAcNo, const QString& empPassAcNo,
                             const QString& passportNo);

// The amount as printed: cut toward zero to whole dollars unless `noRounding` (the dialog's chkRound).
Currency GetValue(Currency amount, bool noRounding);
// "NA" for 0, else the amount in the display format.
QString NaRule(Currency amount, const QString& format);

// Length of service in years, "3", "3.5", "0" (from ORIGINAL_HIRED_DATE to the cessation, or to the
// end of the income year).
QString ServiceYearsText(const QDate& originalHired, const QDate& termination, int incomeYear);

// Date of commencement "dd/mm/yyyy": empty when unset, or when its year is 1969 or later and is not
// the income year (an earlier start prints nothing; a date before 1969 prints as stored).
QString CommencementText(const QDate& hired, int incomeYear);
// Date of cessation "dd/mm/yyyy": shown when the year of the last payment or of the termination is the
// income year; empty otherwise and when unset.
QString CessationText(const QDate& termination, const QDate& lastPayment, int incomeYear);

// The third address line with the postal code: "ADDR3  Postal Code (code)" with the caption, else
// "ADDR3  (code)"; without ADDR3 the code part alone; without a code ADDR3 alone.
QString AddressLineWithPostal(const QString& addr3, const QString& postalCode, bool postalCaption);
// What follows the employer's address: "POSTAL CODE (code)" or " (code)"; nothing without a code.
QString EmployerPostalSuffix(const QString& postalCode, bool postalCaption);
// The employer's address line: "A1 A2 A3" followed by the postal suffix.
QString EmployerAddress(const QString& addr1, const QString& addr2, const QString& addr3,
                        const QString& postalCode, bool postalCaption);

// "Male" for "M", "Female" for "F", nothing otherwise.
QString SexText(const QString& sex);
// "(Less NSP 150.50)" for a current-year record with an NSP amount, else empty.
QString NspNote(Currency nspAmount, bool supplement);
// f) tax borne by employer: the record's own answer, else the year's parameter.
QString TaxBorneText(const QString& recordIncomeTax, const QString& parameterIncomeTax);
// A donation fund's name is struck out unless its flag is "X" and the donations cell shows an amount.
bool DonationStrikeShown(const QString& fundFlag, const QString& donationsCell);
// "/Other tax exempt donations" is struck out unless OTHER_FUND is not 0 and the donations cell shows an
// amount.
bool OtherFundStrikeShown(Currency otherFund, const QString& donationsCell);
// "Monthly and" (kind "M") and " or other than adhoc payment " (kind "O") are struck out for a
// current-year commission paid the other way.
bool CommissionStruckOut(Currency commission, bool supplement, const QString& commPayment,
                         const QString& kind);
// "(A)" for a batch indicator "A" or "R".
QString BatchMark(const QString& batchInd);
// The date of the employer's declaration on every form: the print date chosen at logon, "dd/mm/yyyy",
// so that a reprint carries the day the forms were signed, not the day they came out; empty without
// one.
QString DeclarationDate(const QDate& printDate);

} // namespace ir8a
