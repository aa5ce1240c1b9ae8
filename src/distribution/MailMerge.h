#pragma once
// The employee a mail is built for and the merge of the profile's templates with that employee's
// tags.
#include <QDate>
#include <QMap>
#include <QString>

namespace db {
class Connection;
class PreparedQueries;
}

namespace distribution {

struct MailEmployee {
    bool Found = false;
    QString EmpNo;
    QString EmpName;
    QString EPass;
    QString EmailAcNo;
    QDate TerminationDate;
    // The merge tags' values by tag name in upper case.
    QMap<QString, QString> Tags;
};

struct [[nodiscard]] MailEmployeeRead {
    MailEmployee Employee;
    QString Error;  // a database error; a missing employee is not one (Found false)
};

MailEmployeeRead LocateMailEmployee(db::Connection& conn, const QString& empNo);
// The same through statements kept prepared for a run.
MailEmployeeRead LocateMailEmployee(db::PreparedQueries& statements, const QString& empNo);

// Replaces every "<#NAME ...>" tag (name in any case, anything after it up to ">" ignored) by the
// employee's value; an unknown name by nothing. DATEFORMAT is `today` as "dd mmmm yyyy" in English.
// Line ends become CR LF, as the text files and bodies of the mails carry them.
QString MergeMailTemplate(const QString& templateText, const MailEmployee& employee, const QDate& today);

} // namespace distribution
