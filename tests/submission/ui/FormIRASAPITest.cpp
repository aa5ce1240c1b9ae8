// "IRAS API Submission" over the demo company: a Generate stores the batch's documents and its
// chunk documents under one submission id and leaves no file; a second Generate finds nobody; a
// validation error, a cancel, a missing parameter row, a folder that cannot be made or a refused
// store leaves nothing; the environment label and the production date; the hand-off to a stand-in
// submitter and the proxy dialog.
#include "../SubmissionDemo.h"
#include "common/GlobalFunctions.h"
#include "engine/DataModule3.h"
#include "submission/ApiSubmission.h"
#include "submission/ui/FormGenIRASAPI.h"
#include "submission/ui/FormProxy.h"
#include "submission/ui/SubmitterProcess.h"
#include "platform/dataui/BoundControls.h"
#include "platform/db/RecordSet.h"
#include "payroll/DemoCompanyWriter.h"
#include "platform/report/RecordingOutput.h"
#include "submission/ApiBatchPlan.h"
#include "submission/ui/FormIRASAPI.h"
#include "support/IncomeTaxLayoutChecker.h"
#include "support/MessageListScript.h"
#include "support/ScriptedUi.h"
#include "platform/paths/Paths.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

class ApiConsole : public SubmissionDemo {
protected:
    void SetUp() override
    {
        SubmissionDemo::SetUp();
        if (HasFatalFailure())
            return;
        SetAsideDemoApiHistory(*conn);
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

TEST_F(ApiConsole, ACancelDuringThePlanStopsQuietlyAndNoGoesOn)
{
    auto console = MakeConsole();
    // Cancel is pressed on the preparation window as soon as it shows; the first question is
    // answered No, the second Yes.
    QTimer press;
    press.setInterval(0);
    // Meanwhile the console's buttons are off, it does not close, and a second Generate does not start.
    QStringList meanwhile;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (meanwhile.isEmpty() && FormGenIRASAPI) {
            const int questions = static_cast<int>(ui->questions().size());
            console->BtnGenerateClick();
            meanwhile << QStringLiteral("%1%2%3%4%5")
                             .arg(int(console->BtnGenerate->isEnabled()))
                             .arg(int(console->BtnValidate->isEnabled()))
                             .arg(int(console->BitBtnClose->isEnabled()))
                             .arg(int(console->FormCloseQuery()))
                             .arg(ui->questions().size() - questions);
        }
        if (FormGenIRASAPI && FormGenIRASAPI->Button1->text() == QLatin1String("&Cancel") && !FormGenIRASAPI->CancelRequested)
            FormGenIRASAPI->Button1Click();
    });
    press.start();
    ui->answer(ui::Answer::No, QStringLiteral("Cancel the process.........."));
    ui->answer(ui::Answer::Yes, QStringLiteral("Cancel the process.........."));
    console->BtnGenerateClick();
    press.stop();
    EXPECT_EQ(meanwhile, QStringList{"00000"});
    EXPECT_EQ(ui->questions().size(), 2);
    EXPECT_EQ(ui->pendingAnswers(), 0);
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER'")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(console->LabelIR8ACOUNT->text(), "0");
    EXPECT_TRUE(console->BtnGenerate->isEnabled());
    EXPECT_FALSE(console->BtnValidate->isEnabled());
}

TEST_F(ApiConsole, AMissingParameterRowPurgesAndPlansNothing)
{
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES (1, 'MASTER', 'OLD', 'O', 'C')"));
    exec(QStringLiteral("INSERT INTO IRASAPI (YEAR, DOCUMENT_IND, DOCUMENTID, SUB_STATUS, USERID, IR8ATYPE) VALUES "
                        "('2022', 'O', 'IR8A', 'U', 'MASTER', 'C')"));
    exec(QStringLiteral("DELETE FROM IR8APARA WHERE YEAR = '2022'"));
    auto console = MakeConsole();
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages(), QStringList{TDataModule3::MissingParameterYearMessage()});
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER'")), QStringList{"OLD"});
    EXPECT_EQ(rows(QStringLiteral("SELECT SUB_STATUS FROM IRASAPI")), QStringList{"U"});
    EXPECT_FALSE(console->BtnValidate->isEnabled());
}

TEST_F(ApiConsole, ThePreparationWindowWarnsOfAMissingYearRowAndClearsTheRunTables)
{
    exec(QStringLiteral("DELETE FROM PAYPARA1 WHERE YEAR = '2022'"));
    exec(QStringLiteral("INSERT INTO IRAS_ADDR (EMP_NO, POSTAL_CODE) VALUES ('ZZ1', '123456')"));
    exec(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('MASTER', 'old'), ('OTHER', 'kept')"));
    TFormGenIRASAPI window(*conn, context);
    EXPECT_EQ(FormGenIRASAPI, &window);
    EXPECT_EQ(ui->messages(), QStringList{"DataBase Year not defined !"});
    EXPECT_EQ(ui->shown().front().icon, ui::Icon::Warning);
    EXPECT_TRUE(window.CreationError.isEmpty()) << window.CreationError.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT COALESCE(POSTAL_CODE, '') FROM IRAS_ADDR")), QStringList{""});
    EXPECT_EQ(rows(QStringLiteral("SELECT USERID FROM ERRORLOG")), QStringList{"OTHER"});
}

TEST_F(ApiConsole, AnExportFolderThatCannotBeMadeIsNamedAndNothingIsStored)
{
    QFile blocker(env.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto console = MakeConsole();
    const QString folder = env.path() + QStringLiteral("/blocker/api/");
    console->edtFolder->setText(folder);
    console->BtnGenerateClick();
    ASSERT_EQ(ui->messages().size(), 1) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(ui->messages()[0], QStringLiteral("The export folder %1 cannot be created.").arg(folder));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(console->LabelIR8ACOUNT->text(), "0");
}

TEST_F(ApiConsole, ADatabaseErrorWhileStoringRemovesTheGeneratesDocumentsAndFiles)
{
    // The Appendix 8A document's detail rows are refused; the batch's IR8A and IR8S documents are
    // stored before it. The failure is the database's (a session lost on a server is one): one error
    // box in its words, never followed by a second box for the same failure.
    QSqlQuery raw(conn->database());
    ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON IRASAPI_DTL WHEN "
                                        "(SELECT DOCUMENTID FROM IRASAPI WHERE RECORDID = NEW.RECORDID) = 'A8A' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END")))
        << raw.lastError().text().toStdString();
    auto console = MakeConsole();
    console->BtnGenerateClick();
    ASSERT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER refuse")));
    const QStringList shown = ui->messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].contains("refused for the test")) << shown[0].toStdString();
    EXPECT_EQ(ui->shown().front().icon, ui::Icon::Error);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_DTL")), QStringList{"0"});
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(console->LabelIR8ACOUNT->text(), "0");
    EXPECT_FALSE(console->BtnValidate->isEnabled());
}

namespace {

// The console's step 2 against a stand-in submitter: a shell script in the program folder that
// records its arguments, working folder and standard input, and exits with a chosen code.
class ApiSubmitConsole : public ApiConsole {
protected:
    void SetUp() override
    {
        ApiConsole::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO IRASAPI_SETUP (CODE, PARAMETER) VALUES ('API_CLIENTID', 'client-1'), "
                            "('API_CLIENTSECRET', 'secret-never-read')"));
        ASSERT_TRUE(QDir().mkpath(StandInFolder()));
    }

    QString StandInFolder() const { return env.programFolder() + QStringLiteral("/IRASAPI"); }
    QString Record(const char* name) const { return StandInFolder() + QLatin1Char('/') + QLatin1String(name); }

    void StandIn(const QString& ending)
    {
        QFile script(SubmitterPath());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "pwd -P > '%1'\n"
                                    "cat > '%2'\n"
                                    ": > '%3'\n"
                                    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '%3'; done\n")
                         .arg(Record("cwd.txt"), Record("stdin.txt"), Record("args.txt"))
                         .toUtf8() +
                     ending.toUtf8() + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString Read(const char* name) const
    {
        QFile f(Record(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    int LogRows() { return rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_LOG")).value(0).toInt(); }
};

} // namespace

TEST_F(ApiSubmitConsole, TheStandInGetsTheContractAndEachExitCodeItsMessage)
{
    auto console = MakeConsole();
    EXPECT_FALSE(console->BtnValidate->isEnabled());
    console->BtnGenerateClick();
    ASSERT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    EXPECT_TRUE(console->BtnValidate->isEnabled());
    const QString submission = console->GenerationTime.toString(QStringLiteral("yyMMddHHmmss"));
    const int documents = rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI")).value(0).toInt();
    ASSERT_GT(documents, 0);

    const struct {
        const char* ending;
        const char* first;
        ui::Icon icon;
    } cases[] = {
        {"sleep 1; exit 0", "IRAS submission completed.", ui::Icon::Information},
        {"exit 1", "IRAS submission completed, but IRAS rejected some documents.", ui::Icon::Warning},
        {"exit 2", "IRAS submission could not start.", ui::Icon::Warning},
        {"exit 3", "IRAS submission stopped: IRAS could not be reached or did not answer.", ui::Icon::Warning},
        {"exit 4", "IRAS submission stopped by a database error.", ui::Icon::Warning},
        {"exit 5", "IRAS submission cancelled.", ui::Icon::Warning},
        {"exit 6", "Another IRAS API submission is running for this company.", ui::Icon::Warning},
        {"exit 42", "The IRAS submitter ended abnormally (exit code 42).", ui::Icon::Warning},
        {"kill -9 $$", "The IRAS submitter ended abnormally (exit code ", ui::Icon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        StandIn(QString::fromLatin1(c.ending));
        ui->clear();
        const int before = LogRows();
        QStringList modal;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget())
                if (!modal.contains(w->windowTitle()))
                    modal << w->windowTitle();
        });
        watch.start(20);
        console->BtnValidateClick();
        watch.stop();
        ASSERT_EQ(ui->shown().size(), 1u) << ui->texts().join('\n').toStdString();
        const auto& shown = ui->shown().front();
        EXPECT_TRUE(shown.text.startsWith(QLatin1String(c.first) + (QByteArrayView(c.first).endsWith(" ") ? "" : "\n")))
            << shown.text.toStdString();
        // The stand-in marks nothing: every document is still to be sent, and the log row unused.
        EXPECT_TRUE(shown.text.contains(QStringLiteral("\nDocuments accepted : 0\nDocuments not submitted : %1").arg(documents)))
            << shown.text.toStdString();
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(LogRows(), before + 1);
        EXPECT_TRUE(console->BtnValidate->isEnabled());
        if (QByteArrayView(c.ending).startsWith("sleep")) {
            EXPECT_TRUE(modal.contains(SubmitWaitText)) << modal.join('|').toStdString();
        }
    }

    const QStringList args = Read("args.txt").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 15) << Read("args.txt").toStdString();
    const QString folder = CompanyDatabaseFolder(*conn);
    EXPECT_EQ(args[0], "[" + EscapeSubmitterArg(folder) + "]");
    EXPECT_EQ(args[1], "[" + EscapeSubmitterArg(folder.section(QLatin1Char('/'), -1)) + "]");
    EXPECT_EQ(args.mid(2), QStringList({"[MASTER]", "[" + QString::number(console->LastLogId) + "]", "[2]", "[9.7.3]",
                                        "[<QUERY>" + EscapeSubmitterArg(context.SelectionFilter) + "]", "[O]", "[<COMPANY>]",
                                        "[2022]", "[1]", "[C]", "[" + submission + "]", "[false]", "[]"}));
    EXPECT_EQ(Read("cwd.txt").trimmed(), QDir(StandInFolder()).canonicalPath());
    EXPECT_EQ(Read("stdin.txt"), "");
    const QString json = rows(QStringLiteral("SELECT ARGUMENT FROM IRASAPI_LOG WHERE ID = :I"), {{"I", console->LastLogId}}).value(0);
    EXPECT_EQ(json, "{\"UserId\" : \"MASTER\",\"NRIC\" : \"\",\"CompanyCode\" : \"\",\"IRASYear\" : \"2022\",\"BatchInd\" : \"O\","
                    "\"APIUrl\" : \"" + ApiProductionUrl + "\",\"APIClientID\" : \"client-1\",\"APIClientSecret\" : \"\"}");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM IRASAPI_LOG WHERE COALESCE(STATUS, '') <> ''")), QStringList{"0"});

    // A submitter that is missing, or cannot run: the start message, a log row left unused, and the
    // button ready for the next press, which writes a new row.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "not executable" : "missing");
        QFile::remove(SubmitterPath());
        if (present) {
            StandIn(QStringLiteral("exit 0"));
            QFile(SubmitterPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        ui->clear();
        const int before = LogRows();
        console->BtnValidateClick();
        ASSERT_EQ(ui->messages().size(), 1);
        EXPECT_TRUE(ui->messages()[0].startsWith("CreateProcess failed with error \"")) << ui->messages()[0].toStdString();
        EXPECT_TRUE(ui->messages()[0].endsWith("\".")) << ui->messages()[0].toStdString();
        EXPECT_EQ(LogRows(), before + 1);
        EXPECT_TRUE(console->BtnValidate->isEnabled());
    }

    // Without a client id nothing is written or started.
    StandIn(QStringLiteral("exit 0"));
    QFile::remove(Record("args.txt"));
    exec(QStringLiteral("UPDATE IRASAPI_SETUP SET PARAMETER = '' WHERE CODE = 'API_CLIENTID'"));
    ui->clear();
    const int before = LogRows();
    console->BtnValidateClick();
    EXPECT_EQ(ui->messages(), QStringList{ApiNotConfiguredMessage});
    EXPECT_EQ(LogRows(), before);
    EXPECT_EQ(Read("args.txt"), "<none>");
}

TEST_F(ApiSubmitConsole, WithoutWaitingTheSubmitterIsLeftRunningOnItsOwn)
{
    StandIn(QStringLiteral("exit 3"));
    const SubmitterProcessResult started = RunSubmitterAndWait(SubmitterPath(), {QStringLiteral("a b"), QString()}, false,
                                                               SubmitterFolder());
    EXPECT_TRUE(started.Started) << started.Error.toStdString();
    EXPECT_EQ(started.ExitCode, 0);
    QElapsedTimer waited;
    waited.start();
    while (Read("args.txt") != QLatin1String("[a b]\n[]\n") && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(Read("args.txt"), "[a b]\n[]\n");
    EXPECT_EQ(Read("cwd.txt").trimmed(), QDir(StandInFolder()).canonicalPath());
    QFile::remove(SubmitterPath());
    const SubmitterProcessResult missing = RunSubmitterAndWait(SubmitterPath(), {}, false, SubmitterFolder());
    EXPECT_FALSE(missing.Started);
    EXPECT_TRUE(missing.Error.startsWith("CreateProcess failed with error \"")) << missing.Error.toStdString();
}

namespace {

// Keystrokes, so that the bound edit puts its record in edit as a user's typing does.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &down);
    }
}

} // namespace

TEST_F(ApiConsole, TheProxyDialogWritesOnlyAMatchingSave)
{
    exec(QStringLiteral("UPDATE PAYPARA SET PROXY_UID = 'old', PROXY_PWD = 'old pass', PROXY_ADDRESS = '10.0.0.1'"));
    const auto stored = [&] {
        return rows(QStringLiteral("SELECT PROXY_UID || '|' || PROXY_PWD || '|' || PROXY_ADDRESS FROM PAYPARA"));
    };
    auto console = MakeConsole();
    ui->onDialog([&](QDialog& d) {
        auto& proxy = dynamic_cast<TFormProxy&>(d);
        EXPECT_EQ(proxy.windowTitle(), "Proxy server Configuration ");
        EXPECT_EQ(proxy.EditPwd->echoMode(), QLineEdit::Password);
        EXPECT_EQ(proxy.Confirm_Pwd->echoMode(), QLineEdit::Password);
        EXPECT_EQ(proxy.EditUid->text(), "old");
        EXPECT_FALSE(proxy.SpeedButtonSave->isEnabled());
        EXPECT_TRUE(proxy.EditUid->isReadOnly());
        EXPECT_TRUE(proxy.Confirm_Pwd->isReadOnly());

        proxy.SpeedButton1Click();
        EXPECT_TRUE(proxy.SpeedButtonSave->isEnabled());
        EXPECT_FALSE(proxy.EditPwd->isReadOnly());
        EXPECT_EQ(proxy.Confirm_Pwd->text(), "old pass");
        TypeInto(proxy.EditUid, QStringLiteral("proxyuser"));
        TypeInto(proxy.EditPwd, QStringLiteral("new pass"));
        proxy.SpeedButtonSaveClick();
        EXPECT_EQ(ui->messages(), QStringList{ProxyPasswordMismatchMessage});
        EXPECT_TRUE(proxy.AdsTablePara->isEditing());
        EXPECT_EQ(stored(), QStringList{"old|old pass|10.0.0.1"});

        proxy.Confirm_Pwd->setText(QStringLiteral("new pass"));
        proxy.SpeedButtonSaveClick();
        EXPECT_FALSE(proxy.AdsTablePara->isEditing());
        EXPECT_FALSE(proxy.SpeedButtonSave->isEnabled());
        EXPECT_EQ(stored(), QStringList{"proxyuser|new pass|10.0.0.1"});

        // A row the database refuses keeps its edit, with the driver's message.
        QSqlQuery raw(conn->database());
        EXPECT_TRUE(raw.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON PAYPARA "
                                            "BEGIN SELECT RAISE(ABORT, 'proxy refused for the test'); END")));
        proxy.SpeedButton1Click();
        TypeInto(proxy.EditUid, QStringLiteral("other"));
        ui->clear();
        proxy.SpeedButtonSaveClick();
        EXPECT_TRUE(ui->messages().join('|').contains("proxy refused for the test")) << ui->messages().join('|').toStdString();
        EXPECT_TRUE(proxy.AdsTablePara->isEditing());
        EXPECT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER refuse")));
        EXPECT_EQ(stored(), QStringList{"proxyuser|new pass|10.0.0.1"});
        proxy.AdsTablePara->cancel();

        // An edit pending when the dialog closes is dropped.
        proxy.SpeedButton1Click();
        TypeInto(proxy.EditAddress, QStringLiteral("10.9.9.9"));
        proxy.reject();
        return int(QDialog::Rejected);
    });
    console->BitBtn2Click();
    EXPECT_EQ(FormProxy, nullptr);
    EXPECT_EQ(stored(), QStringList{"proxyuser|new pass|10.0.0.1"});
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
    }
};

} // namespace

TEST_F(LargeApiConsole, FourHundredFiftyEmployeesGiveThreeBatchesOfOneSubmission)
{
    auto console = MakeConsole();
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(BATCH_NO AS INTEGER) || ':' || COUNT(*) FROM IRASAPI_TEMP WHERE USERID = 'MASTER' "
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

TEST_F(LargeApiConsole, ShareGroupsBeyondFiveInTwoBatchesGiveChunkDocumentsAfterTheLastBatch)
{
    // The plan's order; a demo employee with groups beyond 5 lends its share rows to one of another batch.
    const QStringList order = rows(QStringLiteral("SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN EMPLOYEE E ON E.EMP_NO = S.EMP_NO "
                                                  "WHERE S.USERID = 'MASTER' AND COALESCE(E.IS_EA_OLD, '') <> 'F' AND "
                                                  "(E.LAST_PAYMENT_DATE IS NULL OR E.LAST_PAYMENT_DATE >= '2022-01-01') "
                                                  "ORDER BY S.EMP_NO"));
    const QStringList sources = rows(QStringLiteral("SELECT DISTINCT EMP_NO FROM APPD8B WHERE YEAR = '2022' AND GRPID > 5 "
                                                    "AND NUM_SHARE_ACQ <> 0 ORDER BY EMP_NO"));
    ASSERT_FALSE(sources.isEmpty());
    const QString source = sources.first();
    const int at = static_cast<int>(order.indexOf(source));
    ASSERT_GE(at, 0);
    const QString target = order.value(at / ApiBatchSize == 1 ? 420 : 250);
    ASSERT_FALSE(target.isEmpty());
    QSqlQuery raw(conn->database());
    for (const QString& sql : {QStringLiteral("CREATE TEMP TABLE lent AS SELECT * FROM APPD8B WHERE YEAR = '2022' AND EMP_NO = :S"),
                               QStringLiteral("UPDATE lent SET EMP_NO = :T, INC_NO = NULL"),
                               QStringLiteral("INSERT INTO APPD8B SELECT * FROM lent"), QStringLiteral("DROP TABLE lent")}) {
        ASSERT_TRUE(raw.prepare(sql)) << raw.lastError().text().toStdString();
        if (sql.contains(":S"))
            raw.bindValue(QStringLiteral(":S"), source);
        if (sql.contains(":T"))
            raw.bindValue(QStringLiteral(":T"), target);
        ASSERT_TRUE(raw.exec()) << raw.lastError().text().toStdString();
    }

    auto console = MakeConsole();
    console->BtnGenerateClick();
    ASSERT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(BATCH_NO) FROM IRASAPI_TEMP WHERE USERID = 'MASTER'")), QStringList{"3"});
    // One chunk batch per batch that had one, numbered on from batch 3 in the order written.
    EXPECT_EQ(rows(QStringLiteral("SELECT A.BATCH || '|' || A.DOCUMENTID || '|' || A.TOTAL || '|' || D.EMPCODE FROM IRASAPI A "
                                  "JOIN IRASAPI_DTL D ON D.RECORDID = A.RECORDID WHERE A.BATCH > '0003' ORDER BY A.BATCH")),
              QStringList({"0004|A8B|0|XXXXXX@", "0005|A8B|0|XXXXXX@"}));
    const QString sourceName = rows(QStringLiteral("SELECT TRIM(EMP_NAME) FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", source}}).value(0);
    const QString targetName = rows(QStringLiteral("SELECT TRIM(EMP_NAME) FROM EMPLOYEE WHERE EMP_NO = :E"), {{"E", target}}).value(0);
    const QStringList chunks = rows(QStringLiteral("SELECT DOCUMENTDATA FROM IRASAPI WHERE BATCH > '0003' ORDER BY BATCH"));
    ASSERT_EQ(chunks.size(), 2);
    const bool sourceFirst = at < order.indexOf(target);
    // The file writes names in capitals.
    EXPECT_TRUE(chunks[sourceFirst ? 0 : 1].contains(sourceName.toUpper())) << sourceName.toStdString();
    EXPECT_TRUE(chunks[sourceFirst ? 1 : 0].contains(targetName.toUpper())) << targetName.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT SUBMISSIONID) FROM IRASAPI")), QStringList{"1"});
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
}

// Generate prepares three batches in one run: no batch empties the run's message list, which holds
// the preparation's lines (the employee skipped for IR21 among them) and is shown once at the end.
TEST_F(LargeApiConsole, OneMessageListHoldsEveryBatchsLinesAndTheIr21Line)
{
    const QString ir21 = rows(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO")).value(0);
    exec(QStringLiteral("UPDATE EMPMISC SET IR21 = 'T' WHERE EMP_NO = :E"), {{"E", ir21}});
    auto console = MakeConsole();
    console->chkIR21->setChecked(true);
    console->BtnGenerateClick();
    EXPECT_EQ(ui->messages().value(0), ApiCompletedMessage) << ui->messages().join('\n').toStdString();
    ASSERT_EQ(testing_support::shownMessageLists().size(), 1u);
    const QString list = testing_support::shownMessageLists()[0].text;
    EXPECT_TRUE(list.contains(QStringLiteral("Employee : %1 Processed skipped with IR21 indicator.").arg(ir21)))
        << list.toStdString();
}
