// The review of API submissions without windows: the report rows of one submission, the submission
// list, and the cancellation of one employee with its audit row, all or nothing.
#include "ApiReviewFixture.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ApiCancellation.h"
#include "submission/ApiReport.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using ApiReport = ApiReviewDemo;

// ReportCompany stays empty, which selects the documents whose company is NULL, as AddDocument
// writes them.
ApiReportParams Submitted(const QString& submissionId)
{
    ApiReportParams p;
    p.ReportYear = QStringLiteral("2022");
    p.SubmissionId = submissionId;
    p.SubmittedOnly = QStringLiteral("Y");
    return p;
}

} // namespace

// Fills the report three times from the same documents, changing the status condition and then the
// employee filter. In the first run e1 has IR8A, IR8S and A8A in batch 0001, which fold into one
// line with the flags 1110, while its IR8A in batch 0002 gives a second line, 1000.
TEST_F(ApiReport, OneLinePerEmployeeAndBatchWithAFlagPerDocument)
{
    AddDocument("230201102030", "IR8A", "0001", {e1, e2});
    AddDocument("230201102030", "IR8S", "0001", {e1});
    AddDocument("230201102030", "A8A", "0001", {e1});
    AddDocument("230201102030", "IR8A", "0002", {e1});
    // This document matches the user, the submission and the status, yet the expected rows hold no
    // line for its employee code.
    AddDocument("230201102030", "A8B", "0003", {"XXXXXX@"});
    // Another submission, another user's documents of this one, and an unsubmitted one are not read.
    AddDocument("230101000000", "IR8A", "0001", {e3});
    AddDocument("230201102030", "IR8A", "0004", {e3}, "Y", "OTHER");
    AddDocument("230201102030", "IR8S", "0005", {e3}, "U");
    // A leftover of an earlier run: the fill has to remove this user's old rows and leave the row
    // of OTHER in place.
    exec("INSERT INTO IRASAPI_REPORT (REPORT_NAME, USERID, EMPCODE) VALUES ('RPT_IRASAPI', 'MASTER', 'OLD')");
    exec("INSERT INTO IRASAPI_REPORT (REPORT_NAME, USERID, EMPCODE) VALUES ('RPT_IRASAPI', 'OTHER', 'KEPT')");

    const RunResult r = FillApiReportTable(*conn, context, Submitted("230201102030"));
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    // The lines come by batch first and by employee within a batch, so e2 of batch 1 stands before
    // e1 of batch 2. The batch text 0001 reads back as the number 1.0.
    EXPECT_EQ(ReportRows(), QStringList({e1 + "/1.0/1110", e2 + "/1.0/1000", e1 + "/2.0/1000"}));
    EXPECT_EQ(rows("SELECT EMPCODE FROM IRASAPI_REPORT WHERE USERID = 'OTHER'"), QStringList{"KEPT"});
    // The employee's values beside the document's.
    EXPECT_EQ(rows("SELECT R.EMP_NAME = E.EMP_NAME AND R.DEPARTMENT_CODE IS E.DEPARTMENT_CODE AND R.HIRED_DATE = "
                   "E.HIRED_DATE AND R.TERMINATION_DATE IS NULL AND R.NRIC = 'S' || E.EMP_NO || 'A' AND R.SUB_DATE = "
                   "'2023-02-01 10:20:30' AND R.SUBMIT_BY = 'MASTER' AND R.BATCH_IND = 'O' FROM IRASAPI_REPORT R JOIN "
                   "EMPLOYEE E ON E.EMP_NO = R.EMPCODE WHERE R.USERID = 'MASTER' ORDER BY R.ROWID"),
              QStringList({"1", "1", "1"}));

    // Any status: the unsubmitted document counts too.
    ApiReportParams any = Submitted("230201102030");
    any.SubmittedOnly.clear();
    ASSERT_TRUE(FillApiReportTable(*conn, context, any).IsOk());
    // The new line is e3's unsubmitted IR8S of batch 0005, hence 0100. Batch 0004 stays out,
    // because dropping the status condition does not drop the one on the user.
    EXPECT_EQ(ReportRows(), QStringList({e1 + "/1.0/1110", e2 + "/1.0/1000", e1 + "/2.0/1000", e3 + "/5.0/0100"}));

    // An employee outside the user's selection is left out.
    context.SelectionFilter = QStringLiteral(" and (EMPLOYEE.EMP_NO <> '%1')").arg(e2);
    // This run asks for submitted documents again, so e3's line goes together with e2's. The rows
    // of the previous run are replaced, not added to.
    ASSERT_TRUE(FillApiReportTable(*conn, context, Submitted("230201102030")).IsOk());
    EXPECT_EQ(ReportRows(), QStringList({e1 + "/1.0/1110", e1 + "/2.0/1000"}));
}

// Both documents share submission, user and status and differ in company alone. An empty report
// company means the documents without a company, not those of all companies, so the first run must
// not show e2.
TEST_F(ApiReport, CompanyOfTheReportChoosesTheDocuments)
{
    AddDocument("230201102030", "IR8A", "0001", {e1});
    const qint64 other = AddDocument("230201102030", "IR8A", "0002", {e2});
    exec("UPDATE IRASAPI SET COMPANY_CODE = 'ACME' WHERE RECORDID = :R", {{"R", other}});
    ASSERT_TRUE(FillApiReportTable(*conn, context, Submitted("230201102030")).IsOk());
    EXPECT_EQ(ReportRows(), QStringList{e1 + "/1.0/1000"});
    ApiReportParams acme = Submitted("230201102030");
    acme.ReportCompany = QStringLiteral("ACME");
    ASSERT_TRUE(FillApiReportTable(*conn, context, acme).IsOk());
    EXPECT_EQ(ReportRows(), QStringList{e2 + "/2.0/1000"});
}

// The March document is inserted before the February one, so a list in insertion order would fail.
// The IR8S document of the same submission must not add a second entry, and the one with status U
// must add none.
TEST_F(ApiReport, SubmissionListHoldsSubmittedIr8aDocumentsOfAnyUserOldestFirst)
{
    AddDocument("230301000000", "IR8A", "0001", {e1}, "Y", "OTHER");
    // The update has no WHERE clause, so it must run before the next documents are added, or it
    // would change their dates too.
    exec("UPDATE IRASAPI SET SUB_DATE = '2023-03-01 00:00:00'");
    AddDocument("230201102030", "IR8A", "0001", {e1, e2});
    AddDocument("230201102030", "IR8S", "0001", {e1});
    AddDocument("230401000000", "IR8A", "0001", {e1}, "U");
    std::vector<ApiSubmissionChoice> choices;
    QString error;
    ASSERT_TRUE(LoadApiSubmissions(*conn, context, {}, choices, &error)) << error.toStdString();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].SubmissionId, "230201102030");
    EXPECT_EQ(choices[0].SubDate, QDateTime(QDate(2023, 2, 1), QTime(10, 20, 30)));
    // Comes from the TOTAL column, which AddDocument sets to the number of employees passed in.
    EXPECT_EQ(choices[0].Total, 2);
    EXPECT_EQ(choices[1].UserId, "OTHER");
    // The list still holds the two entries of the first call, so the empty result also shows that
    // the loader clears it.
    ASSERT_TRUE(LoadApiSubmissions(*conn, context, QStringLiteral("ACME"), choices, &error));
    EXPECT_TRUE(choices.empty());
}

namespace {

// Starts each test from one submission of three documents: e1 is in all of them, e2 in the IR8A
// document only. That lets a test see both what a cancellation of e1 changes and what it must
// leave alone.
class ApiCancel : public ApiReviewDemo {
protected:
    void SetUp() override
    {
        ApiReviewDemo::SetUp();
        if (HasFatalFailure())
            return;
        ir8a = AddDocument("230201102030", "IR8A", "0001", {e1, e2});
        ir8s = AddDocument("230201102030", "IR8S", "0001", {e1});
        a8a = AddDocument("230201102030", "A8A", "0001", {e1});
        // The submitter's write-back locked e1's Appendix 8A and adjustment rows with the IR8A document;
        // e1's own demo record stays out, so that only the locked rows are looked at.
        exec("DELETE FROM IRDX8A WHERE EMPCODE = :E", {{"E", e1}});
        exec("INSERT INTO IRDX8A (EMPCODE, YEAR, DOCUMENT, REVISION, RECORDID, SUB_DATE) VALUES "
             "(:E, '2022', 'O', 1, :R, '2023-02-01 10:20:30')", {{"E", e1}, {"R", ir8a}});
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID, SUB_DATE) VALUES "
             "(:E, '2022', 'C', 'O', 1, :R, '2023-02-01 10:20:30')", {{"E", e1}, {"R", ir8a}});
        // Differs from the row above in RECORDID and date only. It belongs to record 999, so a
        // cancellation that matched just employee, year and revision would wrongly unlock it.
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID, SUB_DATE) VALUES "
             "(:E, '2022', 'C', 'O', 1, 999, '2022-02-01 10:20:30')", {{"E", e1}});
        // The tests count and compare the whole audit table, so it has to start empty.
        exec("DELETE FROM AUDITDET");
    }

    // Gives one string per document that lists the employee, such as IR8A=Y. Ordering by RECORDID
    // keeps the order in which SetUp added the documents.
    QStringList Active(const QString& emp)
    {
        return rows("SELECT A.DOCUMENTID || '=' || D.ACTIVE FROM IRASAPI_DTL D JOIN IRASAPI A ON A.RECORDID = D.RECORDID "
                    "WHERE D.EMPCODE = :E ORDER BY A.RECORDID", {{"E", emp}});
    }

    qint64 ir8a = 0, ir8s = 0, a8a = 0;
};

} // namespace

TEST_F(ApiCancel, CancellingAnEmployeeDeactivatesEveryDocumentAuditsOnceAndUnlocksTheRecord)
{
    // A fixed time lets the audit row's date and time be compared exactly.
    const QDateTime now(QDate(2023, 3, 4), QTime(5, 6, 7));
    const RunResult r = CancelSubmissionEmployee(*conn, context, "230201102030", e1, now);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(Active(e1), QStringList({"IR8A=N", "IR8S=N", "A8A=N"}));
    EXPECT_EQ(Active(e2), QStringList{"IR8A=Y"});
    // CYCLE is expected empty, which shows as two bars in a row after the year. Reading the table
    // without a condition also proves that three deactivated documents leave a single audit row.
    EXPECT_EQ(rows("SELECT userid || '|' || PERIOD || '|' || COALESCE(CYCLE, '') || '|' || OPERATION || '|' || empcode "
                   "|| '|' || DATE || '|' || Time FROM AUDITDET"),
              QStringList{"MASTER|2022||Cancelled Submission Record Submission# : 230201102030|" + e1 +
                          "|2023-03-04|05:06:07"});
    // Unlocking sets RECORDID to 0, not to NULL, and clears SUB_DATE. COALESCE keeps the two
    // apart: a NULL key would read null/ here instead of 0/.
    EXPECT_EQ(rows("SELECT COALESCE(RECORDID, 'null') || '/' || COALESCE(SUB_DATE, '') FROM IRDX8A WHERE EMPCODE = :E "
                   "AND YEAR = '2022' AND DOCUMENT = 'O' AND REVISION = 1 AND SUB_DATE IS NULL", {{"E", e1}}),
              QStringList{"0/"});
    // Only the rows this document locked are unlocked.
    EXPECT_EQ(rows("SELECT RECORDID || '/' || COALESCE(SUB_DATE, '') FROM IR8A_ADJ WHERE EMPCODE = :E AND IRYEAR = '2022' "
                   "AND BATCH_IND = 'O' AND REVISION = 1 ORDER BY RECORDID", {{"E", e1}}),
              QStringList({"0/", "999/2022-02-01 10:20:30"}));

    // The next original preparation treats e1 as not submitted and e2 still as submitted.
    bool submitted = true;
    QString error;
    ASSERT_TRUE(IsAlreadySubmitted(*conn, context, "O", e1, "C", submitted, &error)) << error.toStdString();
    // The variable started as true, so the call itself must have written false.
    EXPECT_FALSE(submitted);
    ASSERT_TRUE(IsAlreadySubmitted(*conn, context, "O", e2, "C", submitted, &error));
    // Before this call the variable was false, so true is a fresh answer as well.
    EXPECT_TRUE(submitted);

    // Again: nothing left to cancel, no second audit row.
    ASSERT_TRUE(CancelSubmissionEmployee(*conn, context, "230201102030", e1, now).IsOk());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM AUDITDET"), QStringList{"1"});
}

// Makes the audit insert fail and checks that the cancellation reports the error and leaves no
// partial change behind.
TEST_F(ApiCancel, AFailedAuditRowLeavesEveryDocumentActive)
{
    // SQLite shows a temporary trigger only to the connection that created it, so the query must
    // use the connection that the cancellation runs on.
    QSqlQuery raw(conn->database());
    ASSERT_TRUE(raw.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON AUDITDET BEGIN SELECT RAISE(ABORT, 'audit refused'); END"))
        << raw.lastError().text().toStdString();
    // RAISE(ABORT) undoes just the failing insert. Changes made earlier in the same transaction
    // would stay unless the cancellation rolls them back, and that is what the checks below look
    // at.
    const RunResult r = CancelSubmissionEmployee(*conn, context, "230201102030", e1);
    ASSERT_TRUE(raw.exec("DROP TRIGGER refuse"));
    EXPECT_TRUE(r.IsError());
    EXPECT_TRUE(r.Message.contains("audit refused")) << r.Message.toStdString();
    EXPECT_EQ(Active(e1), QStringList({"IR8A=Y", "IR8S=Y", "A8A=Y"}));
    // The adjustment row still carries the key of the IR8A document, so its lock has survived too.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8A_ADJ WHERE EMPCODE = :E AND RECORDID = :R", {{"E", e1}, {"R", ir8a}}),
              QStringList{"1"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM AUDITDET"), QStringList{"0"});
}

// Of the documents from SetUp only the IR8A one may appear. Of the three added here, the first
// fails on its status, the second on its user, and the third passes although it gets a company.
TEST_F(ApiCancel, OnlyTheUsersSubmittedIr8aDocumentsOfTheYearAreListed)
{
    AddDocument("230301000000", "IR8A", "0001", {e3}, "U");
    AddDocument("230301000001", "IR8A", "0001", {e3}, "Y", "OTHER");
    const qint64 acme = AddDocument("230301000002", "IR8A", "0001", {e3});
    exec("UPDATE IRASAPI SET COMPANY_CODE = 'ACME' WHERE RECORDID = :R", {{"R", acme}});
    std::vector<QVariantMap> documents;
    QString error;
    ASSERT_TRUE(LoadSubmittedDocuments(*conn, context, documents, &error)) << error.toStdString();
    QList<qint64> ids;
    for (const auto& d : documents)
        ids << d.value("RECORDID").toLongLong();
    // Outside multi-company mode the company does not matter, so ACME's document is listed beside
    // the one without a company.
    EXPECT_EQ(ids, QList<qint64>({ir8a, acme}));
    // In multi-company mode, only the selected company's.
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("ACME");
    ASSERT_TRUE(LoadSubmittedDocuments(*conn, context, documents, &error));
    // One entry, not three: the loader replaces what the previous call left in the list. The size
    // is asserted first because the next line indexes into it.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].value("RECORDID").toLongLong(), acme);
}
