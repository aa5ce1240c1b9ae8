#pragma once
// Rounding of amounts and counts. RoundDecimals rounds half away from zero on the decimal value: a
// double is taken at its shortest decimal form, so 1.005 rounds to 1.01 although the binary number
// stored for 1.005 lies just below it.
#include "Currency.h"

// x rounded to d decimals, half away from zero; a negative d acts as 0, more than 17 decimals leave
// x unchanged. A result near zero (IsNearZero) is 0.
double RoundDecimals(int d, double x);
// The same on money, exactly; d is taken within 0..4.
Currency RoundDecimals(int d, Currency x);
// Rounded to a whole number, half away from zero.
double RoundByFormat(double x);
// The ceiling: Trunc(x) + 1 when the fraction is above 0, else Trunc(x) (-2.5 gives -2).
double RoundUpWhole(double x);
// a^n by repeated 32-bit multiplication (wrapping like the payroll's integer arithmetic); n >= 0.
int PowerOfInt(int a, int n);
int PowerOfTen(int n);
bool IsNearZero(double x);
