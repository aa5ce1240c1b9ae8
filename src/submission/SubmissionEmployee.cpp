/*
 * Copies the row a query stands on into a plain employee value, column by column. The query is
 * only read, so moving it from row to row is left to the caller.
 */
#include "SubmissionEmployee.h"

#include "common/TextPool.h"
#include "platform/db/Query.h"

SubmissionEmployee SubmissionEmployee::FromQuery(const db::Query& q, TextPool* codes)
{
    SubmissionEmployee e;
    const auto text = [&](const char* column) { return q.asString(QString::fromLatin1(column)); };
    // The pool may be null, and the text is then kept just as the query gives it.
    const auto code = [&](const char* column) { return codes ? codes->Share(text(column)) : text(column); };
    const auto date = [&](const char* column) { return q.asDate(QString::fromLatin1(column)); };
    e.EMP_NO = text("EMP_NO");
    e.EMP_NAME = text("EMP_NAME");
    e.NEW_IC = text("NEW_IC");
    e.INCOME_TAX_AC_NO = text("INCOME_TAX_AC_NO");
    e.EMP_PASS_AC_NO = text("EMP_PASS_AC_NO");
    e.PASSPORT_NO = text("PASSPORT_NO");
    e.FUND_AC_NO = text("FUND_AC_NO");
    e.ADDR1 = text("ADDR1");
    e.ADDR2 = text("ADDR2");
    e.ADDR3 = text("ADDR3");
    e.ADDRO1 = text("ADDRO1");
    e.ADDRO2 = text("ADDRO2");
    e.ADDRO3 = text("ADDRO3");
    e.OPOSTAL_CODE = text("OPOSTAL_CODE");
    e.POSTAL_CODE = text("POSTAL_CODE");
    // From here to MARITAL_STATUS the columns go through the pool, because their values repeat
    // from employee to employee. A new column with such values belongs in this group; one that
    // differs for each employee belongs with the plain texts above.
    e.IS_EA_OLD = code("IS_EA_OLD");
    e.FUND_LEVY = code("FUND_LEVY");
    e.CATEGORY = code("CATEGORY");
    e.NATIONAL_CODE = code("NATIONAL_CODE");
    e.PAY_GROUP = code("PAY_GROUP");
    e.OCCUPATION_CODE = code("OCCUPATION_CODE");
    e.OCCUPATION = code("OCCUPATION");
    e.CATEGORY_CODE = code("CATEGORY_CODE");
    e.DEPARTMENT_CODE = code("DEPARTMENT_CODE");
    e.BANK_ID = code("BANK_ID");
    e.SEX = code("SEX");
    e.MARITAL_STATUS = code("MARITAL_STATUS");
    e.DOB = date("DOB");
    e.PR_APPROVE_DATE = date("PR_APPROVE_DATE");
    e.HIRED_DATE = date("HIRED_DATE");
    e.ORIGINAL_HIRED_DATE = date("ORIGINAL_HIRED_DATE");
    e.TERMINATION_DATE = date("TERMINATION_DATE");
    e.LAST_PAYMENT_DATE = date("LAST_PAYMENT_DATE");
    return e;
}
