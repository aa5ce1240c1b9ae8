/*
 * Shared database helpers: running statements with errors reported as notices, looking up columns
 * and custom parameters, building the employee select and code filters, and writing audit rows.
 * Most work on a query or table the caller owns, replacing or extending its statement, and they
 * leave it open only where the caller is to read from it. InstallTablePasswords hands the database
 * layer the callbacks it uses to ask for table passwords.
 */
#include "shell/DbHelpers.h"

#include "shell/StoredSecrets.h"
#include "platform/db/Admin.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "shell/Connections.h"
#include "shell/FreeTablePassword.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <vector>

namespace shell {

namespace {

// Quotes the normalised name as an SQL identifier. Quotes inside are doubled, so A"B becomes
// "A""B" and cannot end the identifier early.
QString quotedName(const QString& table)
{
    QString t = db::normaliseTableName(table);
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The columns of the standard employee select, as the payroll run names them; a name without a table
// is qualified with EMPLOYEE when EMPSERV has it too.
const QStringList employeeSelect = {
    "EMPLOYEE.EMP_NAME", "EMP_NO", "LEAVE_SCHEME", "BENEFIT_SCHEME", "IS_SEMI_MTH", "IS_CHG_FUND", "CHANGE_DATE",
    "TERMINATION_DATE", "HIDE_WAGE", "PAY_TYPE", "PR_APPROVE_DATE", "PAY_GROUP", "HIRED_DATE", "FUND_LEVY",
    "TERMINATION_STATUS", "FWL_TO_PR_DATE", "DAY_WORK_PERWEEK", "HRS_WORK_PERYEAR", "FUND_INITIAL", "DOB",
    "RACE_CODE", "RFUND_CODE1", "RFUND_CODE2", "DAYRATE_FMLR_CODE", "NPLRATE_FMLR_CODE", "REASON_TERMINATE_CODE",
    "IS_CP22A_OLD", "MID_MTH_PERCENT", "MID_MTH_AMT", "CONFIRM_ON_DATE", "BONUS_FACTOR", "SOCSO_CLASS",
    "CLASSIFICATION_CODE", "SERVICE_POINT", "POINT_AMT", "FUND_CLASS", "EMP_PASS_ISSUE_DATE", "EMP_PASS_EXPIRY",
    "SVS_PERIOD", "EE_VOLNTRY_FUND", "ER_VOLNTRY_FUND", "TOTAL_SERVAMT", "CATEGORY", "LAST_PAYMENT_DATE",
    "SERVICE_CODE", "SVS_PERCENT", "SVS_PERIOD", "EMPSERV.EMP_STATUS", "EMPLOYEE.DEPARTMENT_CODE",
    "EMPSERV.OLD_SALARY", "INCREMENT_SALARY", "NEW_SALARY", "EMPLOYEE.CATEGORY_CODE", "JOB_GRADE_CODE",
    "WIFE_WORK_STATUS", "DEPENDENT_CHILD", "SEX", "MARITAL_STATUS", "NK_NO", "STOP_IND", "RENEWAL",
    "EMP_PASS_CANCEL",
};

// Names are upper-cased because PrepareEmployeeQuery looks them up with the upper-case names of
// employeeSelect, and QSet compares case.
QSet<QString> columnSet(db::Connection& conn, const QString& table)
{
    QSet<QString> out;
    for (const db::ColumnInfo& c : db::columns(conn, table))
        out.insert(c.name.toUpper());
    return out;
}

} // namespace

// A password that is not available becomes an empty string; the reason is found only in the
// notices.
QString GetTablePassword(Notices& notices) { return ::GetTablePassword(notices).value_or(QString()); }
QString GetAdsTablePassword(Notices& notices) { return GetTablePassword(notices); }

void InstallTablePasswords(std::function<QString()> securityTablePassword, std::function<void(Notices&&)> report)
{
    // The layer asks without anyone to tell, so what a provider has to say goes to `report`.
    auto reported = [report](auto read) {
        // Captures by copy, since the layer keeps the callback after InstallTablePasswords has
        // returned. Each call collects its own notices and passes them on only when there are some
        // and a receiver was given.
        return [report, read] {
            Notices notices;
            const QString password = read(notices);
            if (report && !notices.empty())
                report(std::move(notices));
            return password;
        };
    };
    // The stored security table password is the fallback; a provider passed by the caller is used
    // as it is, without the reporting wrapper.
    if (!securityTablePassword)
        securityTablePassword =
            reported([](Notices& notices) { return ::GetSecurityTablePassword(notices).value_or(QString()); });
    db::setPasswordProviders(
        {reported([](Notices& notices) { return GetTablePassword(notices); }), std::move(securityTablePassword)});
    InstallFreeTablePasswordRule();
}

bool TableHasField(db::Connection& conn, const QString& table, const QString& column, bool, QString* error)
{
    db::Query q(conn);
    // LIMIT 0 fetches the column list without reading rows. False can mean a missing column or a
    // failed query; `error` is set only for the latter.
    q.setSql(QStringLiteral("SELECT * FROM ") + quotedName(table) + QStringLiteral(" LIMIT 0"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return q.hasField(column.trimmed());
}

bool RunSql(db::Query& query, const QString& sql, int mode, Notices& notices)
{
    query.close();
    query.setSql(sql);
    // With another mode the statement is just placed on the query, and the caller binds and runs
    // it.
    if (mode != SqlOpen && mode != SqlExecute)
        return true;
    const bool ok = mode == SqlOpen ? query.open() : query.exec();
    if (!ok) {
        // The message is taken before the query is closed, so it does not depend on what closing
        // does to it.
        const QString error = query.lastError();
        query.close();
        notices.Error(error + QStringLiteral(" SQL : ") + sql);
    }
    return ok;
}

QString sqlFailureFile(const QString& workFolder)
{
    return paths::join(paths::mapWindowsPath(workFolder), QStringLiteral("SQL.txt"));
}

bool ExecSqlWithParams(db::Query& query, const QString& sql, int mode, const QVariantMap& params,
                       const QString& workFolder, Notices& notices)
{
    query.close();
    query.setSql(sql);
    // Binding follows setSql because the values belong to the placeholders of the new statement.
    query.bindAll(params);
    if (mode != SqlOpen && mode != SqlExecute)
        return true;
    const bool ok = mode == SqlOpen ? query.open() : query.exec();
    if (ok)
        return true;
    const QString error = query.lastError();
    query.close();
    notices.Error(error);
    // The notice carries the error alone; the statement goes to SQL.txt with its placeholders, so
    // the bound values are not in the file. A failed save adds a second notice and does not change
    // the result.
    const QString file = sqlFailureFile(workFolder);
    QString saveError;
    if (!paths::makePrivateFolder(QFileInfo(file).path(), &saveError)
        || !paths::writePrivateFile(file, sql.toUtf8(), &saveError))
        notices.Error(saveError);
    return false;
}

QString GetCustomParameter(db::Query& query, const QString& module, const QString& parameter)
{
    // The caller's query is reused and its old statement lost. A missing row and a failed query
    // both give an empty string.
    query.clear();
    query.addLine(QStringLiteral("select PARAMETER_VALUE from  CUSTOM"));
    query.addLine(QStringLiteral("where MODULE=:MODULE AND parameter=:PARAMETER"));
    query.bind(QStringLiteral("MODULE"), module);
    query.bind(QStringLiteral("PARAMETER"), parameter);
    QString value;
    if (query.open() && !query.eof())
        value = query.asString(QStringLiteral("parameter_value"));
    query.close();
    return value;
}

bool IsLocalServer()
{
    db::Connection& c = AdsConnection1();
    // All three must hold: a connection to a dictionary or one not yet connected gives false.
    return !c.isDictionary() && c.isConnected() && c.connectionType() == QLatin1String("Local");
}

QString SelectedCodesColumn(const QString& kind)
{
    static const QMap<QString, QString> columns = {
        {"PRO", "EMP_PROS.CODE"},         {"MED", "MEDICAL.MEDICAL_CODE"}, {"DEP", "DEPARTMENT_CODE"},
        {"CST", "COST_CENTRE_CODE"},      {"SEC", "SECTION_CDE"},          {"COM", "COMPANY_CODE"},
        {"LEA", "LEAVE_CODE"},            {"LV1", "CODE"},                 {"EMP_NO", "EMPLOYEE.EMP_NO"},
        {"EMP_NAME", "EMPLOYEE.EMP_NAME"},
    };
    // An unknown kind gives an empty string, which AddSelectedCodesFilter takes as having nothing
    // to filter. Keys are case-sensitive.
    return columns.value(kind);
}

bool AddSelectedCodesFilter(const QStringList& codes, db::Query& query, const QString& kind, const QString& conjunction)
{
    const QString column = SelectedCodesColumn(kind);
    // Nothing is added to the query here, so an empty list leaves the rows unrestricted rather
    // than selecting none. Callers can tell by the false result.
    if (column.isEmpty() || codes.isEmpty())
        return false;
    // The count of placeholders already in the query keeps the names of several lists apart.
    const QString prefix = QStringLiteral("CODES%1_").arg(query.parameterNames().size());
    // With no placeholders yet, kind DEP, conjunction AND and two codes, the text becomes "AND
    // DEPARTMENT_CODE in (:CODES0_1, :CODES0_2) ". A second list then starts at CODES2_1.
    query.addLine(conjunction + QLatin1Char(' ') + column + QStringLiteral(" in ("));
    for (int i = 0; i < codes.size(); ++i) {
        const QString name = prefix + QString::number(i + 1);
        query.addLine(QLatin1Char(':') + name + (i + 1 < codes.size() ? QStringLiteral(", ") : QStringLiteral(") ")));
        query.bind(name, codes[i]);
    }
    return true;
}

void PrepareEmployeeQuery(db::Query& query, const WorkingContext& context, UserEmployeeFilters filters)
{
    db::Connection& conn = query.connection();
    const QSet<QString> employee = columnSet(conn, QStringLiteral("EMPLOYEE"));
    const QSet<QString> empserv = columnSet(conn, QStringLiteral("EMPSERV"));
    QStringList select;
    for (const QString& c : employeeSelect) {
        const bool bare = !c.contains(QLatin1Char('.'));
        // A bare name found in both tables would be ambiguous in the join, so EMP_NO becomes
        // EMPLOYEE.EMP_NO if EMPSERV has it too. Names found in one table, or already qualified,
        // pass unchanged.
        select << (bare && employee.contains(c) && empserv.contains(c) ? QStringLiteral("EMPLOYEE.") + c : c);
    }
    select << QStringLiteral("EMPSERV.LEN_OF_SVS_MTH AS LEN_OF_SVS_MTH_1,EMPSERV.LEN_OF_SVS_YRS AS LEN_OF_SVS_YRS_1");
    // Lines are added, not replaced, so the query should hold no statement when it is passed in.
    query.addLine(QStringLiteral("SELECT ") + select.join(QLatin1Char(',')));
    AppendUserEmployees(query, context, filters);
}

bool LogAuditChange(const QString& userId, const QString& operation, const QString& tableName, const db::Query* employee,
                    db::Table& auditTable, const QVariant& newValue, const QVariant& oldValue, const QString& fieldName,
                    Notices& notices)
{
    const QString oldText = oldValue.isNull() ? QString() : oldValue.toString();
    const QString newText = newValue.isNull() ? QString() : newValue.toString();
    // A rename or a new record is logged even when the texts are equal. Otherwise null, empty and
    // blank values count as the same, and "100 " against "100" writes no row and returns true.
    const bool always = operation == QLatin1String("RENAME") || operation == QLatin1String("NEW");
    if (!always && oldText.trimmed() == newText.trimmed())
        return true;
    // Cancels the row begun by append, so a half-filled audit row is not left pending in the
    // caller's table.
    auto fail = [&](const QString& error) {
        auditTable.cancel();
        notices.Error(error + QStringLiteral(" Field : ") + fieldName);
        return false;
    };
    // Opened on first need and left open, so the caller can log several changes in a row.
    if (!auditTable.isOpen() && !auditTable.open())
        return fail(auditTable.lastError());

    // Used only for the comparisons below; TABLE_NAME stores the name as it was passed.
    const QString table = tableName.trimmed().toUpper();
    // Read once, so that date and time cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<std::pair<QString, QVariant>> values = {
        {"operation", operation}, {"USERID", userId},    {"TABLE_NAME", tableName}, {"FIELD_NAME", fieldName},
        {"old_value", oldText},   {"new_value", newText}, {"CREATION_DATE", now.date()},
        {"CREATION_TIMES", now},
    };
    if (fieldName.compare(QLatin1String("NEW_SALARY"), Qt::CaseInsensitive) == 0)
        values.emplace_back(QStringLiteral("HIDEWAGE"), QStringLiteral("T"));
    QString empName, empNo;
    if (employee) {
        empName = employee->asString(QStringLiteral("EMP_NAME"));
        empNo = employee->asString(QStringLiteral("EMP_NO"));
    }
    QString salaryField;
    if (table == QLatin1String("LEAVESET")) {
        salaryField = QStringLiteral("L");
        // Replaces even the name and number of an employee passed in.
        empName = empNo = QStringLiteral("NONE");
    } else if (table == QLatin1String("EMPLEAVE") || table == QLatin1String("EMPENT") || table == QLatin1String("EMPADJU")) {
        salaryField = QStringLiteral("L");
    } else if (table == QLatin1String("EMPCLD")) {
        salaryField = QStringLiteral("D");
    }
    // Runs after the block above and may overwrite its letter: a RENAME on EMPLEAVE ends as R, not
    // L. Order matters here too, since a RENAME on PAY stays Y while one on PAYPARA1 becomes R.
    if (table == QLatin1String("PAY"))
        salaryField = QStringLiteral("Y");
    else if (table == QLatin1String("ALLOWNCE"))
        salaryField = QStringLiteral("A");
    else if (operation == QLatin1String("RENAME"))
        salaryField = QStringLiteral("R");
    else if (table == QLatin1String("PAYPARA1"))
        salaryField = QStringLiteral("P");
    // Without an employee the two fields are left unset, except for LEAVESET, which fills them
    // with NONE.
    if (employee || !empName.isEmpty()) {
        values.emplace_back(QStringLiteral("EMP_NAME"), empName);
        values.emplace_back(QStringLiteral("emp_no"), empNo);
    }
    if (!salaryField.isEmpty())
        values.emplace_back(QStringLiteral("SALARY_FIELD"), salaryField);

    // The row is begun only after all values are known, and is stored by post; a field that
    // refuses its value abandons the whole row.
    if (!auditTable.append())
        return fail(auditTable.lastError());
    for (const auto& [field, value] : values)
        if (!auditTable.setValue(field, value))
            return fail(auditTable.lastError());
    if (!auditTable.post())
        return fail(auditTable.lastError());
    return true;
}

} // namespace shell
