/*
 * Converts between calendar dates and day counts from a fixed epoch, and offers month and
 * time-span helpers on both forms. Whole days come from QDate arithmetic and the time of day from
 * milliseconds divided by MsPerDay. The overloads taking a DateTimeValue convert to QDate, use the
 * calendar version and convert back where needed.
 */
#include "DateFunctions.h"

#include <QTime>
#include <cmath>

namespace {

const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

constexpr double MsPerDay = 86'400'000.0;

}  // namespace

DateTimeValue ToDateTimeValue(const QDate& date) { return static_cast<double>(epoch().daysTo(date)); }

DateTimeValue ToDateTimeValue(const QDateTime& dateTime)
{
    const double days = ToDateTimeValue(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / MsPerDay;
    // Before the epoch the fraction is subtracted, so its size still counts from midnight: 29
    // December 1899, 06:00 is day -1 and fraction 0.25, giving -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

QDate DateFromValue(DateTimeValue value) { return epoch().addDays(static_cast<qint64>(std::trunc(value))); }

QDateTime FromDateTimeValue(DateTimeValue value)
{
    const double whole = std::trunc(value);
    auto ms = static_cast<int>(std::llround(std::fabs(value - whole) * MsPerDay));
    QDate date = epoch().addDays(static_cast<qint64>(whole));
    // Rounding to milliseconds can reach a full day, which QTime cannot hold, so it carries over
    // to midnight of the next day.
    if (ms >= 86'400'000) {
        ms = 0;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int month)
{
    static constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return Lengths[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

int DaysOfMonth(int month, int year) { return MonthLength(year, month); }

int DateYear(const QDate& date) { return date.year(); }
int DateYear(DateTimeValue date) { return DateFromValue(date).year(); }

QDate MonthEndDate(const QDate& date)
{
    return QDate(date.year(), date.month(), MonthLength(date.year(), date.month()));
}

DateTimeValue MonthEndDate(DateTimeValue date) { return ToDateTimeValue(MonthEndDate(DateFromValue(date))); }

QString EnglishMonthName(int month)
{
    static const char* const Names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(Names[month - 1]);
}

DateTimeValue ShiftTime(int hours, int minutes, int seconds, int milliseconds, DateTimeValue date)
{
    // Widened to 64 bits before multiplying: as int, 35,792 minutes would already overflow in
    // milliseconds. Remainder and quotient of hours share their sign, so -25 hours is one day and
    // one hour back.
    const qint64 ms = qint64(hours % 24) * 3'600'000 + qint64(minutes) * 60'000 + qint64(seconds) * 1000 + milliseconds;
    return date + hours / 24 + ms / MsPerDay;
}

DateTimeValue AddSeconds(int seconds, DateTimeValue date) { return ShiftTime(0, 0, seconds, 0, date); }

QDateTime AddSeconds(int seconds, const QDateTime& date) { return date.addSecs(seconds); }
