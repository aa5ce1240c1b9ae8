#pragma once
// Whether an employee belongs in the income year's pickers: paid on or after 1 January of the year
// (or never given a last payment date) and hired by 31 December of it (or without a hire date).
#include <QDate>

bool IsActiveInIncomeYear(const QDate& lastPaymentDate, const QDate& hiredDate, int incomeYear);
