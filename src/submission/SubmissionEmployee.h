#pragma once
// One row of a file run's employee selection: the EMPLOYEE columns the writers read and the user's
// EMPSERV occupation.
#include <QDate>
#include <QString>

class TextPool;
namespace db {
class Query;
}

struct SubmissionEmployee {
    QString EMP_NO;
    QString EMP_NAME;
    QString NEW_IC;
    QString INCOME_TAX_AC_NO;
    QString EMP_PASS_AC_NO;
    QString PASSPORT_NO;
    QString FUND_AC_NO;
    QString ADDR1, ADDR2, ADDR3;
    QString ADDRO1, ADDRO2, ADDRO3;
    QString OPOSTAL_CODE;
    QString POSTAL_CODE;
    QString IS_EA_OLD;
    QString FUND_LEVY;
    QString CATEGORY;  // EMPLOYEE.CATEGORY, the actual fund class
    QString NATIONAL_CODE;
    QString PAY_GROUP;
    QString OCCUPATION_CODE;
    QString OCCUPATION;  // EMPSERV.OCCUPATION of the user's row
    QString CATEGORY_CODE;
    QString DEPARTMENT_CODE;
    QString BANK_ID;
    QString SEX;
    QString MARITAL_STATUS;
    QDate DOB;
    QDate PR_APPROVE_DATE;
    QDate HIRED_DATE;
    QDate ORIGINAL_HIRED_DATE;
    QDate TERMINATION_DATE;
    QDate LAST_PAYMENT_DATE;

    // The current row of a query; columns the query does not select stay empty. With `codes`, the
    // code and flag columns, which many employees have alike, share the pool's texts.
    static SubmissionEmployee FromQuery(const db::Query& query, TextPool* codes = nullptr);
};
