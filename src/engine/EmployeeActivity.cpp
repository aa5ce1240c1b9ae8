/*
 * Tests two dates against the first and last day of one year; an invalid date passes its test.
 */
#include "EmployeeActivity.h"

bool IsActiveInIncomeYear(const QDate& lastPaymentDate, const QDate& hiredDate, int incomeYear)
{
    if (lastPaymentDate.isValid() && lastPaymentDate < QDate(incomeYear, 1, 1))
        return false;
    if (hiredDate.isValid() && hiredDate > QDate(incomeYear, 12, 31))
        return false;
    return true;
}
