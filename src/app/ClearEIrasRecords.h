#pragma once
// "Clear All E-IRAS Records": removes the stored per-employee PDFs (table E_IRAS) of the income year
// for the company choice, limited to the user's selected employees.
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"

#include <QString>

inline constexpr const char* ClearEIrasQuestion =
    "You are about to clear all records in E-IRAS database. Are you sure ?";
inline constexpr const char* ClearEIrasCaption = "Clear confirmation..";

// Deletes the E_IRAS rows of IncomeYear whose company is SelectedCompany (the rows without company
// when none is chosen) and whose employee is one of the user's selected employees; when the selection
// holds nobody, every row of the year and company choice. Nothing is deleted when the employee query
// fails. False after the error was shown.
bool DeleteEIrasRecords(db::Connection& conn, const shell::WorkingContext& context);

// The command: the OK/Cancel confirmation, the deletion, then "Success".
void ClearAllEIrasRecords(db::Connection& conn, const shell::WorkingContext& context);
