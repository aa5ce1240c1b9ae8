#pragma once
// Calendar helpers. The payroll data keeps date-times as day counts since 30 December 1899 with the
// time as the fraction (DateTimeValue); the conversions below bridge them to QDate/QDateTime.
#include <QDate>
#include <QDateTime>
#include <QString>

using DateTimeValue = double;

DateTimeValue ToDateTimeValue(const QDateTime& dateTime);  // local time, as the payroll stores it
DateTimeValue ToDateTimeValue(const QDate& date);
// Midnight-based: for a negative value the fraction still counts forward from midnight, as the
// payroll application reads it (-1.25 is 29 December 1899, 06:00).
QDateTime FromDateTimeValue(DateTimeValue value);
QDate DateFromValue(DateTimeValue value);

bool LeapYear(int year);
inline bool YearIsLeap(int year) { return LeapYear(year); }
// Days of the month (1..12) of the year; 0 for a month out of range.
int MonthLength(int year, int month);
int DaysOfMonth(int month, int year);

int DateYear(DateTimeValue date);
int DateYear(const QDate& date);
// The last day of the date's month, the time dropped.
DateTimeValue MonthEndDate(DateTimeValue date);
QDate MonthEndDate(const QDate& date);

QString EnglishMonthName(int month);  // "January".."December"; empty otherwise

// date + the time span; hours beyond a day move whole days first, the rest is added as a fraction.
DateTimeValue ShiftTime(int hours, int minutes, int seconds, int milliseconds, DateTimeValue date);
DateTimeValue AddSeconds(int seconds, DateTimeValue date);
QDateTime AddSeconds(int seconds, const QDateTime& date);
