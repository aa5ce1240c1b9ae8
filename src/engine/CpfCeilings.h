#pragma once
// Statutory CPF limits of any payroll period since before 2004, so that old months are recomputed
// with the rules of their own time.
#include "common/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

// The employee's dates that decide the annual ceiling of September to December 2011. An invalid
// QDate is an empty column.
struct CpfLeaverDates {
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;
};

struct CeilingResult {
    std::optional<Currency> value;  // nothing for an unknown kind
    QString error;                  // "Invalid Parameter : " + kind when value is empty
};

// Kinds: "OWLIMIT" (monthly ordinary-wage ceiling), "OWAW" (annual ordinary plus additional),
// "OW" (annual ordinary), "PERCENT" (contribution percentage in percent units). Matched exactly.
CeilingResult GetCeiling(const QString& kind, const QString& period, const CpfLeaverDates& employee = {});

// The wage, or the period's monthly ceiling when the wage is above it.
Currency CapOrdinaryWage(const QString& period, Currency wage);
