/*
 * Builds the texts the user reads when pay items meet missing or doubtful setup; each function
 * only joins fixed words with its arguments and does no lookup or number formatting. The mapping
 * returns some of them as its error and stops, as for an undefined overtime type, while others,
 * such as a missing fund row, are shown and the mapping goes on.
 */
#include "engine/TaxLineMessages.h"

namespace TaxLineMessages {

QString OvertimeTypeUndefined(const QString& otType)
{
    return QStringLiteral("Undefined Tax line# for OT type 1 : ") + otType;
}

QString OvertimeTaxLineEmpty(const QString& taxCode, const QString& otType)
{
    return QStringLiteral("Tax code ") + taxCode + QStringLiteral(" Undefined Tax line# for OT type  : ") + otType;
}

QString ShiftStatusUndefined(const QString& shiftStatus)
{
    return QStringLiteral("Undefined Tax line# for Shift status : ") + shiftStatus;
}

QString RestDayTypeUndefined(const QString& restDayType)
{
    return QStringLiteral("Undefined Tax line# for Restday type : ") + restDayType;
}

QString AllowanceTaxLineUndefined(const QString& payCode)
{
    return QStringLiteral("Undefined Tax line# for Allowance/Deductions : ") + payCode;
}

// Information only: MapAllowanceItem sets no cancelEdit with it, so the employee's mapping
// continues without the fund amounts.
QString MosqFundMissing(const QString& empNo)
{
    return QStringLiteral("Employee # ") + empNo +
           QStringLiteral(" Unable to locate MENDAKI/MOSQ Fund. Please generate MENDAKI/MOSQ Fund in MOSQ Setup.");
}

QString InvalidTaxLine8(const QString& empNo) { return QStringLiteral("Invalid Taxline=8. Employee#") + empNo; }

QString NegativeGratuity(const QString& empNo, const QString& payCode)
{
    return QStringLiteral("Employee#") + empNo + QStringLiteral(" PAYITEM ") + payCode +
           QStringLiteral(" Invalid negative amount!");
}

// Comes together with cancelEdit, so it reaches the user as the mapping's error.
QString BenefitCodeUndefined(const QString& payCode)
{
    return QStringLiteral("Undefined Benefit Code for allw/ded ") + payCode;
}

QString ConvertedOvertimeWithoutSetup(const QString& empNo, const QString& amount, const QString& year)
{
    // The amount is text already; MapEmployeePayItems passes it with two decimals, such as 150.00.
    return QStringLiteral("Employee#") + empNo + QStringLiteral(" OT of the months before the payroll conversion (") +
           amount + QStringLiteral(") left out: no OT setup for year ") + year;
}

QString ConvertedShiftWithoutSetup(const QString& empNo, const QString& amount, const QString& year)
{
    return QStringLiteral("Employee#") + empNo +
           QStringLiteral(" Shift of the months before the payroll conversion (") + amount +
           QStringLiteral(") left out: no Shift setup for year ") + year;
}

}  // namespace TaxLineMessages
