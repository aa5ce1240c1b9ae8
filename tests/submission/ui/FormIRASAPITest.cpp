// "IRAS API Submission" over the demo company: a Generate stores the batch's documents and its
// chunk documents under one submission id and leaves no file; a second Generate finds nobody; a
// validation error stores nothing; the environment label and the production date.
#include "../SubmissionDemo.h"
#include "payroll/DemoCompanyWriter.h"
#include "platform/report/RecordingOutput.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ui/FormIRASAPI.h"
#include "support/IncomeTaxLayoutChecker.h"
#include "support/ScriptedUi.h"
#include "platform/paths/Paths.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ApiConsole : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        CreateApiTables(*conn);
        exec(QStringLiteral("DELETE FROM IRASAPI_SETUP WHERE CODE = 'API_URL'"));
        exec(QStringLiteral("INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES ('API_URL', :U)"), {{"U", ApiProductionUrl}});
        // The master user logs on without a row of its own; the console keeps its folder in one.
        exec(QStringLiteral("INSERT INTO PASS (ID, USER_NAME, IRAS_EXPORT_FOLDER) VALUES ('MASTER', 'Master', :F)"), {{"F", Folder()}});
    }

    QString Folder() const { return env.path() + QStringLiteral("/api/"); }

    std::unique_ptr<TFormIRASAPI> MakeConsole()
    {
        auto console = std::make_unique<TFormIRASAPI>(*conn, context, [] { return QDate(2023, 1, 3); });
        console->chkIR21->setChecked(false);
        return console;
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    report::OutputGuard output;
};

} // namespace

TEST_F(ApiConsole, AGenerateStoresEveryDocumentOfItsBatchUnderOneSubmission)
{
    auto console = MakeConsole();
    EXPECT_EQ(console->edtFolder->text(), Folder());
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    const QStringList written = rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' AND IR8A = 1"));
    ASSERT_GE(written.size(), 10);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT SUBMISSIONID) FROM IRASAPI")), QStringList{"1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT BATCH || '/' || DOCUMENTID || '/' || SUB_STATUS FROM IRASAPI ORDER BY RECORDID")),
              QStringList({"0001/IR8A/U", "0001/IR8S/U", "0001/A8A/U", "0001/A8B/U", "0002/A8B/U"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT TOTAL FROM IRASAPI WHERE DOCUMENTID = 'IR8A'")), QStringList{QString::number(written.size())});
    EXPECT_EQ(rows(QStringLiteral("SELECT D.EMPCODE FROM IRASAPI_DTL D JOIN IRASAPI A ON A.RECORDID = D.RECORDID "
                                  "WHERE A.BATCH = '0002'")),
              QStringList{"XXXXXX@"});
    // The detail rows carry the tax records' values.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL D JOIN IRASAPI A ON A.RECORDID = D.RECORDID AND "
                                  "A.DOCUMENTID = 'IR8A' JOIN IR8AR R ON R.EMPCODE = D.EMPCODE AND R.USERID = 'MASTER' AND "
                                  "R.TYPE = 'C' WHERE ABS(D.GROSSWAGE - R.GROSSWAGE) < 0.00005 AND D.ACTIVE = 'Y'")),
              QStringList{QString::number(written.size())});
    // The stored IR8A text is the checked file with its line ends spelled out.
    const QString text = rows(QStringLiteral("SELECT DOCUMENTDATA FROM IRASAPI WHERE DOCUMENTID = 'IR8A'")).value(0);
    const QByteArray file = text.toLatin1().replace("\\r\\n", "\r\n");
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::Ir8a, file);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(console->LabelIR8ACOUNT->text(), QString::number(written.size()));
    EXPECT_TRUE(console->BtnGenerate->isEnabled());

    // Submitted, nobody is planned again; an inactive detail row plans its employee alone.
    exec(QStringLiteral("UPDATE IRASAPI SET SUB_STATUS = 'Y'"));
    ui->clear();
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages(), QStringList{ApiNothingMessage});
    exec(QStringLiteral("UPDATE IRASAPI_DTL SET ACTIVE = 'N' WHERE EMPCODE = :E"), {{"E", written[0]}});
    ui->clear();
    console->BtnGenerateClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER'")), QStringList{written[0]});
    EXPECT_EQ(rows(QStringLiteral("SELECT TOTAL FROM IRASAPI WHERE DOCUMENTID = 'IR8A' AND SUB_STATUS = 'U'")), QStringList{"1"});
}

TEST_F(ApiConsole, AnAmendmentStoresOnlyItsIr8aAndAppendix8aDocuments)
{
    const QString amended = rows(QStringLiteral("SELECT MIN(E.EMP_NO) FROM EMPLOYEE E JOIN IRDX8A X ON X.EMPCODE = E.EMP_NO "
                                                "AND X.YEAR = '2022'")).value(0);
    ASSERT_FALSE(amended.isEmpty());
    exec(QStringLiteral("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID, GROSSWAGE) VALUES "
                        "(:E, '2022', 'C', 'A', 2, 0, 100)"),
         {{"E", amended}});
    auto console = MakeConsole();
    console->wwDBComboBoxBATCH->setCurrentIndex(console->wwDBComboBoxBATCH->findData(QStringLiteral("2")));
    ASSERT_EQ(console->GetSelectedBatchInd(), "A");
    console->BtnGenerateClick();
    // The demo's own pending amendment of revision 2 is planned beside the planted one.
    EXPECT_TRUE(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' AND BATCH_IND = 'A'")).contains(amended));
    const QStringList documents = rows(QStringLiteral("SELECT DOCUMENTID || '/' || DOCUMENT_IND || '/' || REVISION FROM IRASAPI "
                                                      "ORDER BY RECORDID"));
    ASSERT_FALSE(documents.isEmpty()) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(documents.first(), "IR8A/A/2");
    for (const QString& d : documents)
        EXPECT_TRUE(d.startsWith("IR8A/") || d.startsWith("A8A/")) << d.toStdString();
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
}

TEST_F(ApiConsole, AValidationErrorStoresNothingAndLeavesNoFile)
{
    const QString someone = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE WHERE COALESCE(IS_EA_OLD, '') <> 'F'")).value(0);
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '000000' WHERE EMP_NO = :E"), {{"E", someone}});
    auto console = MakeConsole();
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages().last(), ValidationErrorsMessage) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(console->LabelIR8ACOUNT->text(), "0");
}

TEST_F(ApiConsole, TheProductionAddressBeforeItsDateDisablesBothSteps)
{
    TFormIRASAPI early(*conn, context, [] { return QDate(2021, 1, 5); });
    EXPECT_EQ(early.Label_Version->text(), "(API Production)");
    EXPECT_FALSE(early.GroupBox2->isEnabled());
    EXPECT_FALSE(early.GroupBox3->isEnabled());
    EXPECT_EQ(ui->messages(), QStringList{"IRAS API & IRAS CorpPass API submission will only be available from 6th Jan 2021."});
    exec(QStringLiteral("UPDATE IRASAPI_SETUP SET PARAMETER = :U WHERE CODE = 'API_URL'"), {{"U", ApiSandboxUrl}});
    TFormIRASAPI sandbox(*conn, context, [] { return QDate(2021, 1, 5); });
    EXPECT_EQ(sandbox.Label_Version->text(), "(API Sandbox Testing)");
    EXPECT_TRUE(sandbox.GroupBox2->isEnabled());
    EXPECT_EQ(sandbox.Label_Version->styleSheet(), "color: red;");
}

TEST_F(ApiConsole, TheExportFolderIsKeptAndAChosenFolderReplacesIt)
{
    exec(QStringLiteral("UPDATE PASS SET IRAS_EXPORT_FOLDER = NULL WHERE ID = 'MASTER'"));
    {
        auto console = MakeConsole();
        EXPECT_EQ(console->edtFolder->text(), paths::join(IncomeTaxOutputFolder(), QStringLiteral("API/")));
        ui->onFolder(QString());
        console->btn1Click();
        EXPECT_EQ(console->edtFolder->text(), paths::join(IncomeTaxOutputFolder(), QStringLiteral("API/")));
        ui->onFolder(env.path() + QStringLiteral("/chosen"));
        console->btn1Click();
        EXPECT_EQ(console->edtFolder->text(), env.path() + QStringLiteral("/chosen/"));
        console->reject();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT IRAS_EXPORT_FOLDER FROM PASS WHERE ID = 'MASTER'")),
              QStringList{env.path() + QStringLiteral("/chosen/")});
}

namespace {

// The demo company scaled to 450 employees: three batches of the API plan.
class LargeApiConsole : public ApiConsole {
protected:
    static void SetUpTestSuite()
    {
        payroll::DemoOptions options;
        options.employees = 450;
        install = new testing_payroll::DemoInstall(options);
        ASSERT_TRUE(install->ok()) << install->error().toStdString();
        auto admin = install->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(admin->isConnected()) << admin->lastError().toStdString();
        generation_test::AddUpgradeColumns(*admin);
        QString error;
        ASSERT_TRUE(payroll::completeDemoCastAfterUpgrade(*admin, &error)) << error.toStdString();
    }
};

} // namespace

TEST_F(LargeApiConsole, FourHundredFiftyEmployeesGiveThreeBatchesOfOneSubmission)
{
    auto console = MakeConsole();
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT BATCH_NO || ':' || COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER' "
                                  "GROUP BY BATCH_NO ORDER BY BATCH_NO")),
              QStringList({"1:200", "2:200", "3:" + QString::number(rows(QStringLiteral(
                                                                     "SELECT COUNT(*) - 400 FROM IRASAPI_TEMP WHERE USERID = 'MASTER'"))
                                                                     .value(0)
                                                                     .toInt())}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT SUBMISSIONID) FROM IRASAPI")), QStringList{"1"});
    // Each batch's IR8A document holds the employees written for it, with their detail rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT A.BATCH || ':' || A.TOTAL || ':' || (SELECT COUNT(*) FROM IRASAPI_DTL D WHERE "
                                  "D.RECORDID = A.RECORDID) FROM IRASAPI A WHERE A.DOCUMENTID = 'IR8A' ORDER BY A.BATCH")),
              rows(QStringLiteral("SELECT printf('%04d', BATCH_NO) || ':' || COUNT(*) || ':' || COUNT(*) FROM IRASAPI_TEMP "
                                  "WHERE USERID = 'MASTER' AND IR8A = 1 GROUP BY BATCH_NO ORDER BY BATCH_NO")));
    EXPECT_GE(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER' AND BATCH_NO = 3")).value(0).toInt(), 40);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(console->LabelIR8ACOUNT->text(),
              rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER' AND IR8A = 1")).value(0));
}

TEST_F(LargeApiConsole, AValidationErrorInTheSecondBatchLeavesNoDocumentOfTheGenerate)
{
    // The 250th employee of the plan's order falls in batch 2.
    const QString second = rows(QStringLiteral("SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO "
                                               "WHERE S.USERID = 'MASTER' AND COALESCE(E.IS_EA_OLD, '') <> 'F' AND "
                                               "(E.LAST_PAYMENT_DATE IS NULL OR E.LAST_PAYMENT_DATE >= '2022-01-01') "
                                               "ORDER BY S.EMP_NO LIMIT 1 OFFSET 250"))
                               .value(0);
    ASSERT_FALSE(second.isEmpty());
    exec(QStringLiteral("UPDATE EMPLOYEE SET POSTAL_CODE = '000000' WHERE EMP_NO = :E"), {{"E", second}});
    auto console = MakeConsole();
    console->BtnGenerateClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT BATCH_NO FROM IRASAPI_TEMP WHERE EMPCODE = :E"), {{"E", second}}), QStringList{"2"});
    EXPECT_EQ(ui->messages().last(), ValidationErrorsMessage) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL")), QStringList{"0"});
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
}
