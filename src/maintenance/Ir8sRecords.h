#pragma once
// The IR8S editor's records: the twelve monthly CPF rows of an employee (IR8S), filled from the
// payroll's year-to-date rows of the employee and his linked earlier record with the bonus
// corrections, the refund rows (IRREFUND), their checks and the excess from the CPF ceiling module.
#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "common/RunResult.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace maintenance {

struct Ir8sEmployee {
    QString empNo;
    QString name;
};
// The user's employees (ordered by number, or by name) that are paid, not ceased, and hired within
// their pay group's first and last period of the year (1 January and 31 December without one).
QList<Ir8sEmployee> Ir8sEmployees(db::Connection& connection, const shell::WorkingContext& context, bool byName,
                                  QString* error);

// The EMP_NO1 linked to the number as EMP_NO2, else the number itself.
QString LinkedEmployeeOf(db::Connection& connection, const QString& empNo);

// The additional wages of a month after the bonuses of EMPBONUS: a month loses its own bonuses, and
// December further gains every bonus recorded in the following year.
Currency AdjustIr8sBonus(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                         const QString& period, Currency additionalWages, QString* error);

// The twelve months of the employee appended, with the sums of his and his linked record's
// YTDEMPL rows where the month has any.
RunResult FillIr8sMonths(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo);

// "&New": the months when the employee has no January row, three refund rows when he has none of
// the year; in one transaction.
RunResult NewIr8sRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo);

// "&Get Excess": "&New", then the first refund row from the employee's CPF ceiling figures. When
// the module holds no figures nothing is written and its lines come back in the result.
RunResult GetIr8sExcess(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo,
                        RunFeedback& feedback);

// Every IR8S row of the employee's year, or every refund row of it; one transaction each.
RunResult DeleteIr8sRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo);
RunResult DeleteRefundRows(db::Connection& connection, const shell::WorkingContext& context, const QString& empNo);

// "Invalid Period !" for a typed period outside the year; "invalid Period !" for a row whose
// period is not one of the year's months.
QString CheckIr8sPeriodEntry(const QString& year, const QString& period);
QString CheckIr8sRow(const QString& year, const QString& period);

struct RefundValues {
    bool wagesSet = false;
    Currency wages;
    QDate from, to, paid, employeeRefund, employerRefund;
    Currency employeeInterest, employerInterest;
};
// The warnings of a refund row in their order; they never keep it from being stored.
QStringList RefundWarnings(const QString& year, const RefundValues& row);

} // namespace maintenance
