/*
 * Narrows the employees to those with, or without, picked values of one field. AdhocFields offers
 * the fields, OpenAdhocList reads the values of one, and ApplyAdhocSelection turns the picked
 * values into an SQL condition, stores it for the user in ADHOC and then puts it into the context.
 * The field code, such as DEP, ties the steps together, as it selects the list query, the grid
 * headings and the compared column. The condition starts with "and", so it can only follow an
 * existing WHERE clause.
 */
#include "shell/AdhocSelection.h"

#include "shell/SqlText.h"
#include "shell/UserEmployees.h"

#include <QDate>
#include <map>

namespace shell {

namespace {

// These fields list values of the employees themselves; the others take theirs from a look-up
// table.
bool isEmployeeList(const QString& field)
{
    return field == QLatin1String("EMP_NO") || field == QLatin1String("EMP_NAME") || field == QLatin1String("NEW_IC");
}

} // namespace

// Pairs a caption with a field code. The code is a key, not always a column name: a new one also
// needs an entry in AdhocColumnPhrase, or choosing it yields no condition. DIV appears under two
// captions, which share one list and one condition.
const std::vector<AdhocField>& AdhocFields()
{
    static const std::vector<AdhocField> fields = {
        {QStringLiteral("Employee#"), QStringLiteral("EMP_NO")},
        {QStringLiteral("Name"), QStringLiteral("EMP_NAME")},
        {QStringLiteral("Classification"), QStringLiteral("CLS")},
        {QStringLiteral("Department"), QStringLiteral("DEP")},
        {QStringLiteral("Company "), QStringLiteral("COM")},
        {QStringLiteral("Cost Centre"), QStringLiteral("CST")},
        {QStringLiteral("Category Code"), QStringLiteral("CAT")},
        {QStringLiteral("Divison Code"), QStringLiteral("DIV")},
        {QStringLiteral("Location Code"), QStringLiteral("LOC")},
        {QStringLiteral("Occupation"), QStringLiteral("OCU")},
        {QStringLiteral("Job Grade"), QStringLiteral("JOB")},
        {QStringLiteral("Section "), QStringLiteral("SEC")},
        {QStringLiteral("Division"), QStringLiteral("DIV")},
        {QStringLiteral("Leave Scheme"), QStringLiteral("LSC")},
        {QStringLiteral("Benefit Scheme"), QStringLiteral("BEN")},
        {QStringLiteral("Fund_levy"), QStringLiteral("FUND")},
        {QStringLiteral("Tenure of Service"), QStringLiteral("TEN")},
        {QStringLiteral("Service Grade"), QStringLiteral("SVS")},
        {QStringLiteral("Pay Type"), QStringLiteral("PAY_TYPE")},
        {QStringLiteral("Pay Group"), QStringLiteral("PAY_GROUP")},
        {QStringLiteral("IC#"), QStringLiteral("NEW_IC")},
    };
    return fields;
}

// The headings must follow the order of code1 and code2 in OpenAdhocList: for EMP_NAME the name is
// selected first, so it also comes first here.
std::vector<AdhocGridColumn> AdhocGridColumns(const QString& field)
{
    if (field == QLatin1String("EMP_NO"))
        return {{12, QStringLiteral("EMP_NO")}, {40, QStringLiteral("EMP_NAME")}};
    if (field == QLatin1String("EMP_NAME"))
        return {{40, QStringLiteral("EMP_NAME")}, {12, QStringLiteral("EMP_NO")}};
    if (field == QLatin1String("NEW_IC"))
        return {{12, QStringLiteral("NRIC")}, {40, QStringLiteral("EMP_NAME")}};
    if (field == QLatin1String("PAY_TYPE") || field == QLatin1String("PAY_GROUP"))
        return {{12, QStringLiteral("CODE")}, {40, QStringLiteral("VALUE")}};
    return {{12, QStringLiteral("CODE")}, {40, QStringLiteral("DESC")}};
}

// Whatever the source table, the open query delivers Code1 and Code2, so a caller can show every
// field in the same way. On false the reason is still in the query.
bool OpenAdhocList(db::Query& query, const QString& field, const WorkingContext& context)
{
    query.clear();
    if (isEmployeeList(field)) {
        if (field == QLatin1String("EMP_NO"))
            query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO as code1 ,EMP_NAME as code2"));
        else if (field == QLatin1String("EMP_NAME"))
            query.addLine(QStringLiteral("SELECT EMPLOYEE.emp_name as code1 ,employee.EMP_No as code2"));
        else
            query.addLine(QStringLiteral("SELECT EMPLOYEE.NEW_IC as code1 ,employee.EMP_NAME as code2"));
        // This call has to supply the FROM and WHERE parts: the text so far is only a select list,
        // and the next line goes on with "and".
        AppendUserEmployees(query, context, {false, false});
        query.addLine(QStringLiteral("and (LAST_PAYMENT_DATE is Null or LAST_PAYMENT_DATE >=:Date)"));
        query.addLine(field == QLatin1String("EMP_NAME") ? QStringLiteral("order by EMPLOYEE.emp_name, EMPLOYEE.emp_no")
                                                         : QStringLiteral("order by EMPLOYEE.emp_no"));
        // Someone last paid before this date is not listed, while a null date counts as still
        // employed. With a start of 1 January 2024, a last payment on 31 December 2023 drops out
        // and one on 1 January 2024 stays.
        query.bind(QStringLiteral("Date"), context.YearStart());
    } else if (field == QLatin1String("PAY_TYPE")) {
        query.addLine(QStringLiteral("SELECT Value as Code1 ,\"DESC\" as Code2 FROM LIST where type=:PAYTYPE ORDER BY Value"));
        query.bind(QStringLiteral("PAYTYPE"), QStringLiteral("PAYTYPE"));
    } else if (field == QLatin1String("FUND")) {
        // A class can occur in several years, and the grouping folds the repeats into one row. A
        // class whose description differs between those years is still listed once for each
        // description.
        query.addLine(QStringLiteral("SELECT class as Code1 ,\"DESC\" as Code2 FROM fw_levy where \"YEAR\">=:YEAR "
                                     "group by class,\"desc\" ORDER BY class"));
        query.bind(QStringLiteral("YEAR"), context.IncomeYear);
    } else if (field == QLatin1String("PAY_GROUP")) {
        query.addLine(QStringLiteral("SELECT PAY_GROUP as Code1, PAY_GROUP as Code2 FROM PGRP_HDR WHERE \"YEAR\"=:YEAR "
                                     "ORDER BY PAY_GROUP"));
        query.bind(QStringLiteral("YEAR"), context.IncomeYearNo());
    } else {
        query.addLine(QStringLiteral("SELECT CODE as Code1 ,\"DESC\" as Code2 FROM CODE where CATEGORY=:CATEGORY "
                                     "ORDER BY CODE"));
        // The field code itself serves as the category, so DEP lists the CODE rows of category
        // DEP. An unknown code is no error here; it merely finds no rows unless such a category
        // exists.
        query.bind(QStringLiteral("CATEGORY"), field);
    }
    return query.open();
}

// Returns the condition's beginning, left open after "in (" for AdhocCondition to complete, or an
// empty text for an unknown field. The query that receives it must contain EMPLOYEE, or EMPSERV
// for the service fields, under these very names. EMP_NAME compares the employee number, so its
// values must be numbers, which are the second column of its list.
QString AdhocColumnPhrase(const QString& field)
{
    static const std::map<QString, QString> columns = {
        {QStringLiteral("EMP_NO"), QStringLiteral("EMPLOYEE.EMP_NO")},
        {QStringLiteral("EMP_NAME"), QStringLiteral("EMPLOYEE.emp_no")},
        {QStringLiteral("CLS"), QStringLiteral("EMPLOYEE.CLASSIFICATION_CODE")},
        {QStringLiteral("LOC"), QStringLiteral("EMPLOYEE.LOCATION_CODE")},
        {QStringLiteral("PAY_TYPE"), QStringLiteral("EMPLOYEE.PAY_TYPE")},
        {QStringLiteral("PAY_GROUP"), QStringLiteral("EMPLOYEE.PAY_GROUP")},
        {QStringLiteral("NEW_IC"), QStringLiteral("EMPLOYEE.NEW_IC")},
        {QStringLiteral("FUND"), QStringLiteral("EMPLOYEE.FUND_LEVY")},
        {QStringLiteral("BEN"), QStringLiteral("EMPLOYEE.BENEFIT_SCHEME")},
        {QStringLiteral("LSC"), QStringLiteral("EMPLOYEE.LEAVE_SCHEME")},
        {QStringLiteral("DEP"), QStringLiteral("EMPSERV.DEPARTMENT")},
        {QStringLiteral("CST"), QStringLiteral("EMPSERV.COST_CENTRE")},
        {QStringLiteral("SEC"), QStringLiteral("EMPSERV.SECTION")},
        {QStringLiteral("DIV"), QStringLiteral("EMPSERV.DIVISION")},
        {QStringLiteral("COM"), QStringLiteral("EMPSERV.COMPANY")},
        {QStringLiteral("CAT"), QStringLiteral("EMPSERV.CATEGORY")},
        {QStringLiteral("SVS"), QStringLiteral("EMPSERV.SERVICE_GRADE")},
        {QStringLiteral("TEN"), QStringLiteral("EMPSERV.TENURE_SERV")},
        {QStringLiteral("OCU"), QStringLiteral("EMPSERV.OCCUPATION")},
        {QStringLiteral("JOB"), QStringLiteral("EMPLOYEE.JOB_GRADE_CODE")},
    };
    const auto it = columns.find(field);
    // An empty code is NULL or '' in the database; both compare as '', so an exclusion keeps them.
    return it == columns.end() ? QString() : QStringLiteral(" COALESCE(") + it->second + QStringLiteral(", '') in (");
}

// For DEP with HR and IT the result reads: and COALESCE(EMPSERV.DEPARTMENT, '') in ('HR','IT'),
// and with `exclude` it starts with "and not". No values give an empty text, because "in ()" is
// not valid SQL.
QString AdhocCondition(const QString& field, const QStringList& values, bool exclude)
{
    const QString phrase = AdhocColumnPhrase(field);
    if (phrase.isEmpty() || values.isEmpty())
        return {};
    QStringList quoted;
    // The condition is kept as plain text and used in later queries, so the values cannot be bound
    // and have to be quoted here. A blank value trims to '' and thereby selects the employees
    // without a code.
    for (const QString& v : values)
        quoted << QuoteSqlText(v.trimmed());
    return (exclude ? QStringLiteral("and not ") : QStringLiteral("and ")) + phrase + quoted.join(QLatin1Char(','))
           + QLatin1Char(')');
}

AdhocOutcome ApplyAdhocSelection(db::Connection& conn, WorkingContext& context, const QString& field,
                                 const QStringList& values, bool exclude)
{
    // Every value is checked before anything is written, so a single bad one refuses the whole
    // selection.
    for (const QString& v : values)
        if (HasControlCharacter(v)) {
            AdhocOutcome refused;
            refused.notices.Error(QStringLiteral("A highlighted value holds a control character and cannot be selected."));
            return refused;
        }
    const QString condition = AdhocCondition(field, values, exclude);
    // With nothing to select, both the stored row and the context stay as they are, and no notice
    // is given.
    if (condition.isEmpty())
        return {};
    // The row is written before the context changes, so a refused write leaves the selection as it was.
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE ADHOC SET MEMO = :MEMO WHERE USERID = :USERID"));
    q.bind(QStringLiteral("MEMO"), condition);
    q.bind(QStringLiteral("USERID"), context.UserId);
    bool ok = q.exec();
    // Inserting only when the update matched no row avoids adding a second row for a user who has
    // one. The insert binds nothing itself: it relies on the MEMO and USERID values bound above,
    // so its placeholders must keep those names.
    if (ok && q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("INSERT INTO ADHOC (USERID, MEMO) VALUES (:USERID, :MEMO)"));
        ok = q.exec();
    }
    if (!ok) {
        AdhocOutcome failed;
        failed.notices.Error(q.lastError());
        return failed;
    }
    // Changes the caller's own context, so queries built from it afterwards see the new filter.
    context.QueryName = QStringLiteral("AD-HOC");
    context.SelectionFilter = condition;
    AdhocOutcome applied;
    applied.applied = true;
    applied.statusText = QStringLiteral("Query : ") + context.QueryName;
    return applied;
}

// A failed read and a user without a stored row both give an empty text; the database error is not
// passed on.
QString StoredAdhocCondition(db::Connection& conn, const QString& userId)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT MEMO FROM ADHOC WHERE USERID = :USERID"));
    q.bind(QStringLiteral("USERID"), userId);
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("MEMO"));
}

} // namespace shell
