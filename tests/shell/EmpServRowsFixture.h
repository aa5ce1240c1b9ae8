#pragma once
// The work-row tests' company: the login's company with the demo's employees, work rows and pay
// progressions taken out, so that each test counts its own; the rows are read back as the user's.
#include "LoginFixture.h"

#include <QDate>
#include <gtest/gtest.h>

namespace logintest {

class EmpServRowsFixture : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The rows are counted over the whole table: of the test's own employees alone.
        empty({"EMPLOYEE", "EMPSERV", "EMP_PROS"});
    }

    void employee(const QString& no, const QVariant& dob, const QVariant& hired, const QVariant& terminated,
                  const QVariant& lastPay, const QString& occupation)
    {
        exec("INSERT INTO EMPLOYEE (EMP_NO, DOB, HIRED_DATE, TERMINATION_DATE, LAST_PAYMENT_DATE, OCCUPATION_CODE) "
             "VALUES (:NO, :DOB, :H, :T, :L, :O)",
             {{"NO", no}, {"DOB", dob}, {"H", hired}, {"T", terminated}, {"L", lastPay}, {"O", occupation}});
    }
    void progression(const QString& no, const QDate& effective, int id, const QString& occupation, double newSalary,
                     const QString& company)
    {
        exec("INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, ID, PROGRESSION_DATE, OCCUPATION, OLD_SALARY, "
             "INCREMENT_AMT, NEW_SALARY, COST_CENTRE, DEPARTMENT, CATEGORY, SECTION, COMPANY) "
             "VALUES (:NO, :E, :ID, :P, :O, :OLD, :INC, :NEW, 'CC1', 'FIN', 'STAFF', 'S1', :C)",
             {{"NO", no}, {"E", effective}, {"ID", id}, {"P", effective.addDays(-10)}, {"O", occupation},
              {"OLD", newSalary - 100}, {"INC", 100.0}, {"NEW", newSalary}, {"C", company}});
    }

    QVariantMap row(const QString& no, const QString& user = QStringLiteral("CLERK"))
    {
        db::Query q(*conn);
        q.setSql("SELECT * FROM EMPSERV WHERE EMP_NO = :NO AND USERID = :U");
        q.bind("NO", no);
        q.bind("U", user);
        EXPECT_TRUE(q.open());
        QVariantMap out;
        if (q.eof())
            return out;
        for (const QString& f : q.fieldNames())
            out[f.toUpper()] = q.value(f);
        return out;
    }

    int rowCount()
    {
        db::Query q(*conn);
        q.setSql("SELECT COUNT(*) FROM EMPSERV");
        EXPECT_TRUE(q.open());
        return q.value(0).toInt();
    }

};

} // namespace logintest
