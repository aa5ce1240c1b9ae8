#pragma once
// The user's EMPSERV work rows: one per employee employed in the processing year, with the age, the
// length of service and the latest salary progression effective by the year's end. Rows are
// updated or added, never deleted.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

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
bool RefreshUserEmpServ(db::Connection& conn, const QString& userId, int processYear);

// Upserts the user's row for every employee of the query, inside one transaction, with the progress
// window "Initialing login....". Esc keeps the rows done so far. False after a database error,
// whose message was shown.
bool FillEmpServRows(db::Connection& conn, db::Query& employees, const QString& userId, int processYear);
