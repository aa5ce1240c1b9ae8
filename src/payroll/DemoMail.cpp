/*
 * Fills in the mail side of the demo data: one sender profile with three message texts, then a
 * password for each employee and an address for all but the last. The statements that change data
 * go through one helper, which supplies the table passwords and passes on the error text. The
 * employee rows have to exist beforehand, since they are updated here and not inserted. Port and
 * SSL mode are set by a separate call, which changes nothing while the schema lacks those columns.
 */
#include "payroll/DemoMail.h"

#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace payroll {

namespace {

// The keys of values are the placeholder names without their colon. Both tables get the
// administrator password whichever one the statement uses, so callers need not pass it. The error
// text is written only when the caller gave a pointer.
bool run(db::Connection& conn, const QString& sql, const QVariantMap& values, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(values);
    for (const char* table : {"EMAILPROFILE", "EMPLOYEE"})
        q.setTablePassword(QString::fromLatin1(table), demoPasswords().admin);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace

bool writeDemoMailRows(db::Connection& conn, QString* error)
{
    const QString memo = QStringLiteral(
        "<#DATEFORMAT>\r\n\r\nDear <#GENDER_TITLE> <#EMPLOYEE_NAME> (<#EMPLOYEE_NO>),\r\n\r\n"
        "Attached is your Form IR8A for the year 2022. Open it with your mail password.\r\n\r\nPayroll, <#DEPARTMENT>");
    const QString memo2 = QStringLiteral(
        "Dear <#GENDER_TITLE> <#EMPLOYEE_NAME>,\r\n\r\nYour mail password is <#MAIL_PASSWORD>.\r\n\r\nPayroll");
    const QString memo3 = QStringLiteral("<#EMPLOYEE_NO> <#EMPLOYEE_NAME> <#NRIC>\r\nPassword: <#MAIL_PASSWORD>\r\n"
                                         "<#ADDRESS1>\r\n<#ADDRESS2>\r\n<#ADDRESS3>");
    if (!run(conn,
             QStringLiteral("INSERT INTO EMAILPROFILE (USERID, IP, NAME, EMAIL, PWD, DATAPATH, PROTOCAL, DESC1, DESC2, "
                            "MEMO, MEMO2, MEMO3, LOGIN_REQUIRED) VALUES (:USERID, :IP, :NAME, :EMAIL, :PWD, :DATAPATH, "
                            ":PROTOCAL, :DESC1, :DESC2, :MEMO, :MEMO2, :MEMO3, :LOGIN_REQUIRED)"),
             {{QStringLiteral("USERID"), QStringLiteral("payroll")},
              {QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
              {QStringLiteral("NAME"), QStringLiteral("payroll")},
              {QStringLiteral("EMAIL"), QStringLiteral("payroll@demo.test")},
              {QStringLiteral("PWD"), QString()},
              {QStringLiteral("DATAPATH"), QStringLiteral("C:\\temp")},
              {QStringLiteral("PROTOCAL"), QStringLiteral("2")},
              {QStringLiteral("DESC1"), QStringLiteral("Form IR8A 2022")},
              {QStringLiteral("DESC2"), QStringLiteral("Your mail password")},
              {QStringLiteral("MEMO"), memo},
              {QStringLiteral("MEMO2"), memo2},
              {QStringLiteral("MEMO3"), memo3},
              {QStringLiteral("LOGIN_REQUIRED"), QStringLiteral("FALSE")}},
             error))
        return false;

    // The numbers are read into a list before the first update, so no row changes while the result
    // set is being stepped through, and the size of the list tells which employee is the last.
    db::Query employees(conn);
    employees.setSql(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
    employees.setTablePassword(QStringLiteral("EMPLOYEE"), demoPasswords().admin);
    if (!employees.open()) {
        if (error)
            *error = employees.lastError();
        return false;
    }
    QStringList numbers;
    for (bool on = employees.first(); on; on = employees.next())
        numbers << employees.asString(QStringLiteral("EMP_NO"));
    // The last employee has no address, so the window's list shows one missing.
    for (int i = 0; i < numbers.size(); ++i) {
        // The product is worked out in 64 bits: 7919 * 104729 is 829348951, so the third
        // employee's product, 2488046853, no longer fits a 32-bit int. The remainder has at most
        // eight digits and is padded with leading zeros to exactly eight.
        const QString password = QString::number((static_cast<qint64>(i + 1) * 7919 * 104729 + 4242) % 100000000)
                                     .rightJustified(8, QLatin1Char('0'));
        const QString address = i + 1 < numbers.size() ? numbers[i] + QStringLiteral("@demo.test") : QString();
        if (!run(conn, QStringLiteral("UPDATE EMPLOYEE SET E_PASS = :E_PASS, EMAIL_AC_NO = :EMAIL WHERE EMP_NO = :EMP_NO"),
                 {{QStringLiteral("E_PASS"), password},
                  {QStringLiteral("EMAIL"), address},
                  {QStringLiteral("EMP_NO"), numbers[i]}},
                 error))
            return false;
    }
    return true;
}

bool completeDemoMailProfile(db::Connection& conn, QString* error)
{
    // Missing columns count as success, so the call does no harm before the upgrade. Both are
    // needed because a single statement sets them together.
    if (!db::hasColumn(conn, QStringLiteral("EMAILPROFILE"), QStringLiteral("PORT_NO")) ||
        !db::hasColumn(conn, QStringLiteral("EMAILPROFILE"), QStringLiteral("SSLMODE")))
        return true;
    return run(conn, QStringLiteral("UPDATE EMAILPROFILE SET PORT_NO = 2525, SSLMODE = 'None'"), {}, error);
}

} // namespace payroll
