#pragma once
// Program-wide values the company picker keeps for the whole run.
#include <QString>
#include <QtGlobal>

// Folder of the company list and of the COMPANY folder; always ends with "/".
extern QString DataFolder;
// [PATH] DICTIONARY of KOVRA.ini; exactly "YES" means the company databases are dictionaries.
extern QString DictionaryMode;
// Sum of TOTAL_STAFF over the company list.
extern qint32 TotalStaff;
// COMPANY_CODE of the company chosen at the last logon.
extern QString PickedCompanyCode;
// Connect path of the chosen company database.
extern QString CompanyDbPath;

// The application title: the first part of the picker's caption.
inline constexpr const char* ApplicationTitle = "Kovra IRAS 2022";
