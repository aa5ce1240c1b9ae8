#pragma once
// The company list: mcompany.sqlite in the data folder with table MCOMPANY (COMPANY_CODE char 8,
// COMPANY_NAME char 40, TOTAL_STAFF integer, PAYROLL_ACCESS_NO integer, MERGE char 1,
// BACKUPDATE2 date, BACKUPDATE date), unique on COMPANY_CODE.
#include "platform/db/Connection.h"

namespace db {

inline constexpr const char* CompanyListFile = "mcompany.sqlite";
inline constexpr const char* CompanyListTable = "MCOMPANY";

// Points the connection at <dataFolder>/mcompany.sqlite, read-only, and connects; a data folder that
// is a server address names the list's database on the server.
bool openCompanyList(Connection& conn, const QString& dataFolder);

// Creates an empty company list file (for the demo builder and tests); refuses an existing file.
bool createCompanyList(const QString& dataFolder, QString* error = nullptr);
// The same where the data folder may be a server address: there the list is a database of its own,
// with the two users of every company database and these passwords.
bool createCompanyList(const QString& dataFolder, const QString& adminPassword, const QString& payrollUserPassword,
                       QString* error = nullptr);

} // namespace db
