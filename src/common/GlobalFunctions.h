#pragma once
// Small services shared around the company database and its configuration.
#include <QDate>
#include <QString>

// Blanks become "%sb" and single quotes "%q", as the submitter decodes its proxy argument.
QString EscapeSubmitterArg(const QString& text);
// The submitter's reading of an argument: "%sb" gives a blank and "%q" a single quote, left to right.
QString UnescapeSubmitterArg(const QString& text);
// The date; day 0 means the last day of the month. An invalid date for impossible arguments.
QDate MakeMonthDate(int month, int year, int day);
// Every user has every right here; the rights tables decide access elsewhere.
bool UserHasRight(const QString& userId, const QString& right);
QString GetDefaultPrinterName();
