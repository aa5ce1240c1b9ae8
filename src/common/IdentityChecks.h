#pragma once
// Singapore identity numbers: check letters of NRIC (S, T) and FIN (F, G, M) numbers, and the test
// whether an employee's Section 45 question applies.
#include "Currency.h"

#include <QString>

// True when the number has the NRIC form: "S" or "T" (either case) and seven digits (a "/" ends the
// digits early; anything after the seventh digit is not looked at). Then letter is "." + the check
// letter, digitForm "." + its digit form ("A".."I" -> "1".."9", "J" -> "0", "Z" -> "-") and cleaned
// the first character and the seven digits. On false all three are empty. It does not compare the
// stored letter: the caller does that.
bool CheckNric(const QString& number, QString& digitForm, QString& letter, QString& cleaned);

// True when the number has a FIN form; expected is then the full number it should be: first letter,
// seven digits and the check letter ("M" numbers use "J" for check value 3). The older form
// "8/0 " + seven digits gives expected "8/0 " + the digits + the check value as a number. A
// character other than a digit among the digits gives false with *reason "Invalid Fin Number", for
// the caller to show or log. The caller reports the number as invalid when the result is false or
// expected differs from it.
bool CheckFin(const QString& number, QString& expected, QString* reason = nullptr);

bool NeedsSection45Indicator(const QString& identityNumber, const QString& passportNumber,
                             const QString& occupation, Currency directorFee, const QString& nationalityCode);
