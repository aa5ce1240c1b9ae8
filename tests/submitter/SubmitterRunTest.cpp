// The submitter program against the fake tax authority on 127.0.0.1: a copy of the built program in
// the demo installation's program folder (so that it reads that folder's settings), a small demo
// company with the program's tables, and the submission documents inserted directly.
#include "common/RunFeedback.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/SchemaUpgrade.h"
#include "submitter/CurlTransport.h"
#include "submitter/SubmissionRun.h"
#include "submitter/SubmitAnswer.h"
#include "submitter/SubmitterWindows.h"
#include "support/CloseThroughWindow.h"
#include "support/DemoCompany.h"
#include "support/FakeAuthority.h"
#include "support/LocalSocket.h"
#include "support/SqlHelpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using testing_support::DemoCompany;
using testing_support::FakeAuthority;
// A port of 127.0.0.1 bound and never listened on, so that a connection to it is refused while it lives.
using testing_support::LocalSocket;

const QString SubmissionId = QStringLiteral("221115093000");
const QString CallbackUrl = QStringLiteral("https://kovra-iras.test.invalid/corppass/callback");

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList args;
};

class SubmitterRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        payroll::DemoOptions options;
        options.employees = 6;
        demo_ = new DemoCompany(db::Kind::Dictionary, options);
        ASSERT_TRUE(demo_->ok()) << demo_->error().toStdString();
        testing_support::DemoScope scope(*demo_);
        auto conn = demo_->connect();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        SilentRunFeedback feedback;
        ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, feedback).complete);
        conn->disconnect();
        const QString folder = demo_->programFolder() + QStringLiteral("/IRASAPI");
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRA_SUBMITTER_EXE), folder + QStringLiteral("/Kovrasys.IRASAPI")));
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }

    void SetUp() override
    {
        scope_ = std::make_unique<testing_support::DemoScope>(*demo_);
        conn_ = demo_->connect();
        ASSERT_TRUE(conn_->isConnected()) << conn_->lastError().toStdString();
        employees_ = rows("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO");
        ASSERT_GE(employees_.size(), 5);
        employees_ = employees_.mid(0, 5);
        resetDocuments();
    }
    void TearDown() override
    {
        conn_.reset();
        scope_.reset();
    }

    QStringList rows(const QString& sql, const QVariantMap& binds = {}) { return testing_support::column(*conn_, sql, binds); }
    QString one(const QString& sql, const QVariantMap& binds = {}) { return rows(sql, binds).value(0); }
    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn_, sql, binds); }
    QString emp(int i) const { return employees_.at(i); }

    static QJsonObject responses() { return FakeAuthority::responses(); }
    static QString secret() { return responses().value("client_secret").toString(); }

    qint64 insertDocument(const QString& batch, const QString& id, const QString& text, const QStringList& staff)
    {
        db::Query q(*conn_);
        q.setSql(QStringLiteral(
            "INSERT INTO IRASAPI (COMPANY_CODE, YEAR, BATCH, DOCUMENT_IND, DOCUMENTID, DOCUMENTDATA, SUB_STATUS, USERID, "
            "TOTAL, REVISION, IR8ATYPE, SUBMISSIONID) VALUES ('', '2022', :BATCH, 'O', :ID, :TEXT, 'U', 'ADMIN', :TOTAL, 1, "
            "'C', :SUBMISSIONID)"));
        q.bindAll({{"BATCH", batch}, {"ID", id}, {"TEXT", text}, {"TOTAL", staff.size()}, {"SUBMISSIONID", SubmissionId}});
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
        const qint64 recordId = q.lastInsertId().toLongLong();
        for (const QString& e : staff)
            exec("INSERT INTO IRASAPI_DTL (RECORDID, EMPCODE, ID, ACTIVE) VALUES (:R, :E, 'S0000000A', :A)",
                 {{"R", recordId}, {"E", e}, {"A", e.endsWith('@') ? QString() : QStringLiteral("Y")}});
        texts_[recordId] = text;
        return recordId;
    }

    // Batch 1: IR8A (employees 0, 1), IR8S (0), A8A (1). Batch 2: IR8A (2, 3), IR8S (2), A8A (3), A8B (2).
    // Batch 3: an Appendix 8B chunk batch. Employee 4 is in no document; each employee has an
    // adjustment and an Appendix 8A row of the batch, and employee 0 one of another revision too.
    void resetDocuments()
    {
        for (const char* table : {"IRASAPI", "IRASAPI_DTL", "IRASAPI_LOG"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString& e : employees_) {
            exec("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E", {{"E", e}});
            exec("DELETE FROM IRDX8A WHERE EMPCODE = :E", {{"E", e}});
            exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID) VALUES (:E, '2022', 'C', 'O', 1, 0)",
                 {{"E", e}});
            exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, RECORDID, REC_COUNT_ID) "
                 "VALUES (:E, '2022', 'O', 'O', 1, 0, 1)",
                 {{"E", e}});
        }
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID) VALUES (:E, '2022', 'C', 'O', 2, 0)",
             {{"E", emp(0)}});
        texts_.clear();
        ir8a_[1] = insertDocument("0001", "IR8A", "0IR8A 2022 \"O\"\\r\\n1" + emp(0) + "\\r\\n1" + emp(1) + "\\r\\n2TRAILER\\r\\n",
                                  {emp(0), emp(1)});
        insertDocument("0001", "IR8S", "0IR8S\\r\\n1" + emp(0) + "\\r\\n", {emp(0)});
        insertDocument("0001", "A8A", "0A8A\\r\\n1" + emp(1) + " back\\slash \"quoted\"\\r\\n", {emp(1)});
        ir8a_[2] = insertDocument("0002", "IR8A", "0IR8A B2\\r\\n1" + emp(2) + "\\r\\n1" + emp(3) + "\\r\\n", {emp(2), emp(3)});
        insertDocument("0002", "IR8S", "0IR8S B2\\r\\n1" + emp(2) + "\\r\\n", {emp(2)});
        insertDocument("0002", "A8A", "0A8A B2\\r\\n1" + emp(3) + "\\r\\n", {emp(3)});
        insertDocument("0002", "A8B", "0A8B B2\\r\\n1" + emp(2) + "\\r\\n", {emp(2)});
        ir8a_[3] = insertDocument("0003", "IR8A", "", {"XXXXXX@"});
        insertDocument("0003", "IR8S", "", {"XXXXXX@"});
        insertDocument("0003", "A8A", "", {"XXXXXX@"});
        insertDocument("0003", "A8B", "0A8B CHUNK\\r\\n1" + emp(2) + " GROUP 6\\r\\n", {"XXXXXX@"});
    }

    // The console's JSON text; the secret stays in the private settings, so its member is empty.
    qint64 insertLogRow(int port)
    {
        const QString json =
            QStringLiteral("{\"UserId\" : \"ADMIN\",\"NRIC\" : \"\",\"CompanyCode\" : \"\",\"IRASYear\" : \"2022\","
                           "\"BatchInd\" : \"O\",\"APIUrl\" : \"%1\",\"APIClientID\" : \"%2\",\"APIClientSecret\" : \"\"}")
                .arg(apiUrl(port), responses().value("client_id").toString());
        db::Query q(*conn_);
        q.setSql("INSERT INTO IRASAPI_LOG (USER_ID, ARGUMENT) VALUES ('ADMIN', :A)");
        q.bind("A", json);
        EXPECT_TRUE(q.exec()) << q.lastError().toStdString();
        return q.lastInsertId().toLongLong();
    }

    static QString apiUrl(int port) { return QStringLiteral("http://127.0.0.1:%1/iras/prod/EmpIncomeRecords/Submit").arg(port); }

    void writeSettings(int port, int requestTimeout = 20)
    {
        QString error;
        ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::ApiUrl, apiUrl(port)},
                                            {PrivateSettings::ApiClientId, responses().value("client_id").toString()},
                                            {PrivateSettings::ApiClientSecret, secret()},
                                            {PrivateSettings::ApiCallbackUrl, CallbackUrl},
                                            {PrivateSettings::ApiSignIn, "loopback"},
                                            {PrivateSettings::ApiConnectTimeoutSeconds, "10"},
                                            {PrivateSettings::ApiRequestTimeoutSeconds, QString::number(requestTimeout)}},
                                           &error))
            << error.toStdString();
    }

    QStringList arguments(qint64 logId) const
    {
        return {demo_->dataFolder() + "/COMPANY/DEMO", "DEMO", "ADMIN", QString::number(logId), "2", "9.7.3",
                "<QUERY>DEPT%sb=%sb%qHR%q", "O", "<COMPANY>", "2022", "1", "C", SubmissionId, "false"};
    }

    QString program() const { return demo_->programFolder() + QStringLiteral("/IRASAPI/Kovrasys.IRASAPI"); }

    Finished run(qint64 logId, const QString& proxy = {}, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        Finished f;
        f.args = arguments(logId);
        if (!proxy.isEmpty())
            f.args << proxy;
        p.setProcessEnvironment(environment);
        p.start(program(), f.args);
        EXPECT_TRUE(p.waitForStarted(30000));
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << "the submitter did not end";
        }
        f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        f.out = QString::fromUtf8(p.readAllStandardOutput());
        f.err = QString::fromUtf8(p.readAllStandardError());
        return f;
    }

    // The run in this process, with `hooks` in place of the program's windows.
    Finished runHere(qint64 logId, const submitter::RunHooks& hooks)
    {
        Finished f;
        f.args = arguments(logId);
        QTextStream out(&f.out);
        QTextStream err(&f.err);
        f.exitCode = submitter::RunSubmitter(f.args, hooks, out, err);
        out.flush();
        err.flush();
        return f;
    }

    // "status code" of each document of the batch, in document order: "Y200", "U400", "U" (untouched).
    QStringList batchState(const QString& batch)
    {
        return rows("SELECT SUB_STATUS || COALESCE(IRAS_STATUSCODE, '') || CASE WHEN SUB_DATE IS NULL THEN '' ELSE '+' END "
                    "FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID",
                    {{"B", batch}});
    }
    QString logColumn(qint64 id, const char* column)
    {
        return one(QStringLiteral("SELECT %1 FROM IRASAPI_LOG WHERE ID = :ID").arg(QLatin1String(column)), {{"ID", id}});
    }
    // The employees whose adjustment row (revision 1) and Appendix 8A row are locked, and by which document.
    QStringList locked()
    {
        QStringList out;
        for (const QString& e : employees_) {
            const QString adj = one("SELECT RECORDID || '/' || CASE WHEN SUB_DATE IS NULL THEN '-' ELSE 'd' END FROM IR8A_ADJ "
                                    "WHERE EMPCODE = :E AND REVISION = 1", {{"E", e}});
            const QString dx = one("SELECT RECORDID || '/' || CASE WHEN SUB_DATE IS NULL THEN '-' ELSE 'd' END FROM IRDX8A "
                                   "WHERE EMPCODE = :E", {{"E", e}});
            if (adj != QLatin1String("0/-") || dx != QLatin1String("0/-"))
                out << e + "=" + adj + "," + dx;
        }
        return out;
    }
    QString lockedBy(int employee, int batch) { return emp(employee) + "=" + QString::number(ir8a_[batch]) + "/d," + QString::number(ir8a_[batch]) + "/d"; }

    static DemoCompany* demo_;
    std::unique_ptr<testing_support::DemoScope> scope_;
    std::unique_ptr<db::Connection> conn_;
    QStringList employees_;
    QMap<qint64, QString> texts_;
    QMap<int, qint64> ir8a_;
};

DemoCompany* SubmitterRun::demo_ = nullptr;

const QStringList AllAccepted3 = {"Y200+", "Y200+", "Y200+"};
const QStringList AllAccepted4 = {"Y200+", "Y200+", "Y200+", "Y200+"};
const QStringList Untouched3 = {"U", "U", "U"};
const QStringList Untouched4 = {"U", "U", "U", "U"};

TEST_F(SubmitterRun, AcceptedBatchesAreMarkedAndLockTheirEmployees)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/accept.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 logId = insertLogRow(fake.port());
    // Proxies of the environment are not used: only argument 15 names one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const LocalSocket refusing(false);
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(refusing.port());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.insert(QLatin1String(name), nowhere);
    environment.insert("no_proxy", "");
    environment.insert("NO_PROXY", "");
    const Finished f = run(logId, {}, environment);

    EXPECT_EQ(f.exitCode, submitter::ExitAccepted) << f.err.toStdString();
    EXPECT_EQ(f.out, "Batch 0001: accepted (IR8A, IR8S, A8A)\nBatch 0002: accepted (IR8A, IR8S, A8A, A8B)\n"
                     "Batch 0003: accepted (IR8A, IR8S, A8A, A8B)\n");
    EXPECT_EQ(batchState("0001"), AllAccepted3);
    EXPECT_EQ(batchState("0002"), AllAccepted4);
    EXPECT_EQ(batchState("0003"), AllAccepted4);
    EXPECT_EQ(locked(), (QStringList{lockedBy(0, 1), lockedBy(1, 1), lockedBy(2, 2), lockedBy(3, 2)}));
    EXPECT_EQ(one("SELECT RECORDID FROM IR8A_ADJ WHERE EMPCODE = :E AND REVISION = 2", {{"E", emp(0)}}), "0");
    EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[1]}}),
              R"({"acknowledgement":"ACK-ir8a-1","recordsReceived":"4"})");
    EXPECT_EQ(logColumn(logId, "STATUS"), "COMPLETED");
    EXPECT_FALSE(logColumn(logId, "RUN_DATETIME").isEmpty());
    EXPECT_FALSE(logColumn(logId, "COMPLETE_DATETIME").isEmpty());
    EXPECT_EQ(logColumn(logId, "MSG"), QString(f.out).trimmed());

    // The fake got each stored text as CR LF lines, both client headers and its token.
    const QList<QJsonObject> submits = fake.requests("/EmpIncomeRecords/Submit");
    ASSERT_EQ(submits.size(), 3);
    const QList<QJsonObject> auths = fake.requests("/Authentication/CorpPassAuth");
    ASSERT_EQ(auths.size(), 1);
    const QUrlQuery authQuery(QUrl(auths[0].value("path").toString()).query());
    EXPECT_EQ(authQuery.queryItemValue("scope"), "EmpIncomeSub");
    EXPECT_EQ(authQuery.queryItemValue("tax_agent"), "false");
    EXPECT_EQ(authQuery.queryItemValue("callback_url", QUrl::FullyDecoded), CallbackUrl);
    EXPECT_EQ(authQuery.queryItemValue("state").size(), 32);
    const QList<QJsonObject> tokens = fake.requests("/Authentication/CorpPassToken");
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(tokens[0].value("body").toString().toUtf8()).object().value("callback_url").toString(),
              CallbackUrl);
    const QStringList batches = {"0001", "0002", "0003"};
    for (int b = 0; b < 3; ++b) {
        const QJsonObject headers = submits[b].value("headers").toObject();
        EXPECT_EQ(headers.value("X-IBM-Client-Id").toString(), responses().value("client_id").toString());
        EXPECT_EQ(headers.value("X-IBM-Client-Secret").toString(), secret());
        EXPECT_EQ(headers.value("access_token").toString(), responses().value("token").toString());
        EXPECT_TRUE(headers.value("Content-Type").toString().startsWith("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(submits[b].value("body").toString().toUtf8()).object();
        EXPECT_EQ(body.value("inputType").toString(), "text");
        EXPECT_TRUE(body.value("bypass").toBool());
        EXPECT_FALSE(body.value("validateOnly").toBool(true));
        const QStringList ids = rows("SELECT RECORDID FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID", {{"B", batches[b]}});
        const QStringList forms = rows("SELECT DOCUMENTID FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID", {{"B", batches[b]}});
        for (const char* form : {"ir8a", "ir8s", "a8a", "a8b"}) {
            const int at = forms.indexOf(QString::fromLatin1(form).toUpper());
            QString expected = at < 0 ? QString() : texts_.value(ids[at].toLongLong());
            expected.replace("\\r\\n", "\r\n");
            EXPECT_EQ(body.value(QLatin1String(form) + "Input").toString(), expected) << batches[b].toStdString() << form;
        }
    }

    // The secret, the token and the code: never in the database, its WAL, the output or the arguments.
    const QString dbFile = demo_->dataFolder() + "/COMPANY/DEMO/DEMO.ADD";
    QByteArray stored;
    for (const QString& file : {dbFile, dbFile + "-wal"}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            stored += f.readAll();
    }
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(stored.contains(SubmissionId.toUtf8()));
    for (const QString& hidden : {secret(), responses().value("token").toString(), responses().value("code").toString()}) {
        EXPECT_FALSE(stored.contains(hidden.toUtf8())) << hidden.toStdString();
        EXPECT_FALSE(f.out.contains(hidden));
        EXPECT_FALSE(f.err.contains(hidden));
        EXPECT_FALSE(f.args.join(' ').contains(hidden));
    }
}

TEST_F(SubmitterRun, ScenariosOfTheAuthoritysAnswers)
{
    const QString unknown = "UUNKNOWN";
    const struct Case {
        const char* scenario;  // empty: a closed port
        int requestTimeout;
        int exitCode;
        QStringList batch1;
        QStringList batch2;
        QStringList batch3;
        const char* status;
        int submits;
        QStringList locked;     // employee indexes with the batch of their lock, "0:1"
        int resentOnSecondRun;  // Submit requests of a second run that accepts all; -1: no second run
    } cases[] = {
        {"reject_batch_2", 20, submitter::ExitRejected, AllAccepted3, {"U400", "U400", "U400", "U400"}, AllAccepted4,
         "PARTIAL", 3, {"0:1", "1:1"}, -1},
        {"a8a_errors", 20, submitter::ExitRejected, {"Y200+", "Y200+", "U400"}, AllAccepted4, AllAccepted4, "PARTIAL", 3,
         {"0:1", "2:2", "3:2"}, -1},
        {"", 20, submitter::ExitNetwork, Untouched3, Untouched4, Untouched4, "FAILED", 0, {}, -1},
        {"unauthorized_batch_2", 20, submitter::ExitNetwork, AllAccepted3, {"U401", "U401", "U401", "U401"}, Untouched4,
         "PARTIAL", 2, {"0:1", "1:1"}, 2},
        {"timeout_batch_2", 2, submitter::ExitNetwork, AllAccepted3, {unknown, unknown, unknown, unknown}, Untouched4,
         "PARTIAL", 2, {"0:1", "1:1"}, 1},
        {"drop_batch_2", 20, submitter::ExitNetwork, AllAccepted3, {unknown, unknown, unknown, unknown}, Untouched4,
         "PARTIAL", 2, {"0:1", "1:1"}, 1},
        {"not_json_batch_2", 20, submitter::ExitNetwork, AllAccepted3, {unknown, unknown, unknown, unknown}, Untouched4,
         "PARTIAL", 2, {"0:1", "1:1"}, 1},
        {"server_error_batch_2", 20, submitter::ExitNetwork, AllAccepted3, {unknown, unknown, unknown, unknown},
         Untouched4, "PARTIAL", 2, {"0:1", "1:1"}, 1},
        {"oversized_batch_2", 20, submitter::ExitNetwork, AllAccepted3, {unknown, unknown, unknown, unknown},
         Untouched4, "PARTIAL", 2, {"0:1", "1:1"}, -1},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const QString scenario = QString::fromLatin1(c.scenario);
        SCOPED_TRACE(scenario.isEmpty() ? std::string("closed port") : scenario.toStdString());
        resetDocuments();
        FakeAuthority fake;
        const QString record = demo_->folder() + QStringLiteral("/scenario%1.jsonl").arg(++serial);
        int port = 0;
        std::optional<LocalSocket> refusing;
        if (scenario.isEmpty()) {
            refusing.emplace(false);
            port = refusing->port();
            ASSERT_GT(port, 0);
        } else {
            ASSERT_TRUE(fake.start(scenario, record)) << fake.error().toStdString();
            port = fake.port();
        }
        writeSettings(port, c.requestTimeout);
        const qint64 logId = insertLogRow(port);
        const Finished f = run(logId);

        EXPECT_EQ(f.exitCode, c.exitCode) << f.err.toStdString();
        EXPECT_EQ(batchState("0001"), c.batch1);
        EXPECT_EQ(batchState("0002"), c.batch2);
        EXPECT_EQ(batchState("0003"), c.batch3);
        EXPECT_EQ(logColumn(logId, "STATUS"), QLatin1String(c.status));
        EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), c.submits);
        QStringList expectedLocks;
        for (const QString& l : c.locked)
            expectedLocks << lockedBy(l.section(':', 0, 0).toInt(), l.section(':', 1).toInt());
        EXPECT_EQ(locked(), expectedLocks);
        const QString msg = logColumn(logId, "MSG");
        if (c.batch2.first() == unknown) {
            EXPECT_TRUE(msg.contains("Batch 0002: " + submitter::UnknownMessage)) << msg.toStdString();
            EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[2]}}), submitter::UnknownMessage);
        }
        if (c.batch2.first() == QLatin1String("U400")) {
            EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[2]}}),
                      "payerIdNo: Invalid Organisation ID No. of the employer\nTotal amount does not agree with the records");
            EXPECT_TRUE(msg.contains("Batch 0002: rejected by IRAS: payerIdNo: Invalid Organisation ID No. of the employer; "
                                     "Total amount does not agree with the records\n"))
                << msg.toStdString();
        }
        if (c.exitCode == submitter::ExitNetwork) {
            EXPECT_TRUE(msg.contains("Batch 0003: not sent")) << msg.toStdString();
            EXPECT_TRUE(msg.section('\n', -1).startsWith(scenario.isEmpty() ? "Sign-in failed" : "Stopped: "))
                << msg.toStdString();
        }
        if (c.resentOnSecondRun < 0)
            continue;
        // A second run sends what is still to be sent and never a batch whose fate is unknown.
        fake.stop();
        FakeAuthority again;
        ASSERT_TRUE(again.start("accept", record + ".again")) << again.error().toStdString();
        writeSettings(again.port());
        const Finished second = run(insertLogRow(again.port()));
        EXPECT_EQ(again.requests("/EmpIncomeRecords/Submit").size(), c.resentOnSecondRun);
        if (c.batch2.first() == unknown) {
            EXPECT_EQ(second.exitCode, submitter::ExitAccepted) << second.err.toStdString();
            EXPECT_EQ(batchState("0002"), c.batch2);
            EXPECT_EQ(batchState("0003"), AllAccepted4);
            EXPECT_EQ(second.out, "Batch 0003: accepted (IR8A, IR8S, A8A, A8B)\n");
        }
    }
}

TEST_F(SubmitterRun, TerminatedRunRecordsItsBatchAndASecondRunIsTurnedAway)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("delay_batch_1", demo_->folder() + "/delay.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 first = insertLogRow(fake.port());
    const qint64 second = insertLogRow(fake.port());

    QProcess running;
    running.start(program(), arguments(first));
    ASSERT_TRUE(running.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (fake.requests("/EmpIncomeRecords/Submit").isEmpty() && waited.elapsed() < 60000
           && running.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
    running.terminate();

    const int requestsBefore = fake.requests().size();
    const Finished turnedAway = run(second);
    EXPECT_EQ(turnedAway.exitCode, submitter::ExitAnotherRun) << turnedAway.err.toStdString();
    EXPECT_EQ(logColumn(second, "MSG"), submitter::AnotherRunMessage);
    EXPECT_EQ(logColumn(second, "STATUS"), "FAILED");

    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitCode(), submitter::ExitCancelled) << running.readAllStandardError().toStdString();
    EXPECT_EQ(fake.requests().size(), requestsBefore);
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
    EXPECT_EQ(fake.requests("/Authentication/CorpPassAuth").size(), 1);
    EXPECT_EQ(batchState("0001"), AllAccepted3);
    EXPECT_EQ(batchState("0002"), Untouched4);
    EXPECT_EQ(logColumn(first, "STATUS"), "CANCELLED");
    EXPECT_EQ(logColumn(first, "MSG"),
              "Batch 0001: accepted (IR8A, IR8S, A8A)\nBatch 0002: not sent\nBatch 0003: not sent\nCancelled.");

    // A used log row is refused and left as it is.
    const Finished reused = run(first);
    EXPECT_EQ(reused.exitCode, submitter::ExitBadStart);
    EXPECT_TRUE(reused.err.contains("has been used already")) << reused.err.toStdString();
    EXPECT_EQ(logColumn(first, "STATUS"), "CANCELLED");
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
}

TEST_F(SubmitterRun, TheProxyOfTheArgumentsCarriesThePayrollsProxyCredentials)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/proxy.jsonl")) << fake.error().toStdString();
    // The API itself is out of reach; only the proxy (the fake, which serves whole addresses) gets there.
    const LocalSocket refusing(false);
    const int unreachable = refusing.port();
    writeSettings(unreachable);
    exec("UPDATE PAYPARA SET PROXY_UID = 'proxyuser', PROXY_PWD = 'proxy pass', PROXY_ADDRESS = 'ignored'");
    // The lock of a run that crashed is stale and does not stop this one.
    QFile stale(demo_->dataFolder() + "/COMPANY/DEMO/IRASAPI.lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nKovrasys.IRASAPI\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    const Finished f = run(insertLogRow(unreachable), QStringLiteral("http://127.0.0.1:%1").arg(fake.port()));
    exec("UPDATE PAYPARA SET PROXY_UID = NULL, PROXY_PWD = NULL, PROXY_ADDRESS = NULL");

    EXPECT_EQ(f.exitCode, submitter::ExitAccepted) << f.err.toStdString();
    const QList<QJsonObject> submits = fake.requests("/EmpIncomeRecords/Submit");
    ASSERT_EQ(submits.size(), 3);
    EXPECT_EQ(submits[0].value("headers").toObject().value("Proxy-Authorization").toString(),
              "Basic " + QByteArray("proxyuser:proxy pass").toBase64());
}

TEST_F(SubmitterRun, AnAcceptedBatchTheDatabaseCannotRecordIsRolledBackAndNamed)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/dberror.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 logId = insertLogRow(fake.port());
    auto admin = demo_->connectAsAdmin();
    ASSERT_TRUE(admin->isConnected()) << admin->lastError().toStdString();
    testing_support::exec(*admin, "CREATE TRIGGER refuse_lock BEFORE UPDATE OF RECORDID ON IRDX8A "
                                  "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
    const Finished f = run(logId);
    testing_support::exec(*admin, "DROP TRIGGER refuse_lock");

    EXPECT_EQ(f.exitCode, submitter::ExitDatabase) << f.err.toStdString();
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
    EXPECT_EQ(batchState("0001"), Untouched3);
    EXPECT_EQ(one("SELECT COUNT(*) FROM IRASAPI WHERE IRAS_STATUSCODE IS NOT NULL"), "0");
    EXPECT_TRUE(locked().isEmpty());
    const QString named = "Batch 0001: accepted by IRAS (IR8A, IR8S, A8A) but not recorded";
    EXPECT_TRUE(f.err.contains(named)) << f.err.toStdString();
    EXPECT_TRUE(logColumn(logId, "MSG").startsWith(named)) << logColumn(logId, "MSG").toStdString();
    EXPECT_TRUE(logColumn(logId, "MSG").contains("Batch 0002: not sent"));
}

TEST_F(SubmitterRun, ALogRowThatDisagreesWithTheRunSendsNothing)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/disagree.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const struct {
        const char* label;
        const char* from;
        const char* to;
    } cases[] = {
        {"another address", "/iras/prod/", "/iras/other/"},
        {"another year", "\"2022\"", "\"2021\""},
        {"another user", "\"ADMIN\"", "\"CLERK\""},
        {"not JSON", "{", "["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 logId = insertLogRow(fake.port());
        exec("UPDATE IRASAPI_LOG SET ARGUMENT = REPLACE(ARGUMENT, :F, :T) WHERE ID = :ID",
             {{"F", QString::fromLatin1(c.from)}, {"T", QString::fromLatin1(c.to)}, {"ID", logId}});
        const Finished f = run(logId);
        EXPECT_EQ(f.exitCode, submitter::ExitBadStart) << f.err.toStdString();
        EXPECT_EQ(logColumn(logId, "STATUS"), "FAILED");
    }
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_EQ(batchState("0001"), Untouched3);

    // A log row of another user, or one that does not exist, is not touched at all.
    const qint64 other = insertLogRow(fake.port());
    exec("UPDATE IRASAPI_LOG SET USER_ID = 'CLERK' WHERE ID = :ID", {{"ID", other}});
    EXPECT_EQ(run(other).exitCode, submitter::ExitBadStart);
    EXPECT_EQ(logColumn(other, "STATUS"), "");
    EXPECT_EQ(run(other + 100).exitCode, submitter::ExitBadStart);
    EXPECT_TRUE(fake.requests().isEmpty());

    // Nothing left to send.
    exec("UPDATE IRASAPI SET SUB_STATUS = 'Y'");
    const qint64 empty = insertLogRow(fake.port());
    const Finished f = run(empty);
    EXPECT_EQ(f.exitCode, submitter::ExitBadStart);
    EXPECT_EQ(logColumn(empty, "STATUS"), "FAILED");
    EXPECT_TRUE(logColumn(empty, "MSG").startsWith("Nothing to send")) << logColumn(empty, "MSG").toStdString();
    EXPECT_TRUE(fake.requests().isEmpty());
}

// The progress window as the officer meets it, the run in this process: Esc, the window's close or
// Cancel while the first batch goes out stop the run after that batch, and the window stays, saying
// so, until the run ends.
TEST_F(SubmitterRun, EscCloseOrCancelOnTheProgressWindowStopTheRunAfterItsBatch)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/window.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const struct {
        const char* label;
        std::function<void(submitter::ProgressWindow&)> stop;
    } cases[] = {
        {"Esc", [](submitter::ProgressWindow& w) { testing_support::PressEscThroughWindow(w); }},
        {"the window's close", [](submitter::ProgressWindow& w) { w.windowHandle()->close(); }},
        {"Cancel", [](submitter::ProgressWindow& w) {
             testing_support::ClickThroughWindow(w, *w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        resetDocuments();
        const qint64 logId = insertLogRow(fake.port());
        const int sentBefore = fake.requests("/EmpIncomeRecords/Submit").size();
        submitter::ProgressWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QLabel& text = *window.findChild<QLabel*>();
        submitter::RunHooks hooks = submitter::WindowRunHooks(window, {});
        QStringList shown;
        hooks.batchStarting = [&, showBatch = hooks.batchStarting](int batch, int batches) {
            showBatch(batch, batches);
            shown << text.text();
            if (batch == 1) {
                c.stop(window);
                shown << text.text() + (window.isVisible() ? "" : " (hidden)");
            }
        };
        const Finished f = runHere(logId, hooks);
        EXPECT_EQ(f.exitCode, submitter::ExitCancelled) << f.err.toStdString();
        EXPECT_EQ(shown.join('|').toStdString(), "Submitting batch 1 of 3|Cancelling after the batch being sent");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), sentBefore + 1);
        EXPECT_EQ(batchState("0001"), AllAccepted3);
        EXPECT_EQ(batchState("0002"), Untouched4);
        EXPECT_EQ(logColumn(logId, "STATUS"), "CANCELLED");
        EXPECT_TRUE(logColumn(logId, "MSG").endsWith("Cancelled.")) << logColumn(logId, "MSG").toStdString();
    }
}

// The browser mode, run in this process: the browser step is played by fetching the login address.
TEST_F(SubmitterRun, TheBrowserSignInTakesTheCallbackWithItsOwnStateOnly)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/browser.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    QString error;
    ASSERT_TRUE(PrivateSettings::write({{PrivateSettings::ApiSignIn, "browser"}}, &error)) << error.toStdString();
    const struct {
        const char* label;
        std::function<std::optional<QString>(const QString& callback)> browser;
        int exitCode;
        const char* why;
    } cases[] = {
        {"another state", [](const QString& c) { return std::optional<QString>(QString(c).replace("state=", "state=x")); },
         submitter::ExitNetwork, "state"},
        {"cancelled", [](const QString&) { return std::optional<QString>(); }, submitter::ExitNetwork, "cancelled"},
        {"no code", [](const QString& c) { return std::optional<QString>(QString(c).replace("code=", "other=")); },
         submitter::ExitNetwork, "no code"},
        {"signed in", [](const QString& c) { return std::optional<QString>(c); }, submitter::ExitAccepted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 logId = insertLogRow(fake.port());
        submitter::RunHooks hooks;
        int shown = 0;
        hooks.browser = [&](const QUrl& login) -> std::optional<QString> {
            ++shown;
            submitter::CurlTransport transport({});
            const submitter::HttpResponse r = transport.send({"GET", login.toString(QUrl::FullyEncoded), {}, {}});
            return c.browser(r.redirectUrl);
        };
        const Finished f = runHere(logId, hooks);
        EXPECT_EQ(f.exitCode, c.exitCode) << f.err.toStdString();
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(f.err.contains(QLatin1String(c.why))) << f.err.toStdString();
    }
    EXPECT_EQ(fake.requests("/Authentication/CorpPassToken").size(), 1);
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 3);
    EXPECT_EQ(batchState("0001"), AllAccepted3);
}

} // namespace
