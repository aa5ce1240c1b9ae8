#pragma once
// The IR8S file: a header and one 1200-character detail record for each employee of the run who has
// an IR8AR row of type "C" and needs a Form IR8S; no trailer. The monthly CPF figures come from the
// IR8S form's rows when the employee has one for January, otherwise from the payroll's YTDEMPL sums.
#include "IncomeTaxRun.h"
#include "common/Currency.h"

#include <QString>
#include <array>

class Ir8sSourceRows;

// The six monthly columns in the file's order.
const std::array<QString, 6>& Ir8sMonthColumns();

// The bonus adjustment of one month's additional wages, in whole dollars: from the employee's first
// EMPBONUS row at or after the period, January to November take the month's own bonus away;
// December takes away the income year's December bonus and adds every later bonus up to December of
// the assessment year.
qint64 GetBonusAwAdjustment(const Ir8sSourceRows& rows, const QString& empNo, const QString& period,
                            const QString& assessmentYear);

// One monthly figure of the employee in whole dollars, never below zero: from the IR8S rows when the
// employee has one for January (a month without a row is 0), otherwise from the YTDEMPL sums with the
// bonus adjustment added to the additional wages.
qint64 GetIr8sMonthAmount(const Ir8sSourceRows& rows, const QString& empNo, const QString& period,
                          const QString& column, const QString& assessmentYear);

// Writes the file named in the options. Record problems are error-log rows and never stop the writer.
// When nobody is written, or on cancel or error, no file of the name is left.
IncomeTaxFileResult WriteIr8sFile(const IncomeTaxWriter& writer);
