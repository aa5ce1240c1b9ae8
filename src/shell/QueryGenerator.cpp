/*
 * Checks, copies, deletes and activates stored selections, each a QUERYHD header with its QUERY
 * condition lines under one code. CheckQuery and UseQuery both turn the lines into SQL through
 * StoredQueryToSql; the first only tries the condition out, the second writes it into the caller's
 * WorkingContext. SaveQueryAs and DeleteQuery touch both tables, so each runs in a transaction
 * that is rolled back when a step fails.
 */
#include "shell/QueryGenerator.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/SelectionQuery.h"
#include "shell/SqlText.h"
#include "shell/UserEmployees.h"

namespace shell {

namespace {

// The line columns SaveQueryAs copies. CODE is supplied separately, and ID is left out so that a
// copied line does not carry the id of its source.
const QStringList LineColumns = {QStringLiteral("USERID"),  QStringLiteral("OPTION"),      QStringLiteral("FIELDNO"),
                                 QStringLiteral("STATUS"),  QStringLiteral("STATUS2"),     QStringLiteral("DESCRIPTION"),
                                 QStringLiteral("OP"),      QStringLiteral("VALUE"),       QStringLiteral("RELATION"),
                                 QStringLiteral("FIELD"),   QStringLiteral("TYPE")};

bool run(db::Query& q, const QString& sql, const QVariantMap& binds)
{
    q.setSql(sql);
    q.bindAll(binds);
    return q.exec();
}

} // namespace

QString NewQueryCodeRefusal(const QString& code)
{
    // The reserved words are compared exactly, in upper case; SaveQueryAs upper-cases its code
    // before it asks.
    if (code == QLatin1String("AD-HOC"))
        return QStringLiteral("AD-HOC is the reserved code, please use other code to create the query.");
    if (code.trimmed().isEmpty())
        return QStringLiteral("Invalid blank Query code!");
    if (HasControlCharacter(code))
        return QStringLiteral("The query code holds a control character.");
    if (code == QLatin1String("ALL") || code == QLatin1String("TERM") || code == QLatin1String("CONF")
        || code == QLatin1String("HIRE"))
        return QStringLiteral("Reserved Code!");
    return {};
}

bool DeleteEmptyQueryLines(db::Connection& conn, const QString& code)
{
    // NULL and blanks both count as empty: a line with FIELDNO NULL, VALUE "  " and FIELD NULL
    // goes, while the same line with FIELD "SEX" stays.
    db::Query q(conn);
    // A line that still names a field is kept even without a value or field number.
    return run(q, QStringLiteral("DELETE FROM QUERY WHERE CODE = :CODE AND COALESCE(TRIM(VALUE), '') = '' "
                                 "AND COALESCE(FIELDNO, 0) = 0 AND COALESCE(TRIM(FIELD), '') = ''"),
               {{QStringLiteral("CODE"), code}});
}

bool CheckQuery(db::Connection& conn, const WorkingContext& context, const QString& code, Notices& notices, bool cleanUp)
{
    // Cleaning comes first so that empty lines take no part in the condition built next. The
    // deletion stays in effect even if the condition is then refused.
    if (cleanUp && !DeleteEmptyQueryLines(conn, code))
        return false;
    const SqlFragment fragment = StoredQueryToSql(conn, QStringLiteral("QUERY"), code, context);
    if (!fragment.ok()) {
        notices.Error(fragment.error);
        return false;
    }
    // The candidate condition stands in for the current selection.
    WorkingContext candidate = context;
    // Set on a copy, so testing a selection never changes the one the caller is using.
    candidate.SelectionFilter = fragment.sql;
    db::Query test(conn);
    test.setSql(QStringLiteral("select EMPLOYEE.PAY_GROUP,EMPLOYEE.HIRED_DATE,EMPLOYEE.LAST_PAYMENT_DATE,"
                               "employee.emp_no,employee.emp_name"));
    AppendUserEmployees(test, candidate, {true, false});
    // Opening the statement is the whole test; the rows are not read, and an empty result passes
    // too.
    if (test.open())
        return true;
    notices.Error(test.lastError() + QStringLiteral(" Invalid Query String Found ! ") + test.sql());
    return false;
}

QString SaveQueryAs(db::Connection& conn, const QString& code, const QString& answer, Notices& notices)
{
    // Cut and upper-cased before the checks, so they see the code as it will be stored:
    // "payrollteam" becomes "PAYROLLT", and "ad-hoc" is refused as "AD-HOC".
    const QString newCode = answer.left(8).toUpper();
    // The copy stores lines under the new code, so it is held to the rules of a new query.
    const QString refusal = NewQueryCodeRefusal(newCode);
    if (!refusal.isEmpty()) {
        notices.Message(refusal);
        return {};
    }
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT CODE FROM QUERYHD WHERE CODE = :CODE"));
    q.bind(QStringLiteral("CODE"), newCode);
    if (!q.open()) {
        notices.Error(q.lastError());
        return {};
    }
    if (!q.eof()) {
        notices.Message(QStringLiteral("Duplicated Query Code!"));
        return {};
    }
    // One list fills both %1 places of the line copy, which keeps the target and source columns in
    // step.
    const QString lineColumns = LineColumns.join(QLatin1Char(','));
    const QVariantMap binds{{QStringLiteral("NEW"), newCode}, {QStringLiteral("OLD"), code}};
    db::Transaction tx(conn);
    // The chain stops at the first failure, so the commit is reached only after both inserts
    // succeeded. The lines are copied in ID order, the order LoadQueryLines reads them in.
    const bool ok =
        tx.isOpen()
        && run(q, QStringLiteral("INSERT INTO QUERYHD (CODE, DESCRIPTION, USERID, OPTION) SELECT :NEW, DESCRIPTION, "
                                 "USERID, OPTION FROM QUERYHD WHERE CODE = :OLD"), binds)
        && run(q, QStringLiteral("INSERT INTO QUERY (CODE,%1) SELECT :NEW,%1 FROM QUERY WHERE CODE = :OLD ORDER BY ID")
                      .arg(lineColumns), binds)
        && tx.commit();
    if (ok)
        return newCode;
    // An empty statement error means the transaction itself failed to open or commit, so the
    // connection's text is used. It is read before the rollback, which is a further database
    // action.
    const QString error = q.lastError().isEmpty() ? conn.lastError() : q.lastError();
    tx.rollback();
    notices.Error(error);
    return {};
}

bool DeleteQuery(db::Connection& conn, const QString& code, Notices& notices)
{
    db::Query q(conn);
    const QVariantMap binds{{QStringLiteral("CODE"), code}};
    db::Transaction tx(conn);
    const bool ok = tx.isOpen() && run(q, QStringLiteral("DELETE FROM QUERY WHERE CODE = :CODE"), binds)
                    && run(q, QStringLiteral("DELETE FROM QUERYHD WHERE CODE = :CODE"), binds) && tx.commit();
    if (ok)
        return true;
    const QString error = q.lastError().isEmpty() ? conn.lastError() : q.lastError();
    tx.rollback();
    notices.Error(error);
    return false;
}

QString UseQuery(db::Connection& conn, WorkingContext& context, const QString& code, const QString& description,
                 Notices& notices)
{
    // The condition is built before any field of the context is written, so a refusal can return
    // early.
    const SqlFragment fragment = StoredQueryToSql(conn, QStringLiteral("QUERY"), code, context);
    if (!fragment.ok()) {
        notices.Error(fragment.error);
        return {};
    }
    context.QueryName = code + (context.AccessFilter.isEmpty() ? QString() : QStringLiteral(" (AR)"));
    // Replaces the former selection instead of narrowing it. With an access filter set, code
    // "SALES" gives the name "SALES (AR)" and the returned text "Query: SALES (AR)".
    context.SelectionFilter = fragment.sql + context.CompanyFilter;
    context.QueryDescription = description;
    return QStringLiteral("Query: ") + context.QueryName;
}

} // namespace shell
