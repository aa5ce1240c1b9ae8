#pragma once
// The user's EMPSERV work rows: one per employee employed in the processing year, with the age, the
// length of service and the latest salary progression effective by the year's end. Rows are
// updated or added, never deleted.
#include "common/RunResult.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class RunFeedback;

// The date an empty date counts as.
QDate EmptyDateBase();

// (year - birth year) + birth month / 12 rounded to two decimals.
double EmpServAge(const QDate& dob, int processYear);
// Days of service: termination - hire when terminated, else 31 December - hire + 1; never below 0.
int ServiceDays(const QDate& hired, const QDate& termination, int processYear);
// days x 12 / 365 rounded to four decimals.
double ServiceMonths(int days);
// months / 12 rounded to two decimals.
double ServiceYears(double months);
// False when the last payment date is set and before the year, or the hire date is after it.
bool EmployedInYear(const QDate& lastPayment, const QDate& hired, const QDate& yearStart, const QDate& yearEnd);

// The progression row copied into the work row.
struct Progression {
    QString occupation;
    QVariant oldSalary, increment, newSalary;
    QDate effectiveDate, paymentDate;
    QString costCentre, department, category, section, company;
};

// The employee's last EMP_PROS row (by effective date, then ID) effective by 31 December; nothing
// when every row is later or there is none.
std::optional<Progression> ApplyLatestProgression(db::Connection& conn, const QString& empNo, int processYear);

// The employee query of the year (with its record filter applied), then FillEmpServRows.
RunResult RefreshUserEmpServ(db::Connection& conn, const QString& userId, int processYear, RunFeedback& feedback);

// Upserts the user's row for every employee of the query, inside one transaction, with the progress
// "Initialing login....". A stop keeps the rows done so far and is no failure. After a database
// error nothing is written and the result holds the message for the caller to show.
RunResult FillEmpServRows(db::Connection& conn, db::Query& employees, const QString& userId, int processYear,
                          RunFeedback& feedback);
