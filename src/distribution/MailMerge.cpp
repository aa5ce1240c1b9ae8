/*
 * Reads one employee into a MailEmployee and merges mail templates with it. The read fills a map
 * of tag values once, so that one employee can serve several templates without further queries.
 * The merge scans the template from left to right, copies plain text, replaces tags from that map
 * and evens out the line ends last.
 */
#include "distribution/MailMerge.h"

#include "platform/db/Connection.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace distribution {

MailEmployeeRead LocateMailEmployee(db::Connection& conn, const QString& empNo)
{
    db::PreparedQueries statements(conn);
    return LocateMailEmployee(statements, empNo);
}

MailEmployeeRead LocateMailEmployee(db::PreparedQueries& statements, const QString& empNo)
{
    MailEmployeeRead read;
    // Only the columns a mail uses: the employee table is wide, and every column read costs in a run
    // that locates each employee of the company.
    db::Query& q = statements.query(
        QStringLiteral("SELECT EMP_NO, EMP_NAME, E_PASS, EMAIL_AC_NO, TERMINATION_DATE, EMP_ALIAS, DEPARTMENT_CODE, "
                       "SEX_TITLE, NEW_IC, ADDR1, ADDR2, ADDR3, POSTAL_CODE FROM EMPLOYEE WHERE EMP_NO = :EMP_NO"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    if (!q.open()) {
        read.Error = q.lastError();
        return read;
    }
    // No row leaves Found false and Error empty, so callers must test both.
    if (!q.first())
        return read;
    MailEmployee& e = read.Employee;
    e.Found = true;
    const auto text = [&q](const char* field) { return q.asString(QString::fromLatin1(field)).trimmed(); };
    // Kept as stored, unlike the fields around it: the EMPLOYEE_NO tag carries the trimmed form.
    e.EmpNo = q.asString(QStringLiteral("EMP_NO"));
    e.EmpName = text("EMP_NAME");
    e.EPass = text("E_PASS");
    e.EmailAcNo = text("EMAIL_AC_NO");
    e.TerminationDate = q.asDate(QStringLiteral("TERMINATION_DATE"));
    const struct {
        const char* tag;
        const char* field;
    } tags[] = {{"EMPLOYEE_NAME", "EMP_NAME"}, {"EMPLOYEE_NO", "EMP_NO"},     {"MAIL_PASSWORD", "E_PASS"},
                {"ALIAS", "EMP_ALIAS"},        {"DEPARTMENT", "DEPARTMENT_CODE"}, {"GENDER_TITLE", "SEX_TITLE"},
                {"NRIC", "NEW_IC"},            {"ADDRESS1", "ADDR1"},         {"ADDRESS2", "ADDR2"},
                {"ADDRESS3", "ADDR3"},         {"POSTAL_CODE", "POSTAL_CODE"}};
    for (const auto& t : tags)
        e.Tags.insert(QString::fromLatin1(t.tag), text(t.field));
    return read;
}

// "Dear <#Employee_Name>," copies "Dear ", looks up EMPLOYEE_NAME, then goes on after ">" with the
// comma. Inserted values are not scanned again, so a value that contains "<#" stays as it is.
QString MergeMailTemplate(const QString& templateText, const MailEmployee& employee, const QDate& today)
{
    QString merged;
    int pos = 0;
    while (pos < templateText.size()) {
        const int open = templateText.indexOf(QLatin1String("<#"), pos);
        const int close = open < 0 ? -1 : templateText.indexOf(QLatin1Char('>'), open + 2);
        // With no further tag, or one that is never closed, the rest is copied literally and the
        // scan ends.
        if (close < 0) {
            merged += templateText.mid(pos);
            break;
        }
        merged += templateText.mid(pos, open - pos);
        const QString inside = templateText.mid(open + 2, close - open - 2).trimmed();
        int nameEnd = 0;
        // The name ends at the first character that is no letter, digit or underscore: "ALIAS
        // width=5" gives ALIAS.
        while (nameEnd < inside.size() && (inside[nameEnd].isLetterOrNumber() || inside[nameEnd] == QLatin1Char('_')))
            ++nameEnd;
        const QString name = inside.left(nameEnd).toUpper();
        if (name == QLatin1String("DATEFORMAT"))
            merged += QLocale(QLocale::English).toString(today, QStringLiteral("dd MMMM yyyy"));
        else
            merged += employee.Tags.value(name);
        pos = close + 1;
    }
    // The order matters: everything is brought to a single LF first, because expanding LF while CR
    // LF pairs remain would give CR CR LF. It runs after the merge, so line ends inside inserted
    // values are covered too.
    merged.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    merged.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    merged.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return merged;
}

} // namespace distribution
