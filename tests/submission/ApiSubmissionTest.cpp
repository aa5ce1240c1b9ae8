// The submitter hand-off: the log row's JSON text byte for byte, the 15 arguments, the first line of
// the outcome for each exit code, and what a run left behind counted from the database.
#include "SubmissionDemo.h"
#include "platform/db/Connection.h"
#include "shell/WorkingContext.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ApiSubmission.h"

#include <gtest/gtest.h>

namespace {

// The expected JSON texts below spell out this address and the client id, so a change here has to
// be made there as well.
const QString ProductionUrl = QStringLiteral("https://apiservices.iras.gov.sg/iras/prod/EmpIncomeRecords/submit");
const QString ClientId = QStringLiteral("0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");

// The NRIC, the company and the client secret stay unset. The JSON must still carry them as empty
// strings, not drop them.
ApiSubmitSettings Settings(const QString& user)
{
    ApiSubmitSettings s;
    s.UserId = user;
    s.IRASYear = QStringLiteral("2022");
    s.BatchInd = QStringLiteral("O");
    s.APIUrl = ProductionUrl;
    s.APIClientID = ClientId;
    return s;
}

} // namespace

// Compares the whole text, including the blanks around each colon and the lack of one after each
// comma, so a JSON writer with other spacing would fail although its output means the same.
TEST(ApiSubmitJson, OneLineOfEightMembersWithTheirValuesEscaped)
{
    const struct {
        const char* label;
        ApiSubmitSettings settings;
        QString expected;
    } cases[] = {
        {"no company, no NRIC", Settings(QStringLiteral("MASTER")),
         QStringLiteral("{\"UserId\" : \"MASTER\",\"NRIC\" : \"\",\"CompanyCode\" : \"\",\"IRASYear\" : \"2022\","
                        "\"BatchInd\" : \"O\",\"APIUrl\" : \"https://apiservices.iras.gov.sg/iras/prod/EmpIncomeRecords/submit\","
                        "\"APIClientID\" : \"0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0\",\"APIClientSecret\" : \"\"}")},
        {"quote and backslash", Settings(QStringLiteral("O\"B\\R")),
         QStringLiteral("{\"UserId\" : \"O\\\"B\\\\R\",\"NRIC\" : \"\",\"CompanyCode\" : \"\",\"IRASYear\" : \"2022\","
                        "\"BatchInd\" : \"O\",\"APIUrl\" : \"https://apiservices.iras.gov.sg/iras/prod/EmpIncomeRecords/submit\","
                        "\"APIClientID\" : \"0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0\",\"APIClientSecret\" : \"\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ApiSubmitJson(c.settings), c.expected);
    }
    // Fills the members that the cases above leave empty. Only the start of the text is compared,
    // since the address and the client members after it do not change.
    ApiSubmitSettings company = Settings(QStringLiteral("U1"));
    company.CompanyCode = QStringLiteral("CO 1");
    company.Nric = QStringLiteral("S1234567D");
    company.BatchInd = QStringLiteral("A");
    EXPECT_TRUE(ApiSubmitJson(company).startsWith(
        "{\"UserId\" : \"U1\",\"NRIC\" : \"S1234567D\",\"CompanyCode\" : \"CO 1\",\"IRASYear\" : \"2022\",\"BatchInd\" : \"A\","));
    EXPECT_EQ(JsonEscaped(QStringLiteral("a\tb\nc\rd") + QChar(1)), "a\\tb\\nc\\rd\\u0001");
}

// Pins the order and the escaping of the argument list. A blank is written as %sb and a single
// quote as %q, so the filter's 'HR A' arrives as %qHR%sbA%q.
TEST(SubmitterArguments, FifteenEntriesEscapedWhereTheContractSays)
{
    // The test never opens this connection; it sets the path alone, from which the first two
    // arguments are cut.
    db::Connection conn(QStringLiteral("arguments"));
    conn.setConnectPath(QStringLiteral("/srv/kovra data/COMPANY/DEMO/DEMO.ADD"));
    shell::WorkingContext context;
    context.UserId = QStringLiteral("MASTER");
    context.IncomeYear = QStringLiteral("2022");
    context.SelectionFilter = QStringLiteral(" AND EMPLOYEE.DEPARTMENT_CODE = 'HR A'");
    SubmitterCall call;
    call.LogId = 17;
    call.Run.SubmissionId = QStringLiteral("230103140500");
    call.Run.BatchInd = QStringLiteral("O");
    call.Run.Kind = QStringLiteral("C");
    call.Run.Revision = 1;
    call.TaxAgent = QStringLiteral("false");
    // The connect path splits into its folder and the file name without extension. The fifth and
    // sixth entries come from no value set in this test. An empty company keeps its <COMPANY> tag
    // and an empty proxy keeps its place, so the positions do not shift.
    const QStringList expected{"/srv/kovra%sbdata/COMPANY/DEMO",
                               "DEMO",
                               "MASTER",
                               "17",
                               "2",
                               "9.7.3",
                               "<QUERY>%sbAND%sbEMPLOYEE.DEPARTMENT_CODE%sb=%sb%qHR%sbA%q",
                               "O",
                               "<COMPANY>",
                               "2022",
                               "1",
                               "C",
                               "230103140500",
                               "false",
                               ""};
    EXPECT_EQ(SubmitterArguments(conn, context, call), expected);

    // A company, an amendment of revision 2 with the supplement, a tax agent behind a proxy; a
    // Windows connect path keeps its separators.
    conn.setConnectPath(QStringLiteral("C:\\KOVRA\\COMPANY\\ACME CO\\ACME CO.add"));
    context.SelectedCompany = QStringLiteral("O'NEIL");
    call.Run.BatchInd = QStringLiteral("A");
    call.Run.Revision = 2;
    call.Run.Kind = QStringLiteral("L");
    call.TaxAgent = QStringLiteral("true");
    call.ProxySetting = QStringLiteral("http://proxy:8080");
    const QStringList second = SubmitterArguments(conn, context, call);
    // Stops the test before the index checks below could read past the end of a shorter list.
    ASSERT_EQ(second.size(), 15);
    // The path is cut at the last backslash, and the lower-case .add counts as a database file
    // just like .ADD above.
    EXPECT_EQ(second[0], "C:\\KOVRA\\COMPANY\\ACME%sbCO");
    EXPECT_EQ(second[1], "ACME%sbCO");
    EXPECT_EQ(second[7], "A");
    EXPECT_EQ(second[8], "<COMPANY>O%qNEIL");
    EXPECT_EQ(second[10], "2");
    EXPECT_EQ(second[11], "L");
    EXPECT_EQ(second[13], "true");
    EXPECT_EQ(second[14], "http://proxy:8080");

    // A connect path that is a folder stays whole.
    conn.setConnectPath(QStringLiteral("/srv/COMPANY/DEMOFT"));
    // The last part has no .ADD extension, so it is not taken for a file name and cut off.
    EXPECT_EQ(CompanyDatabaseFolder(conn), "/srv/COMPANY/DEMOFT");
}

// Codes 0 to 6 each have a line of their own, and the higher ones tried here are reported with
// their number. A crash outweighs the code: 0 with the crash flag must not read as completed.
TEST(SubmitOutcome, TheFirstLineFollowsTheExitCode)
{
    const struct {
        int code;
        bool crashed;
        const char* line;
    } cases[] = {
        {0, false, "IRAS submission completed."},
        {1, false, "IRAS submission completed, but IRAS rejected some documents."},
        {2, false, "IRAS submission could not start."},
        {3, false, "IRAS submission stopped: IRAS could not be reached or did not answer."},
        {4, false, "IRAS submission stopped by a database error."},
        {5, false, "IRAS submission cancelled."},
        {6, false, "Another IRAS API submission is running for this company."},
        {7, false, "The IRAS submitter ended abnormally (exit code 7)."},
        {255, false, "The IRAS submitter ended abnormally (exit code 255)."},
        {0, true, "The IRAS submitter ended abnormally (exit code 0)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubmitOutcomeFirstLine(c.code, c.crashed), c.line) << c.code << c.crashed;
    // The message is the line for the exit code, the two counts and then the text from the log,
    // each on its own line.
    ApiSubmitOutcome outcome;
    outcome.ExitCode = 1;
    outcome.Accepted = 4;
    outcome.NotSubmitted = 3;
    outcome.Msg = QStringLiteral("Batch 0001: rejected by IRAS: wrong");
    EXPECT_EQ(SubmitOutcomeMessage(outcome), "IRAS submission completed, but IRAS rejected some documents.\n"
                                             "Documents accepted : 4\nDocuments not submitted : 3\n"
                                             "Batch 0001: rejected by IRAS: wrong");
    // Without a log text the message ends right after the second count, with no empty line behind
    // it.
    outcome.Msg.clear();
    EXPECT_TRUE(SubmitOutcomeMessage(outcome).endsWith("Documents not submitted : 3"));
}

namespace {

// Holds the run whose documents are counted. The defaults of Document match its submission and
// indicator, so a test passes an argument only where a row should differ.
class ApiSubmitRecords : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        run.SubmissionId = QStringLiteral("230103140500");
        run.BatchInd = QStringLiteral("O");
        run.Kind = QStringLiteral("C");
    }

    // Writes a document row without detail rows. An empty code is stored as NULL, which the update
    // in the test below relies on to find the documents that have no status code.
    void Document(const QString& status, const QString& code = {}, const QString& user = QStringLiteral("MASTER"),
                  const QString& submission = QStringLiteral("230103140500"), const QString& company = {},
                  const QString& ind = QStringLiteral("O"))
    {
        exec(QStringLiteral("INSERT INTO IRASAPI (COMPANY_CODE, YEAR, SUBMISSIONID, DOCUMENT_IND, DOCUMENTID, SUB_STATUS, USERID, "
                            "IR8ATYPE, IRAS_STATUSCODE) VALUES (:C, '2022', :S, :I, 'IR8A', :ST, :U, 'C', :CODE)"),
             {{"C", company}, {"S", submission}, {"I", ind}, {"ST", status}, {"U", user}, {"CODE", code.isEmpty() ? QVariant() : code}});
    }

    int ToSend()
    {
        // Starts at -1, which no test expects, so a call that leaves the count untouched cannot
        // pass for a real result. The check is an EXPECT because a fatal assertion cannot be used
        // in a function that returns a value.
        int count = -1;
        QString error;
        EXPECT_TRUE(CountDocumentsToSend(*conn, context, run, count, &error)) << error.toStdString();
        return count;
    }

    ApiDocumentRun run;
};

} // namespace

// Adds two documents that count and six that each miss one condition, so a dropped condition would
// raise the total above 2.
TEST_F(ApiSubmitRecords, DocumentsToSendAreTheGeneratesOwnStillUnsentAndAnswered)
{
    EXPECT_EQ(ToSend(), 0);
    // This document, without a code, and the next one, rejected with 400, are the two that count.
    // UNKNOWN keeps the third out although its status is still U. The others fail on status, user,
    // submission, company and indicator, in that order.
    Document(QStringLiteral("U"));
    Document(QStringLiteral("U"), QStringLiteral("400"));
    Document(QStringLiteral("U"), QStringLiteral("UNKNOWN"));
    Document(QStringLiteral("Y"), QStringLiteral("200"));
    Document(QStringLiteral("U"), {}, QStringLiteral("OTHER"));
    Document(QStringLiteral("U"), {}, QStringLiteral("MASTER"), QStringLiteral("230103140501"));
    Document(QStringLiteral("U"), {}, QStringLiteral("MASTER"), QStringLiteral("230103140500"), QStringLiteral("CO2"));
    Document(QStringLiteral("U"), {}, QStringLiteral("MASTER"), QStringLiteral("230103140500"), {}, QStringLiteral("A"));
    EXPECT_EQ(ToSend(), 2);
    // Marks MASTER's documents without a code as sent. Some of them were not counted before, so
    // the total falls by just one and the document with code 400 remains.
    exec(QStringLiteral("UPDATE IRASAPI SET SUB_STATUS = 'Y' WHERE IRAS_STATUSCODE IS NULL AND USERID = 'MASTER'"));
    EXPECT_EQ(ToSend(), 1);
    // Before any Generate there is no submission id and nothing to send.
    run.SubmissionId.clear();
    // An empty submission id gives zero with no error, which ToSend checks as well.
    EXPECT_EQ(ToSend(), 0);
}

// Follows a log row from its creation to the outcome read back from it, then reads single settings
// with and without a stored row.
TEST_F(ApiSubmitRecords, TheOutcomeReadsTheLogRowAndCountsTheSubmissionsDocuments)
{
    Document(QStringLiteral("Y"));
    Document(QStringLiteral("Y"));
    Document(QStringLiteral("U"), QStringLiteral("400"));
    // Belongs to the same submission but to another user, so Accepted must be 2 and not 3.
    Document(QStringLiteral("Y"), {}, QStringLiteral("OTHER"));
    qint64 logId = 0;
    QString error;
    // The call hands back the key of the new row in logId. STATUS is still NULL at this point,
    // which the query below shows as a dash.
    ASSERT_TRUE(WriteSubmitLog(*conn, context.UserId, QStringLiteral("{}"), logId, &error)) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT USER_ID || '|' || ARGUMENT || '|' || COALESCE(STATUS, '-') FROM IRASAPI_LOG WHERE ID = :I"),
                   {{"I", logId}}),
              QStringList{"MASTER|{}|-"});
    // Stands in for the submitter, which is not started here: the outcome takes its status and
    // message from these two columns, while the counts come from the document rows.
    exec(QStringLiteral("UPDATE IRASAPI_LOG SET STATUS = 'PARTIAL', MSG = 'Batch 0001: rejected' WHERE ID = :I"), {{"I", logId}});
    ApiSubmitOutcome outcome;
    ASSERT_TRUE(ReadSubmitOutcome(*conn, context, logId, run.SubmissionId, outcome, &error)) << error.toStdString();
    EXPECT_EQ(outcome.Status, "PARTIAL");
    EXPECT_EQ(outcome.Msg, "Batch 0001: rejected");
    EXPECT_EQ(outcome.Accepted, 2);
    EXPECT_EQ(outcome.NotSubmitted, 1);

    // With the table empty, the first read below meets a setting that has no row.
    exec(QStringLiteral("DELETE FROM IRASAPI_SETUP"));
    // Starts with a value so that the check can tell a cleared result from an untouched one. A
    // missing setting is no error: the call succeeds and returns an empty string.
    QString clientId = QStringLiteral("x");
    ASSERT_TRUE(ReadApiSetting(*conn, QStringLiteral("API_CLIENTID"), clientId, &error));
    EXPECT_TRUE(clientId.isEmpty());
    // Two settings are stored, so the second read also shows that the value is picked by its code.
    exec(QStringLiteral("INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES ('API_URL', :U), ('API_CLIENTID', :C)"),
         {{"U", ProductionUrl}, {"C", ClientId}});
    ASSERT_TRUE(ReadApiSetting(*conn, QStringLiteral("API_CLIENTID"), clientId, &error));
    EXPECT_EQ(clientId, ClientId);
}
