#pragma once
// "Clear All E-IRAS Records": removes the stored per-employee PDFs (table E_IRAS) of the income year
// for the company choice, limited to the user's selected employees.
#include "platform/db/Connection.h"
#include "shell/Notices.h"
#include "shell/WorkingContext.h"

#include <QString>

inline constexpr const char* ClearEIrasQuestion =
    "You are about to clear all records in E-IRAS database. Are you sure ?";
inline constexpr const char* ClearEIrasCaption = "Clear confirmation..";

inline constexpr const char* ClearEIrasNobodyText = "No employee is selected: no E-IRAS record was cleared.";

enum class ClearEIrasOutcome { Deleted, NobodySelected, Failed };

// Deletes the E_IRAS rows of IncomeYear whose company is SelectedCompany (the rows without company
// when none is chosen) and whose employee is one of the user's selected employees within the access
// filter. With nobody selected, or when the employee query fails (its error in `notices`), nothing is
// deleted.
ClearEIrasOutcome DeleteEIrasRecords(db::Connection& conn, const shell::WorkingContext& context,
                                     shell::Notices& notices);

// The command: the OK/Cancel confirmation, the deletion, then "Success" (or the nobody-selected text).
void ClearAllEIrasRecords(db::Connection& conn, const shell::WorkingContext& context);
