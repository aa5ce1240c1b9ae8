// Each demo user's work on the demo company on a PostgreSQL server beside the same demo in a file,
// the user logged on through the login dialog with the rights of its own (an access query, a
// hide-wage flag or a hide-wage query): the generation's tax records, the IR8S and Appendix 8B
// reports, the e-mail window's list and its password generation, the income-tax files and the API
// console's documents and batches are those of the file. The conditions the program builds from
// stored lines of every kind select the same employees on both; the console's preparation and a
// submitter on another machine keep out of each other's way.
#include "IncomeTaxFiles.h"
#include "ServerAndFileDemo.h"

#include "common/Currency.h"
#include "distribution/EmailConditions.h"
#include "distribution/ui/FormEmail.h"
#include "engine/GenerationModules.h"
#include "forms/ReportedEmployees.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Transaction.h"
#include "shell/HideWageClause.h"
#include "shell/SelectionQuery.h"
#include "shell/UserEmployees.h"
#include "submission/ApiBatchPlan.h"
#include "submission/DataModule4.h"
#include "submission/ui/FormIRASAPI.h"
#include "support/LoginAnswer.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLockFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testing_support::column;
using testing_support::exec;

struct DemoUser {
    const char* id;
    const char* password;
};

const DemoUser demoUsers[] = {
    {"MASTER", "Master#2022"},  // every right
    {"ADMIN", "Admin#2022"},    // every employee, by its own PASS row
    {"HRUSER", "Hr#2022"},      // an access query, and the hide-wage flag
    {"CLERK", "Clerk#2022"},    // a hide-wage query
};

void PrintTo(const DemoUser& user, std::ostream* out) { *out << user.id; }

// What one user's commands showed and wrote on one company.
struct Seen {
    QStringList taxRecords;  // the user's IR8AR rows: employee, kind, gross wage
    QStringList ir8s;
    QStringList appendix8b;
    QStringList mailGrid;
    QStringList mailMessages;
    servertest::WrittenFiles files;
    QStringList consoleMessages;
    QStringList documents;  // the console's unsent documents: kind, batch, total, employee
    QStringList batches;    // its plan: batch, employee, kind
};

class EveryUser : public servertest::ServerAndFileDemo, public ::testing::WithParamInterface<DemoUser> {
protected:
    // The user's commands on the demo's DEMO, one after another as an officer runs them, each
    // change undone afterwards.
    static Seen runAs(const testing_payroll::DemoInstall& demo, const DemoUser& user)
    {
        Seen seen;
        auto conn = open(demo);
        QTemporaryDir work;
        testing_support::DemoScope scope(demo);
        testing_support::ScriptedUiGuard ui;
        db::Transaction undo(*conn);
        shell::WorkingContext context = contextOf(*conn);
        context.WorkFolder = work.path();
        const bool loggedOn = LogInThroughDialog(*ui, *conn, context, QString::fromLatin1(user.id),
                                                 QString::fromLatin1(user.password));
        EXPECT_TRUE(loggedOn) << ui->texts().join('|').toStdString();
        if (!loggedOn)
            return seen;
        const auto rows = [&](const QString& sql) { return column(*conn, sql, {{"U", context.UserId}}); };
        RecordingRunFeedback feedback;

        {
            GenerationModules modules(*conn, context, feedback);
            GenerationOptions options;
            options.Batch = QStringLiteral("O");
            options.Revision = 1;
            options.ExcludeIR21 = false;
            const GenerationResult generated = RunGeneration(modules, options, feedback);
            EXPECT_TRUE(generated.IsOk()) << generated.Message.toStdString();
        }
        db::Query records(*conn);
        records.setSql(QStringLiteral("SELECT EMPCODE, TYPE, GROSSWAGE FROM IR8AR WHERE USERID = :U ORDER BY EMPCODE, TYPE"));
        records.bind(QStringLiteral("U"), context.UserId);
        EXPECT_TRUE(records.open()) << records.lastError().toStdString();
        for (bool on = records.first(); on; on = records.next())
            seen.taxRecords << records.asString(QStringLiteral("EMPCODE")) + QLatin1Char(' ') + records.asString(QStringLiteral("TYPE"))
                                   + QLatin1Char(' ') + Currency::fromVariant(records.value(QStringLiteral("GROSSWAGE"))).toString(2);

        FormRunOptions form;
        form.EmpNo1 = rows(QStringLiteral("SELECT MIN(EMP_NO) FROM EMPLOYEE")).value(0);
        form.EmpNo2 = rows(QStringLiteral("SELECT MAX(EMP_NO) FROM EMPLOYEE")).value(0);
        form.ActionCode = QStringLiteral("V");
        form.BatchValue = form.BatchLetter = QStringLiteral("O");
        form.CheckBox1 = {true, true};
        seen.ir8s = forms_test::ir8sReportEmployees(*conn, context, form, feedback);
        seen.appendix8b = forms_test::appendix8bReportEmployees(*conn, context, form.EmpNo1, form.EmpNo2);

        // Every employee has the year's IR8A stored, so that only the user's rights leave one out.
        exec(*conn, QStringLiteral("DELETE FROM E_IRAS"));
        exec(*conn, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, REPORT) SELECT EMP_NO, '2022', '1', "
                                   "'MASTER', :R FROM EMPLOYEE"),
             {{"R", QByteArray("%PDF-1.4 stored")}});
        ui->clear();
        {
            TFormEmail mail(*conn, context);
            mail.FormShow();
            for (const distribution::EmailGridRow& row : mail.model().grid().Rows)
                seen.mailGrid << row.EmpNo;
            ui->answer(ui::Answer::Yes, QStringLiteral("It will overwrites all the passwords, Continue?"));
            mail.GeneratePasswordforallemployees1Click();
            seen.mailMessages = ui->messages();
        }

        seen.files = servertest::writeIncomeTaxFiles(*conn, context);

        ui->clear();
        {
            TFormIRASAPI console(*conn, context, [] { return QDate(2023, 1, 3); });
            console.chkIR21->setChecked(false);
            console.edtFolder->setText(work.path() + QStringLiteral("/api/"));
            console.BtnGenerateClick();
            seen.consoleMessages = ui->messages();
        }
        seen.documents = rows(QStringLiteral(
            "SELECT A.DOCUMENTID || ' ' || A.BATCH || ' ' || A.TOTAL || ' ' || D.EMPCODE FROM IRASAPI A JOIN IRASAPI_DTL D ON "
            "D.RECORDID = A.RECORDID WHERE A.USERID = :U AND A.SUB_STATUS = 'U' ORDER BY A.BATCH, A.DOCUMENTID, D.EMPCODE"));
        seen.batches = rows(QStringLiteral("SELECT CAST(BATCH_NO AS INTEGER) || ' ' || EMPCODE || ' ' || IR8ATYPE FROM "
                                           "IRASAPI_TEMP WHERE USERID = :U ORDER BY BATCH_NO, EMPCODE, IR8ATYPE"));
        return seen;
    }
};

TEST_P(EveryUser, RunsTheCommandsOverTheEmployeesOfItsRightsAsInTheFile)
{
    const DemoUser& user = GetParam();
    const Seen inFile = runAs(*files, user);
    const Seen onServer = runAs(*server, user);
    const auto same = [](const char* what, const QStringList& file, const QStringList& server) {
        SCOPED_TRACE(what);
        EXPECT_EQ(server.join(QLatin1Char('\n')).toStdString(), file.join(QLatin1Char('\n')).toStdString());
    };
    // The file's runs name employees: there is something the server's could leave out or add.
    for (const QStringList* named : {&inFile.taxRecords, &inFile.ir8s, &inFile.appendix8b, &inFile.mailGrid,
                                     &inFile.documents, &inFile.batches})
        EXPECT_FALSE(named->isEmpty());
    EXPECT_EQ(inFile.mailMessages.filter(QStringLiteral(" Mail Passwords generated.")).size(), 1)
        << inFile.mailMessages.join('|').toStdString();
    EXPECT_TRUE(inFile.consoleMessages.contains(ApiCompletedMessage)) << inFile.consoleMessages.join('|').toStdString();
    same("the generation's tax records", inFile.taxRecords, onServer.taxRecords);
    same("the IR8S report", inFile.ir8s, onServer.ir8s);
    same("the Appendix 8B report", inFile.appendix8b, onServer.appendix8b);
    same("the e-mail window's list", inFile.mailGrid, onServer.mailGrid);
    same("the e-mail window's messages", inFile.mailMessages, onServer.mailMessages);
    EXPECT_TRUE(inFile.files.error.isEmpty()) << inFile.files.error.toStdString();
    EXPECT_TRUE(onServer.files.error.isEmpty()) << onServer.files.error.toStdString();
    servertest::expectSameFiles(onServer.files, inFile.files);
    same("the API console's messages", inFile.consoleMessages, onServer.consoleMessages);
    same("the API console's documents", inFile.documents, onServer.documents);
    same("the API console's batches", inFile.batches, onServer.batches);
}

INSTANTIATE_TEST_SUITE_P(DemoUsers, EveryUser, ::testing::ValuesIn(demoUsers),
                         [](const ::testing::TestParamInfo<DemoUser>& info) { return std::string(info.param.id); });

// One stored line of a selection, an access query or a hide-wage query.
struct Line {
    const char* status;
    const char* field;
    const char* op;
    const char* value;
    const char* status2;
    const char* relation;
    const char* type;
};

struct StoredCondition {
    const char* name;
    std::vector<Line> lines;
};

const StoredCondition storedConditions[] = {
    {"a code", {{"", "DEPARTMENT_CODE", "=", "FIN", "", "", "A"}}},
    {"a number of the work row", {{"", "NEW_SALARY", ">", "4000", "", "", "N"}}},
    {"a number of the employee", {{"", "EE_VOLNTRY_FUND", ">", "0", "", "", "N"}}},
    {"a year of a date", {{"", "HIRED_DATE", "=", "YEAR=2022", "", "", "D"}}},
    {"a date", {{"", "HIRED_DATE", "<", "01/01/2020", "", "", "D"}}},
    {"an empty date", {{"", "TERMINATION_DATE", "=", "", "", "", "D"}}},
    {"a pattern in another case", {{"", "EMP_NAME", "%", "%AN %", "", "", "A"}}},
    {"brackets and relations",
     {{"(", "DEPARTMENT_CODE", "=", "FIN", "", "OR", "A"}, {"", "SEX", "=", "F", ")", "AND", "A"},
      {"", "HRS_WORK_PERYEAR", ">", "1000", "", "", "N"}}},
};

class StoredConditions : public servertest::ServerAndFileDemo {
protected:
    // The employees each condition built from the stored lines gives, by the place that uses it.
    static QStringList selected(const testing_payroll::DemoInstall& demo, const StoredCondition& condition)
    {
        auto conn = open(demo);
        db::Transaction undo(*conn);
        const shell::WorkingContext master = contextOf(*conn);
        for (const char* table : {"QUERY", "PQUERY", "CQUERY"}) {
            const QString code = QLatin1String(table) == QLatin1String("QUERY") ? QStringLiteral("STORED") : QStringLiteral("TUSER");
            for (const Line& l : condition.lines)
                exec(*conn, QStringLiteral("INSERT INTO %1 (CODE, STATUS, FIELD, OP, VALUE, STATUS2, RELATION, TYPE) VALUES "
                                           "(:C, :S, :F, :O, :V, :S2, :R, :T)").arg(QLatin1String(table)),
                     {{"C", code}, {"S", l.status}, {"F", l.field}, {"O", l.op}, {"V", l.value},
                      {"S2", l.status2}, {"R", l.relation}, {"T", l.type}});
        }
        exec(*conn, QStringLiteral("DELETE FROM E_IRAS"));
        exec(*conn, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID) SELECT EMP_NO, '2022', '1', 'MASTER' FROM EMPLOYEE"));

        QStringList seen;
        // Each place reads apart (a savepoint undone), so that a failure on the server does not end
        // the reads of the places after it.
        const auto employees = [&](const char* place, const shell::WorkingContext& context) {
            db::Transaction apart(*conn);
            db::Query q(*conn);
            q.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO"));
            shell::AppendUserEmployees(q, context, {true, true});
            q.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
            QStringList numbers;
            if (!q.open())
                numbers << q.lastError();
            for (bool on = q.first(); on; on = q.next())
                numbers << q.asString(QStringLiteral("EMP_NO"));
            seen << QLatin1String(place) + QStringLiteral(": ") + numbers.join(QLatin1Char(','));
        };
        // A line one converter refuses (the e-mail window's Select All takes no empty date) is
        // refused on both.
        const auto fragment = [&](const shell::SqlFragment& f) {
            if (!f.ok())
                seen << QStringLiteral("refused: ") + f.error;
            return f.sql;
        };
        shell::WorkingContext context = master;
        context.SelectionFilter = fragment(shell::StoredQueryToSql(*conn, QStringLiteral("QUERY"), QStringLiteral("STORED"), master));
        employees("selection", context);
        context = master;
        context.AccessFilter = fragment(shell::AccessQueryFilter(*conn, QStringLiteral("TUSER")));
        employees("access query", context);
        context = master;
        context.HideWageFilter = fragment(shell::HideWageQueryFilter(*conn, QStringLiteral("Q"), QStringLiteral("TUSER")));
        employees("hide-wage query", context);

        {
            db::Transaction apart(*conn);
            const distribution::EmployeeSelection all = distribution::SelectByQuery(
                *conn, master, fragment(distribution::SelectionQueryCondition(*conn, QStringLiteral("STORED"), master)));
            // Select All marks rows of the grid: a set, read in no order.
            QStringList marked = all.EmpNos;
            marked.sort();
            seen << QStringLiteral("e-mail Select All: ") + all.Error + marked.join(QLatin1Char(','));
        }
        db::Transaction apart(*conn);
        const distribution::EmailGrid grid = distribution::LoadEmailGrid(
            *conn, master, fragment(distribution::EmailQueryCondition(*conn, QStringLiteral("STORED"), master)),
            QStringLiteral("EMP_NO"));
        QStringList listed;
        for (const distribution::EmailGridRow& row : grid.Rows)
            listed << row.EmpNo;
        seen << QStringLiteral("e-mail Refresh Query: ") + grid.Error + listed.join(QLatin1Char(','));
        return seen;
    }
};

TEST_F(StoredConditions, EveryKindOfLineSelectsTheEmployeesOfTheFile)
{
    for (const StoredCondition& condition : storedConditions) {
        SCOPED_TRACE(condition.name);
        const QStringList inFile = selected(*files, condition);
        const QStringList onServer = selected(*server, condition);
        // Each condition keeps some of MASTER's employees and its hide-wage query the others.
        const QString chosen = inFile.filter(QStringLiteral("selection: ")).value(0).section(QStringLiteral(": "), 1);
        const QString kept = inFile.filter(QStringLiteral("hide-wage query: ")).value(0).section(QStringLiteral(": "), 1);
        EXPECT_FALSE(chosen.isEmpty()) << inFile.join('\n').toStdString();
        EXPECT_FALSE(kept.isEmpty()) << inFile.join('\n').toStdString();
        EXPECT_EQ(onServer.join(QLatin1Char('\n')).toStdString(), inFile.join(QLatin1Char('\n')).toStdString());
    }
}

class ConsoleAndSubmitter : public servertest::ServerAndFileDemo {};

// The submitter's lock held by a run: on a server by another connection (a submitter on another
// machine), in a file by the lock file beside it. The console's preparation is refused and writes
// nothing; once the run has ended it prepares, and gives the lock back when it is done.
TEST_F(ConsoleAndSubmitter, APreparationWhileASubmitterSendsWritesNothingAndGivesTheLockBack)
{
    for (const testing_payroll::DemoInstall* demo : {files, server}) {
        SCOPED_TRACE(demo == server ? "on the server" : "in a file");
        auto conn = open(*demo);
        testing_support::DemoScope scope(*demo);
        db::Transaction undo(*conn);
        const shell::WorkingContext context = contextOf(*conn);
        exec(*conn, QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES "
                                   "(1, 'MASTER', 'OLD', 'O', 'C')"));
        exec(*conn, QStringLiteral("INSERT INTO IRASAPI (YEAR, DOCUMENT_IND, DOCUMENTID, SUB_STATUS, USERID, IR8ATYPE) "
                                   "VALUES ('2022', 'O', 'IR8A', 'U', 'MASTER', 'C')"));
        const auto written = [&] {
            return column(*conn, QStringLiteral("SELECT 'plan ' || EMPCODE FROM IRASAPI_TEMP WHERE USERID = 'MASTER' UNION ALL "
                                                "SELECT 'document ' || RECORDID FROM IRASAPI WHERE USERID = 'MASTER' AND "
                                                "SUB_STATUS = 'U' ORDER BY 1"));
        };
        const QStringList before = written();
        RecordingRunFeedback feedback;
        const auto prepare = [&] {
            TDataModule4 dm(*conn, context, feedback);
            GenerationModules modules(*conn, context, feedback);
            ApiPlanOptions options;
            options.ExcludeIR21 = false;
            return PrepareBatches(dm, modules, options, feedback);
        };
        const auto submitterLockFree = [&] {
            if (demo == server) {
                auto otherMachine = open(*demo);
                return db::tryServerRunLock(*otherMachine, QStringLiteral("IRASAPI")) == std::optional<bool>(true);
            }
            QLockFile file(ApiLockFilePath(*conn));
            return file.tryLock(0);
        };
        {
            std::unique_ptr<db::Connection> otherMachine;
            std::unique_ptr<QLockFile> file;
            if (demo == server) {
                otherMachine = open(*demo);
                QString error;
                ASSERT_EQ(db::tryServerRunLock(*otherMachine, QStringLiteral("IRASAPI"), &error), std::optional<bool>(true))
                    << error.toStdString();
            } else {
                file = std::make_unique<QLockFile>(ApiLockFilePath(*conn));
                ASSERT_TRUE(file->tryLock(0));
            }
            const ApiPlanResult refused = prepare();
            EXPECT_TRUE(refused.IsError());
            EXPECT_EQ(refused.Message.toStdString(), ApiSubmissionRunningMessage.toStdString());
            EXPECT_EQ(written().join(' ').toStdString(), before.join(' ').toStdString());
        }
        const ApiPlanResult planned = prepare();
        EXPECT_TRUE(planned.IsOk()) << planned.Message.toStdString();
        EXPECT_GT(planned.Planned, 0);
        EXPECT_FALSE(written().contains(QStringLiteral("plan OLD")));
        EXPECT_TRUE(submitterLockFree());
    }
}

} // namespace

// A session the server ends while the console stores a batch's documents (an operator, a restart) is
// told once: one error box, the program's sentence with the server's words, and the Generate leaves
// no document behind.
TEST_F(ConsoleAndSubmitter, ASessionLostWhileStoringIsOneErrorBoxInTheServersWords)
{
    auto conn = open(*server);
    testing_support::DemoScope scope(*server);
    testing_support::ScriptedUiGuard ui;
    {
        QSqlQuery raw(conn->database());
        ASSERT_TRUE(raw.exec(QStringLiteral("CREATE FUNCTION end_own_session() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")))
            << raw.lastError().text().toStdString();
        ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TRIGGER end_own_session BEFORE INSERT ON IRASAPI_DTL FOR EACH ROW "
                                            "EXECUTE FUNCTION end_own_session()")))
            << raw.lastError().text().toStdString();
    }
    const auto removeTrigger = qScopeGuard([] {
        auto admin = open(*server);
        QSqlQuery raw(admin->database());
        EXPECT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER end_own_session ON IRASAPI_DTL")));
        EXPECT_TRUE(raw.exec(QStringLiteral("DROP FUNCTION end_own_session()")));
    });
    shell::WorkingContext context = contextOf(*conn);
    QTemporaryDir work;
    {
        TFormIRASAPI console(*conn, context, [] { return QDate(2023, 1, 3); });
        console.chkIR21->setChecked(false);
        console.edtFolder->setText(work.path() + QStringLiteral("/api/"));
        console.BtnGenerateClick();
    }
    const QStringList shown = ui->messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The connection to the database server "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("terminating connection due to administrator command"))) << shown[0].toStdString();
    for (const testing_support::RecordingUi::Shown& box : ui->shown())
        EXPECT_TRUE(box.isQuestion || box.icon == ui::Icon::Error) << box.text.toStdString();
    EXPECT_EQ(column(*conn, QStringLiteral("SELECT COUNT(*) FROM IRASAPI WHERE USERID = 'MASTER' AND SUB_STATUS = 'U'")),
              QStringList{"0"});
}
