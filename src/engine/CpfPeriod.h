#pragma once
// Payroll periods are six-character "YYYYMM" texts; the CPF rules compare them as texts.
#include <QDate>
#include <QString>

bool IsValidPeriod(const QString& period);
QString PeriodOf(const QDate& date);
QString FirstPeriod(int incomeYear);  // "YYYY01"
QString LastPeriod(int incomeYear);   // "YYYY12"  // "YYYYMM"; empty for an invalid date

// Years from the date's month to the period's month in hundredths of a year (the day plays no
// part), rounded half away from zero: 13 months give 108 (1.08 years).
int YearsToPeriod(const QDate& date, const QString& period);
