#pragma once
// Database and configuration helpers used all over the program: the free-table password and its
// convention, running SQL with an error dialog, customer switches, the multi-select filter, the
// standard employee select, the audit row of a changed value, and opening a file in Excel.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "shell/Notices.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace shell {

// The free-table password (the administrator password of the private settings); empty when it is
// not configured (the reason in `notices`). GetAdsTablePassword is its twin.
QString GetTablePassword(Notices& notices);
QString GetAdsTablePassword(Notices& notices);

// Makes the layer expect GetTablePassword for encrypted tables and `securityTablePassword` for PASS
// and PASSTBL (by default the stored security-table password), and give every statement its
// passwords by the one rule (FreeTablePassword); the program calls it once at start. A password the
// layer asks for and cannot have is explained to `report` (the program shows it; without one the
// layer just goes on without the password).
void InstallTablePasswords(std::function<QString()> securityTablePassword = {},
                           std::function<void(Notices&&)> report = {});

// True when the table has the column. An error opening the table is returned in `error` (and the
// result is false). `usePassword` is kept for the callers; the layer gives the password itself.
bool TableHasField(db::Connection& conn, const QString& table, const QString& column, bool usePassword,
                   QString* error = nullptr);

enum SqlMode { SqlOpen = 0, SqlExecute = 1 };

// Replaces the query's SQL by `sql` and opens (0) or executes (1) it; another mode only sets the
// text. On error: the notice "<driver's text> SQL : <sql>", the query closed, false.
bool RunSql(db::Query& query, const QString& sql, int mode, Notices& notices);

// As RunSql with the parameters bound first. On error: a notice with the driver's text alone, the
// statement saved as SQL.txt in the picker's work folder `workFolder` (the working context's
// WorkFolder, "C:\TEMP" or "C:\KOVRATMP"), false. The folder, when missing, is created 0700 and
// the file 0600: the statement may name employees (a failure to save it is a second notice).
bool ExecSqlWithParams(db::Query& query, const QString& sql, int mode, const QVariantMap& params,
                       const QString& workFolder, Notices& notices);
// The mapped path of SQL.txt in the work folder.
QString sqlFailureFile(const QString& workFolder);

// PARAMETER_VALUE of the CUSTOM row (MODULE, PARAMETER); empty when there is none. The query is
// cleared first.
QString GetCustomParameter(db::Query& query, const QString& module, const QString& parameter);

// True when AdsConnection1 is not a dictionary, is connected and its connection type is "Local".
bool IsLocalServer();

// Adds "<conjunction> <column> in (" and one bound placeholder per code to the query's SQL; the
// kind picks the column: PRO EMP_PROS.CODE, MED MEDICAL.MEDICAL_CODE, DEP DEPARTMENT_CODE,
// CST COST_CENTRE_CODE, SEC SECTION_CDE, COM COMPANY_CODE, LEA LEAVE_CODE, LV1 CODE,
// EMP_NO EMPLOYEE.EMP_NO, EMP_NAME EMPLOYEE.EMP_NAME. False (nothing added) for an unknown kind or no
// codes.
bool AddSelectedCodesFilter(const QStringList& codes, db::Query& query, const QString& kind,
                            const QString& conjunction);
// The column of a kind; empty for an unknown kind.
QString SelectedCodesColumn(const QString& kind);

// Adds the standard employee select over the user's employees (AppendUserEmployees with `filters`);
// the caller clears the SQL first and adds its own conditions and ordering after.
void PrepareEmployeeQuery(db::Query& query, const WorkingContext& context, UserEmployeeFilters filters);

// Appends an audit row to `auditTable` (USERAUDIT for the allowance-code setup). `employee`, when
// given, supplies EMP_NAME and emp_no of its current row. False with the notice
// "<error> Field : <field>" when the row cannot be written.
bool LogAuditChange(const QString& userId, const QString& operation, const QString& tableName,
                    const db::Query* employee, db::Table& auditTable, const QVariant& newValue,
                    const QVariant& oldValue, const QString& fieldName, Notices& notices);


} // namespace shell
