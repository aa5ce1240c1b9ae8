/*
 * SetUp prepares the demo database and picks three employees, whose numbers the tests hand to
 * AddDocument. AddDocument inserts one IRASAPI row with its IRASAPI_DTL rows and returns the key
 * that ties them, which a test can use to alter the document afterwards. ReportRows condenses the
 * filled report table into strings that compare as a list.
 */
#pragma once
// Small API submissions over the demo company for the report and the cancellation: documents and
// detail rows written directly, with the status each test gives them.
#include "SubmissionDemo.h"

#include <QDateTime>

class ApiReviewDemo : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // queries below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        SetAsideDemoApiHistory(*conn);
        const QStringList employees = rows(QStringLiteral(
            "SELECT E.EMP_NO FROM EMPLOYEE E JOIN EMPSERV S ON S.EMP_NO = E.EMP_NO AND S.USERID = 'MASTER' "
            "WHERE E.TERMINATION_DATE IS NULL ORDER BY E.EMP_NO"));
        ASSERT_GE(employees.size(), 3);
        e1 = employees[0];
        e2 = employees[1];
        e3 = employees[2];
    }

    // A document of the submission with a detail row per employee; its RECORDID.
    qint64 AddDocument(const QString& submissionId, const QString& documentId, const QString& batch,
                       const QStringList& employees, const QString& status = QStringLiteral("Y"),
                       const QString& user = QStringLiteral("MASTER"))
    {
        exec(QStringLiteral("INSERT INTO IRASAPI (COMPANY_CODE, YEAR, SUBMISSIONID, BATCH, DOCUMENT_IND, DOCUMENTID, "
                            "REVISION, SUB_STATUS, USERID, IR8ATYPE, TOTAL, SUB_DATE) VALUES (NULL, '2022', :S, :B, 'O', "
                            ":D, 1, :ST, :U, 'C', :T, :SD)"),
             {{"S", submissionId}, {"B", batch}, {"D", documentId}, {"ST", status}, {"U", user},
              {"T", static_cast<int>(employees.size())},
              {"SD", status == QLatin1String("Y") ? QVariant(QStringLiteral("2023-02-01 10:20:30")) : QVariant()}});
        // Finds the row just inserted, provided keys grow and nothing else inserts in between.
        const qint64 recordId = rows(QStringLiteral("SELECT MAX(RECORDID) FROM IRASAPI")).value(0).toLongLong();
        for (const QString& e : employees)
            exec(QStringLiteral("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ID, ACTIVE, Type, GROSSWAGE, Revision) "
                                "VALUES (:R, :E, :ID, 'Y', 'C', 1234.5, 1)"),
                 {{"R", recordId}, {"E", e}, {"ID", QStringLiteral("S%1A").arg(e)}});
        return recordId;
    }

    // A row reads like e1/1.0/1110: employee, batch, then the IR8A, IR8S, A8A and A8B flags. A
    // NULL in one of these columns would make the whole string NULL.
    QStringList ReportRows()
    {
        return rows(QStringLiteral("SELECT EMPCODE || '/' || BATCH_NO || '/' || IR8A || IR8S || A8A || A8B FROM "
                                   "IRASAPI_REPORT WHERE USERID = 'MASTER' AND REPORT_NAME = 'RPT_IRASAPI' ORDER BY ROWID"));
    }

    QString e1, e2, e3;
};
