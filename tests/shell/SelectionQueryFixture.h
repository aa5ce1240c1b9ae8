/*
 * Holds both sides of each selection check. The suite setup opens one company, adds to its rows
 * and reads ADMIN's employees into staff once; expected() then filters staff with a C++ predicate
 * while selected() lets the database filter the same rows with the context's SQL. storeLines()
 * writes a selection and build() turns it into the SQL that a test puts into the context before
 * calling selected(). The company, connection and staff are shared by the suite's tests, so a test
 * that changed employees would make staff stale.
 */
#pragma once
// The selection tests' company: the demo dictionary company, built once for the suite, with the
// user ADMIN's work rows and the employees as the test expects them selected.
#include "DemoCompanyFixture.h"
#include "shell/LoginTables.h"
#include "shell/SelectionQuery.h"
#include "shell/WorkingContext.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace selectiontest {

using shelltest::DemoCompanyFixture;

// An employee joined with ADMIN's work row. NULL columns arrive as empty strings, invalid dates or
// 0, so predicates must treat those values as "not filled in".
struct Emp {
    QString empNo, name, department, sex, fundLevy, hideWage, terminationStatus, company;
    QDate hired, lastPayment, terminated, confirmDue, dob;
    double age = 0, newSalary = 0;
    // False both for a flag other than T and for an employee with no EMPMISC row; a test that must
    // tell the two apart needs the employee number.
    bool ir21 = false;
};
using Pred = std::function<bool(const Emp&)>;

struct Line {
    QString status, field, type, op, value, status2, relation;
};

// The demo dictionary company, built once: the user ADMIN's work rows carry ages as the service
// refresh writes them, and one extra employee has a quote in the number and no EMPMISC row.
class SelectionQueryFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The demo must exist before the connection, and the inserts must come before the staff
        // query that reads them back.
        demo = new DemoCompanyFixture(db::Kind::Dictionary);
        ASSERT_TRUE(demo->ok()) << demo->error().toStdString();
        // release() hands the connection to the raw pointer, so TearDownTestSuite() has to delete
        // it.
        conn = demo->connect().release();
        DemoCompanyFixture::exec(*conn, "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, DEPARTMENT_CODE, SEX, HIRED_DATE, DOB) "
                                        "VALUES ('O''NEIL', 'Anne O''Neil', 'OPS', 'F', '2010-03-01', '1970-03-15')");
        DemoCompanyFixture::exec(*conn, "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT, COMPANY, NEW_SALARY) "
                                        "VALUES ('O''NEIL', 'ADMIN', 'OPS', 'DEMO', 4200)");
        // Runs after both inserts so that the extra employee gets an age too. Only the years
        // count: a birth date of 1970-03-15 gives 2022 - 1970 = 52.
        DemoCompanyFixture::exec(*conn, "UPDATE EMPSERV SET AGE = (SELECT 2022 - CAST(strftime('%Y', E.DOB) AS INTEGER) "
                                        "FROM EMPLOYEE E WHERE E.EMP_NO = EMPSERV.EMP_NO) WHERE USERID = 'ADMIN'");
        // The LEFT JOIN keeps the employee without an EMPMISC row; an inner join would lose that
        // case from staff.
        for (const QVariantMap& r : DemoCompanyFixture::rows(
                 *conn, "SELECT E.EMP_NO AS NO, E.EMP_NAME, E.DEPARTMENT_CODE, E.SEX, E.FUND_LEVY, E.HIDE_WAGE, "
                        "E.TERMINATION_STATUS, E.HIRED_DATE, E.LAST_PAYMENT_DATE, E.TERMINATION_DATE, "
                        "E.CONFIRM_DUE_DATE, E.DOB, S.AGE, S.NEW_SALARY, S.COMPANY, M.IR21 "
                        "FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO AND S.USERID = 'ADMIN' "
                        "LEFT JOIN EMPMISC M ON M.EMP_NO = E.EMP_NO")) {
            Emp e;
            e.empNo = r.value("NO").toString();
            e.name = r.value("EMP_NAME").toString();
            e.department = r.value("DEPARTMENT_CODE").toString();
            e.sex = r.value("SEX").toString();
            e.fundLevy = r.value("FUND_LEVY").toString();
            e.hideWage = r.value("HIDE_WAGE").toString();
            e.terminationStatus = r.value("TERMINATION_STATUS").toString();
            e.company = r.value("COMPANY").toString();
            e.hired = QDate::fromString(r.value("HIRED_DATE").toString(), Qt::ISODate);
            e.lastPayment = QDate::fromString(r.value("LAST_PAYMENT_DATE").toString(), Qt::ISODate);
            e.terminated = QDate::fromString(r.value("TERMINATION_DATE").toString(), Qt::ISODate);
            e.confirmDue = QDate::fromString(r.value("CONFIRM_DUE_DATE").toString(), Qt::ISODate);
            e.dob = QDate::fromString(r.value("DOB").toString(), Qt::ISODate);
            e.age = r.value("AGE").toDouble();
            e.newSalary = r.value("NEW_SALARY").toDouble();
            e.ir21 = r.value("IR21").toString() == "T";
            staff.push_back(e);
        }
        // A nearly empty staff list would let the comparisons pass without proving much.
        ASSERT_GT(staff.size(), 30u);
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the company it was opened on, and clearing staff keeps a
        // repeated run of the suite from appending the employees twice.
        delete conn;
        delete demo;
        staff.clear();
    }

    void SetUp() override
    {
        context.UserId = "ADMIN";
        db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                                  [] { return payroll::demoPasswords().securityTable; }});
    }

    // Sorted like selected(), so the two lists compare regardless of the order in which the
    // database returns rows.
    static QStringList expected(const Pred& pred)
    {
        QStringList out;
        for (const Emp& e : staff)
            if (pred(e))
                out << e.empNo;
        out.sort();
        return out;
    }

    // The employees an ordinary employee query of the user selects with the context's filters.
    QStringList selected(const QString& extra = {}) const
    {
        QStringList out;
        const QString sql = "SELECT EMPLOYEE.EMP_NO AS NO FROM EMPLOYEE,EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "
                            "EMPSERV.USERID = :USERID\n" + context.AccessFilter + "\n" + context.SelectionFilter + "\n" + extra;
        // Only USERID is bound, so the filters must carry their values in their own text. Each one
        // is empty or continues the WHERE clause with AND.
        for (const QVariantMap& r : DemoCompanyFixture::rows(*conn, sql, {}, {{"USERID", context.UserId}}))
            out << r.value("NO").toString();
        out.sort();
        return out;
    }

    static void storeLines(const QString& code, const std::vector<Line>& lines)
    {
        // Replaces the code's earlier lines, so a loop can reuse one code. Binding the values
        // below lets quotes and pieces of SQL reach the table exactly as a test wrote them.
        DemoCompanyFixture::exec(*conn, "DELETE FROM QUERY WHERE CODE = :C", {}, {{"C", code}});
        for (const Line& l : lines)
            DemoCompanyFixture::exec(*conn,
                                     "INSERT INTO QUERY (CODE, STATUS, FIELD, TYPE, OP, VALUE, STATUS2, RELATION) "
                                     "VALUES (:CODE, :S, :F, :T, :O, :V, :E, :R)",
                                     {}, {{"CODE", code}, {"S", l.status}, {"F", l.field}, {"T", l.type}, {"O", l.op},
                                          {"V", l.value}, {"E", l.status2}, {"R", l.relation}});
    }

    shell::SqlFragment build(const QString& code) { return shell::StoredQueryToSql(*conn, "QUERY", code, context); }

    inline static DemoCompanyFixture* demo = nullptr;
    inline static db::Connection* conn = nullptr;
    inline static std::vector<Emp> staff;
    shell::WorkingContext context;
};

} // namespace selectiontest
