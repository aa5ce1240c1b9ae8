/*
 * Supplies the e-mail window's data: the grid of employees with stored documents, the Select All
 * lists, the preview files and the mail passwords. Every employee query here draws on
 * AppendUserEmployees with the same filters, so the grid, the selections, the previews and the
 * password run cover employees by the same rights. Condition text from the query converters is
 * appended to a WHERE clause already begun, and so has to be blank or start with AND. Where
 * documents are read, the SQL term for the selected company and its bind must go together.
 * Database errors come back in the result's Error or as a failed run, except in ProfileProtocol,
 * which returns an empty string.
 */
#include "distribution/EmailList.h"

#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "shell/UserEmployees.h"
#include "shell/WorkingContext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace distribution {

namespace {

// The stored documents the grid, the e-mail date and the preview read: the year's, and with a
// company selected only that company's, NULL and '' alike.
QString companyTerm(const shell::WorkingContext& context, const QString& table)
{
    // Without a selected company the term vanishes and documents of all companies count. COALESCE
    // gives a NULL code the value '', so the comparison has a defined result for it.
    return context.SelectedCompany.isEmpty()
               ? QString()
               : QStringLiteral(" AND (COALESCE(%1.COMPANY_CODE, '') = :COMPANY_CODE) ").arg(table);
}

// Makes the same test as companyTerm, so that the parameter is bound exactly when the SQL holds
// its placeholder. Call it for each query that uses that term.
void bindCompany(db::Query& q, const shell::WorkingContext& context)
{
    if (!context.SelectedCompany.isEmpty())
        q.bind(QStringLiteral("COMPANY_CODE"), context.SelectedCompany);
}

// Shared by all employee queries below; a query with other filters would let the grid and the
// selections disagree about who is listed.
constexpr shell::UserEmployeeFilters MailableFilters{.selection = false};

// "AND <column> IN" the employees the user may see: the access and hide-wage filters apply, the
// selection in force does not (the window lists every employee of the user's rights).
void appendMailableTerm(db::Query& q, const shell::WorkingContext& context, const QString& column)
{
    q.addLine(QStringLiteral(" AND ") + column + QStringLiteral(" IN (SELECT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context, MailableFilters);
    q.addLine(QStringLiteral(")"));
}

// Reads the whole list, or with feedback as much of it as the user allows.
EmployeeSelection readSelection(db::Query& q, RunFeedback* feedback)
{
    EmployeeSelection s;
    // Leaves before BeginProgress, so a failed query never opens a progress display that nobody
    // ends.
    if (!q.open()) {
        s.Error = q.lastError();
        return s;
    }
    if (feedback)
        feedback->BeginProgress(q.recordCount(), QString());
    for (bool on = q.first(); on; on = q.next()) {
        const QString number = q.asString(QStringLiteral("EMP_NO"));
        if (feedback) {
            feedback->SetProgressText(QStringLiteral("Process Employee# ") + number);
            // A stop by the user is not an error: the numbers read so far are returned and the
            // current employee is not among them.
            if (!feedback->StepProgress())
                break;
        }
        s.EmpNos << number;
    }
    if (feedback)
        feedback->EndProgress();
    return s;
}

} // namespace

// The guard for a sort column that goes into the SQL as text and cannot be bound. The case of the
// given name does not matter.
bool IsEmailGridOrderField(const QString& field)
{
    static const QStringList fields = {QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"),
                                       QStringLiteral("EMAIL_AC_NO"), QStringLiteral("DEPARTMENT_CODE")};
    return fields.contains(field.toUpper());
}

void EmailGridQuery(db::Query& q, const shell::WorkingContext& context, const QString& queryCondition,
                    const QString& orderField)
{
    // Used only to see which table the condition names; the condition itself goes in unchanged. A
    // blank condition names neither table and adds nothing.
    const QString upper = queryCondition.toUpper();
    q.addLine(QStringLiteral("select employee.email_ac_no, employee.department_code, "));
    q.addLine(QStringLiteral("employee.emp_name, employee.emp_no, employee.e_pass, employee.company_code "));
    q.addLine(QStringLiteral("From   EMPLOYEE employee "));
    // Documents are tested through IN and not joined to the outer query, so an employee with
    // several documents still gives one row.
    q.addLine(QStringLiteral("where  employee.emp_no in (Select empserv.emp_no from EMPSERV empserv, E_IRAS E_IRAS  "));
    q.addLine(QStringLiteral("where "));
    q.addLine(QStringLiteral(" empserv.emp_no=E_IRAS.empno and (empserv.USERID=:USERID)  and (E_IRAS.year=:year) "));
    if (!context.SelectedCompany.isEmpty())
        q.addLine(companyTerm(context, QStringLiteral("E_IRAS")));
    // EMPSERV is in scope only inside this subselect, so a condition on its columns must be placed
    // before the closing bracket.
    if (upper.contains(QLatin1String("EMPSERV")))
        q.addLine(queryCondition + QLatin1Char(' '));
    q.addLine(QStringLiteral(" ) "));
    if (upper.contains(QLatin1String("EMPLOYEE")))
        q.addLine(queryCondition);
    q.addLine(QStringLiteral(" AND "));
    // COALESCE lets one test drop both a NULL and an empty address.
    q.addLine(QStringLiteral("(COALESCE(employee.email_ac_no, '') <> '')"));
    appendMailableTerm(q, context, QStringLiteral("employee.emp_no"));
    q.addLine(QStringLiteral("order by"));
    // An unknown sort field falls back to EMP_NO without an error.
    q.addLine(QStringLiteral("employee.") + (IsEmailGridOrderField(orderField) ? orderField.toUpper() : QStringLiteral("EMP_NO")));
    q.bind(QStringLiteral("year"), context.IncomeYear);
    bindCompany(q, context);
}

EmailGrid LoadEmailGrid(db::Connection& conn, const shell::WorkingContext& context, const QString& queryCondition,
                        const QString& orderField)
{
    EmailGrid grid;
    // The column may be missing from the table, in which case the date query is neither built nor
    // run and the dates stay invalid.
    grid.HasSendDate = db::hasColumn(conn, QStringLiteral("E_IRAS"), QStringLiteral("SEND_DATE"));
    db::Query q(conn);
    EmailGridQuery(q, context, queryCondition, orderField);
    // Stored before the query is opened, so the caller has the statement even when it fails.
    grid.Sql = q.sql();
    if (!q.open()) {
        grid.Error = q.lastError();
        return grid;
    }
    db::Query dates(conn);
    // Prepared once and run again for each grid row. LIMIT 1 takes the date of the first document
    // by type and company, so one date stands for all of the employee's documents of the year.
    if (grid.HasSendDate)
        dates.setSql(QStringLiteral("SELECT SEND_DATE FROM E_IRAS WHERE EMPNO = :EMPNO AND YEAR = :YEAR")
                     + companyTerm(context, QStringLiteral("E_IRAS"))
                     + QStringLiteral(" ORDER BY EMPNO, YEAR, TYPE, COMPANY_CODE LIMIT 1"));
    for (bool on = q.first(); on; on = q.next()) {
        EmailGridRow row{q.asString(QStringLiteral("email_ac_no")), q.asString(QStringLiteral("department_code")),
                         q.asString(QStringLiteral("emp_name")),    q.asString(QStringLiteral("emp_no")),
                         q.asString(QStringLiteral("e_pass")),      q.asString(QStringLiteral("company_code")),
                         QDate()};
        if (grid.HasSendDate) {
            // The binds of the row before are dropped first, so the company has to be bound again
            // on each pass.
            dates.clearBinds();
            dates.bind(QStringLiteral("EMPNO"), row.EmpNo);
            dates.bind(QStringLiteral("YEAR"), context.IncomeYear);
            bindCompany(dates, context);
            if (!dates.open()) {
                grid.Error = dates.lastError();
                // The rows already read are discarded, so an error never comes with a partly
                // filled grid.
                grid.Rows.clear();
                return grid;
            }
            // An employee without a matching document keeps the invalid date set above.
            if (!dates.eof())
                row.SendDate = dates.asDate(QStringLiteral("SEND_DATE"));
        }
        grid.Rows.push_back(row);
    }
    return grid;
}

// Applies the current rights to rows loaded earlier, keeping their order. Of rows A, B and C,
// where A is permitted, B exists but is no longer permitted and C has been deleted, A and C
// remain.
MailableRows KeepMailableRows(db::Connection& conn, const shell::WorkingContext& context,
                              const std::vector<EmailGridRow>& rows)
{
    MailableRows kept;
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context, MailableFilters);
    if (!q.open()) {
        kept.Error = q.lastError();
        return kept;
    }
    QSet<QString> mailable;
    for (bool on = q.first(); on; on = q.next())
        mailable.insert(q.asString(QStringLiteral("EMP_NO")));
    // A row whose employee is gone altogether stays: the run stops at it with its own message.
    db::Query all(conn);
    // Read without any filter, to tell a deleted employee from one the user may not see; the first
    // query leaves out both.
    all.setSql(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE"));
    if (!all.open()) {
        kept.Error = all.lastError();
        return kept;
    }
    QSet<QString> existing;
    for (bool on = all.first(); on; on = all.next())
        existing.insert(all.asString(QStringLiteral("EMP_NO")));
    for (const EmailGridRow& row : rows)
        if (mailable.contains(row.EmpNo) || !existing.contains(row.EmpNo))
            kept.Rows.push_back(row);
    return kept;
}

// Runs without progress, so it cannot be stopped halfway, and gives the numbers in no particular
// order.
EmployeeSelection SelectByQuery(db::Connection& conn, const shell::WorkingContext& context, const QString& condition)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("select EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context, MailableFilters);
    q.addLine(condition);
    return readSelection(q, nullptr);
}

EmployeeSelection SelectByQueryWithProgress(db::Connection& conn, const shell::WorkingContext& context,
                                            const QString& condition, RunFeedback& feedback)
{
    db::Query q(conn);
    q.addLine(QStringLiteral("select EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(q, context, MailableFilters);
    q.addLine(condition);
    // Sorted so that the progress text moves through the numbers in order and a stopped run holds
    // the first part of the list.
    q.addLine(QStringLiteral("order by EMPLOYEE.EMP_NO"));
    return readSelection(q, &feedback);
}

QString ProfileProtocol(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("Select PROTOCAL from EMAILPROFILE ORDER BY ") + db::insertionOrder(conn) + QStringLiteral(" LIMIT 1"));
    // A failed query and an empty table look the same to the caller: both give an empty string.
    if (!q.open() || q.eof())
        return {};
    return q.asString(QStringLiteral("PROTOCAL")).trimmed();
}

// Keeps ASCII letters and digits only, so the result can be part of a file name without
// separators: "A-001/7" becomes "A0017". Accented letters are dropped, not replaced.
QString KeepAlphanumeric(const QString& text)
{
    QString kept;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            kept += c;
    }
    return kept;
}

QString DocumentTypeName(const QString& type)
{
    static const QStringList names = {QStringLiteral("IR8A"), QStringLiteral("IR8S"), QStringLiteral("AP8A"),
                                      QStringLiteral("PAYHIS"), QStringLiteral("AP8B")};
    bool ok = false;
    const int n = type.trimmed().toInt(&ok);
    // Types count from 1 and the list from 0, so "1" gives IR8A and "4" gives PAYHIS. The range
    // test comes before the index; text that is no number and numbers outside 1 to 5 give an empty
    // name.
    return ok && n >= 1 && n <= 5 ? names[n - 1] : QString();
}

PreviewFiles WritePreviewFiles(db::Connection& conn, const shell::WorkingContext& context, const QString& empNo,
                               const QString& folder)
{
    PreviewFiles files;
    db::Query q(conn);
    q.addLine(QStringLiteral("SELECT TYPE, REPORT FROM E_IRAS WHERE EMPNO = :EMPNO AND YEAR = :YEAR")
              + companyTerm(context, QStringLiteral("E_IRAS")));
    // A row kept from before the rights changed previews nothing of an employee the user may not see.
    appendMailableTerm(q, context, QStringLiteral("E_IRAS.EMPNO"));
    q.addLine(QStringLiteral("ORDER BY EMPNO, YEAR, TYPE, COMPANY_CODE"));
    q.bind(QStringLiteral("EMPNO"), empNo);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    bindCompany(q, context);
    if (!q.open()) {
        files.Error = q.lastError();
        return files;
    }
    for (bool on = q.first(); on; on = q.next()) {
        // Employee "A-001" with type 1 gives "A001IR8A.pdf"; an unknown type leaves only the
        // number before the ending.
        const QString path = QDir(folder).filePath(KeepAlphanumeric(empNo)
                                                   + DocumentTypeName(q.asString(QStringLiteral("TYPE")))
                                                   + QStringLiteral(".pdf"));
        QFile file(path);
        // The folder must already exist, since opening a file does not create it. An older file of
        // the same name is emptied first.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(q.value(QStringLiteral("REPORT")).toByteArray()) < 0) {
            // Writing stops at the first file that fails, while Paths still names those finished
            // before it.
            files.Error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
            return files;
        }
        files.Paths << path;
    }
    return files;
}

MailPasswordsResult GenerateMailPasswords(db::Connection& conn, const shell::WorkingContext& context)
{
    MailPasswordsResult result;
    // Replaces only the RunResult part of the result and sets the count to 0, because updates made
    // before the failure are not committed and must not be reported.
    const auto fail = [&result](const QString& message) {
        static_cast<RunResult&>(result) = RunResult::Failure(message);
        result.Count = 0;
        return result;
    };
    // An employee outside the user's rights keeps the password the other officers' mails use.
    db::Query employees(conn);
    // DISTINCT makes each employee get one password and count once, even if the filters yield the
    // number more than once.
    employees.addLine(QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO"));
    shell::AppendUserEmployees(employees, context, MailableFilters);
    employees.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
    if (!employees.open())
        return fail(employees.lastError());
    // All passwords change together: any return before the commit below leaves the updates
    // uncommitted.
    db::Transaction tx(conn);
    if (!tx.isOpen())
        return fail(conn.lastError());
    db::Query update(conn);
    update.setSql(QStringLiteral("UPDATE EMPLOYEE SET E_PASS = :E_PASS WHERE EMP_NO = :EMP_NO"));
    for (bool on = employees.first(); on; on = employees.next()) {
        // Drawn from the operating system's generator. The bound is exclusive, so the draw runs
        // from 0 to 99999999 and fits eight digits.
        const quint32 draw = QRandomGenerator::system()->bounded(100000000u);
        update.clearBinds();
        // Kept as text with leading zeros, so a draw of 4217 is stored as "00004217" and every
        // password has eight characters.
        update.bind(QStringLiteral("E_PASS"), QString::number(draw).rightJustified(8, QLatin1Char('0')));
        update.bind(QStringLiteral("EMP_NO"), employees.asString(QStringLiteral("EMP_NO")));
        if (!update.exec())
            return fail(update.lastError());
        ++result.Count;
    }
    if (!tx.commit())
        return fail(conn.lastError());
    return result;
}

QString MailPasswordsMessage(int count)
{
    return QString::number(count) + QStringLiteral(" Mail Passwords generated.");
}

bool PasswordRowVisible(const QString& empNo, const QDate& terminationDate, const QDate& today, bool passwordEditMode,
                        const QSet<QString>& gridEmployees, const QSet<QString>& sentList)
{
    // Only whole months count: with today 15 March 2024, a termination on 29 February 2024 hides
    // the row, while 1 March 2024 or any later date does not. An invalid date means no
    // termination.
    if (terminationDate.isValid() &&
        (terminationDate.year() < today.year() ||
         (terminationDate.year() == today.year() && terminationDate.month() < today.month())))
        return false;
    // The two lists are never combined: edit mode looks only at the grid's employees, the other
    // mode only at the sent list.
    return passwordEditMode ? gridEmployees.contains(empNo) : sentList.contains(empNo);
}

} // namespace distribution
