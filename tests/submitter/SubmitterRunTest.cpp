// The submitter program against the fake tax authority on 127.0.0.1, as a process of its own or run
// in this process.
#include "SubmitterRunFixture.h"
#include "payroll/DemoSecrets.h"
#include "submitter/CurlTransport.h"
#include "submitter/SubmitAnswer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace {

using namespace submitter_testing;

// Puts the submitter through whole runs against a scripted local fake and checks each run from
// several sides: exit code, output, the requests the fake recorded, the document rows and the log
// row. The usual order is to start the fake, write the settings for its port, insert a log row for
// that same port, and then run. That order matters because the port is known only once the fake is
// up, and settings and log row have to agree on it. Document states carry over from one run to the
// next within a test, and several tests rely on this, while others reset them for each case.
TEST_F(SubmitterRun, AcceptedBatchesAreMarkedAndLockTheirEmployees)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/accept.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 logId = insertLogRow(fake.port());
    // Proxies of the environment are not used: only argument 15 names one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The proxy variables will name this refusing port, so a run that took one of them up could
    // not reach the fake and would miss ExitAccepted.
    const LocalSocket refusing(false);
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(refusing.port());
    // Environment names are case-sensitive on Unix, so both spellings are set.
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
    // lockedBy() takes an employee index and a batch number: employees 0 and 1 are locked by batch
    // 1, 2 and 3 by batch 2. Batch 3 is accepted too but adds no lock.
    EXPECT_EQ(locked(), (QStringList{lockedBy(0, 1), lockedBy(1, 1), lockedBy(2, 2), lockedBy(3, 2)}));
    // Employee 0 also has a revision 2 adjustment row. It must keep RECORDID 0, so that acceptance
    // does not spread to rows beyond those it locks.
    EXPECT_EQ(one("SELECT RECORDID FROM IR8A_ADJ WHERE EMPCODE = :E AND REVISION = 2", {{"E", emp(0)}}), "0");
    // ir8a_ is indexed by batch number. On acceptance the answer's JSON is kept on the row as
    // received.
    EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[1]}}),
              R"({"acknowledgement":"ACK-ir8a-1","recordsReceived":"4"})");
    EXPECT_EQ(logColumn(logId, "STATUS"), "COMPLETED");
    EXPECT_FALSE(logColumn(logId, "RUN_DATETIME").isEmpty());
    EXPECT_FALSE(logColumn(logId, "COMPLETE_DATETIME").isEmpty());
    // The log row holds the same lines as the standard output, without the final newline.
    EXPECT_EQ(logColumn(logId, "MSG"), QString(f.out).trimmed());

    // The fake got each stored text as CR LF lines, both client headers and its token.
    const QList<QJsonObject> submits = fake.requests("/EmpIncomeRecords/Submit");
    // An ASSERT, because the loop below indexes submits[0] to submits[2].
    ASSERT_EQ(submits.size(), 3);
    const QList<QJsonObject> auths = fake.requests("/Authentication/CorpPassAuth");
    // One sign-in serves all three batches.
    ASSERT_EQ(auths.size(), 1);
    const QUrlQuery authQuery(QUrl(auths[0].value("path").toString()).query());
    EXPECT_EQ(authQuery.queryItemValue("scope"), "EmpIncomeSub");
    EXPECT_EQ(authQuery.queryItemValue("tax_agent"), "false");
    // The callback address travels percent-encoded inside the query, so it is compared fully
    // decoded.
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
        // The default of true makes a missing validateOnly fail as well: the field has to be there
        // and be false.
        EXPECT_FALSE(body.value("validateOnly").toBool(true));
        // Both queries sort by RECORDID, so that a form's position in forms is also the position
        // of its record in ids.
        const QStringList ids = rows("SELECT RECORDID FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID", {{"B", batches[b]}});
        const QStringList forms = rows("SELECT DOCUMENTID FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID", {{"B", batches[b]}});
        for (const char* form : {"ir8a", "ir8s", "a8a", "a8b"}) {
            const int at = forms.indexOf(QString::fromLatin1(form).toUpper());
            // A batch need not have every form. Batch 0001 has no A8B, so indexOf() gives -1, the
            // expected text is empty, and the body may then carry no text under a8bInput.
            QString expected = at < 0 ? QString() : texts_.value(ids[at].toLongLong());
            // The text holds line ends as the four characters backslash, r, backslash, n. What the
            // fake parses out of the JSON must have real CR LF in their place.
            expected.replace("\\r\\n", "\r\n");
            EXPECT_EQ(body.value(QLatin1String(form) + "Input").toString(), expected) << batches[b].toStdString() << form;
        }
    }

    // The secret, the token and the code: never in the database, its WAL, the output or the arguments.
    const QString dbFile = demo_->dataFolder() + "/COMPANY/DEMO/DEMO.ADD";
    QByteArray stored;
    // A recent write can still be in the WAL alone, so both files are searched. One that cannot be
    // opened is passed over, which is why the result is checked for content below.
    for (const QString& file : {dbFile, dbFile + "-wal"}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            stored += f.readAll();
    }
    ASSERT_FALSE(stored.isEmpty());
    // Finding a value known to be stored shows that the search reads the right bytes. Without it
    // the checks below would also pass on the wrong file.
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
    // The row state of a batch that was sent but got no usable answer, so that nobody can tell
    // whether it was taken.
    const QString unknown = "UUNKNOWN";
    const struct Case {
        const char* scenario;  // empty: a closed port
        // Only the timeout case lowers this, to 2 against 20, so that waiting for the missing
        // answer ends soon.
        int requestTimeout;
        int exitCode;
        QStringList batch1;
        QStringList batch2;
        QStringList batch3;
        // PARTIAL in the cases where something was accepted, FAILED where nothing was sent.
        const char* status;
        // A rejected batch does not stop the run, so those cases reach 3. A 401 or an unknown
        // answer on batch 2 does, giving 2, and a failed sign-in gives 0.
        int submits;
        // Locks follow what was accepted. With reject_batch_2 employees 2 and 3 stay free although
        // batch 3 goes through, and with a8a_errors employee 1 stays free although the IR8A of
        // batch 1 was accepted.
        QStringList locked;     // employee indexes with the batch of their lock, "0:1"
        // A 401 is a definite refusal, so batches 2 and 3 both go out again: 2 requests. After an
        // unknown answer only batch 3 does: 1 request.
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
        // Each case records to a file of its own, so that its request count is not mixed with
        // another's.
        const QString record = demo_->folder() + QStringLiteral("/scenario%1.jsonl").arg(++serial);
        int port = 0;
        // Declared outside the branch so that the socket lives until the case ends and keeps its
        // port during the run. The fake is not started in that case and must report no Submit
        // requests.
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
        // "2:2" splits at the colon into employee index 2 and batch 2.
        for (const QString& l : c.locked)
            expectedLocks << lockedBy(l.section(':', 0, 0).toInt(), l.section(':', 1).toInt());
        EXPECT_EQ(locked(), expectedLocks);
        const QString msg = logColumn(logId, "MSG");
        if (c.batch2.first() == unknown) {
            EXPECT_TRUE(msg.contains("Batch 0002: " + submitter::UnknownMessage)) << msg.toStdString();
            EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[2]}}), submitter::UnknownMessage);
        }
        if (c.batch2.first() == QLatin1String("U400")) {
            // The row keeps one error per line. The log message joins the same errors with "; " so
            // that each batch stays on a single line, and the check of the last line further down
            // depends on that.
            EXPECT_EQ(one("SELECT IRAS_MESSAGE FROM IRASAPI WHERE RECORDID = :R", {{"R", ir8a_[2]}}),
                      "payerIdNo: Invalid Organisation ID No. of the employer\nTotal amount does not agree with the records");
            EXPECT_TRUE(msg.contains("Batch 0002: rejected by IRAS: payerIdNo: Invalid Organisation ID No. of the employer; "
                                     "Total amount does not agree with the records\n"))
                << msg.toStdString();
        }
        if (c.exitCode == submitter::ExitNetwork) {
            EXPECT_TRUE(msg.contains("Batch 0003: not sent")) << msg.toStdString();
            // The last line of the message gives the reason for the end: the sign-in when no batch
            // could go out, otherwise what stopped the run between batches.
            EXPECT_TRUE(msg.section('\n', -1).startsWith(scenario.isEmpty() ? "Sign-in failed" : "Stopped: "))
                << msg.toStdString();
        }
        if (c.resentOnSecondRun < 0)
            continue;
        // A second run sends what is still to be sent and never a batch whose fate is unknown.
        fake.stop();
        FakeAuthority again;
        ASSERT_TRUE(again.start("accept", record + ".again")) << again.error().toStdString();
        // The new fake has another port, so the settings are written again. The documents are
        // deliberately not reset: the states left by the first run decide what the second one
        // sends.
        writeSettings(again.port());
        const Finished second = run(insertLogRow(again.port()));
        EXPECT_EQ(again.requests("/EmpIncomeRecords/Submit").size(), c.resentOnSecondRun);
        if (c.batch2.first() == unknown) {
            // A batch left unknown does not spoil the second run's result. It keeps its state, and
            // the output names only the batch that was sent.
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
    // The fake holds back its answer to batch 1, which leaves time to end the first run and try a
    // second one while that batch is still open.
    ASSERT_TRUE(fake.start("delay_batch_1", demo_->folder() + "/delay.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    const qint64 first = insertLogRow(fake.port());
    const qint64 second = insertLogRow(fake.port());

    QProcess running;
    // Started directly, because run() returns only with a finished process and this one has to be
    // acted upon half-way.
    running.start(program(), arguments(first));
    ASSERT_TRUE(running.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    // The signal must not come before batch 1 has reached the fake, or there would be no batch in
    // flight to record. The wait also ends after 60 seconds or when the process has ended, and the
    // ASSERT below then stops the test.
    while (fake.requests("/EmpIncomeRecords/Submit").isEmpty() && waited.elapsed() < 60000
           && running.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
    // On Unix this sends SIGTERM, which a program can handle, not SIGKILL. The run is expected to
    // wait for the pending answer, record it and then end.
    running.terminate();

    // Batch 1 is already counted here. An equal count at the end shows that the second run made no
    // request, not even a sign-in, and that the first made no further one.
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
    // The answer that arrived after the signal is still recorded in full, while the batches behind
    // it keep their states.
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
    // Settings and log row both name this refusing port, so the run can succeed only by way of the
    // proxy in its arguments.
    const int unreachable = refusing.port();
    writeSettings(unreachable);
    // The user and password come from this table but the address does not: 'ignored' names no
    // usable proxy, so a run that took it would fail.
    exec("UPDATE PAYPARA SET PROXY_UID = 'proxyuser', PROXY_PWD = 'proxy pass', PROXY_ADDRESS = 'ignored'");
    // The lock of a run that crashed is stale and does not stop this one.
    QFile stale(demo_->dataFolder() + "/COMPANY/DEMO/IRASAPI.lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lines are process id, application name and host name, the layout QLockFile reads. A
    // process id means something only on the host it came from, so the file names this machine.
    stale.write("999999\nKovrasys.IRASAPI\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    const Finished f = run(insertLogRow(unreachable), QStringLiteral("http://127.0.0.1:%1").arg(fake.port()));
    // Put back before the first check, because a failing ASSERT leaves the test at once and would
    // skip it.
    exec("UPDATE PAYPARA SET PROXY_UID = NULL, PROXY_PWD = NULL, PROXY_ADDRESS = NULL");

    EXPECT_EQ(f.exitCode, submitter::ExitAccepted) << f.err.toStdString();
    const QList<QJsonObject> submits = fake.requests("/EmpIncomeRecords/Submit");
    ASSERT_EQ(submits.size(), 3);
    // Basic credentials are the Base64 of user, colon and password. The space in the password goes
    // in as it is, without URL encoding.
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
    // The trigger makes the locking step fail after the authority has already said yes. ABORT
    // undoes only the statement it hits, so the batch's other changes disappear only if the
    // submitter rolls back its transaction.
    testing_support::exec(*admin, "CREATE TRIGGER refuse_lock BEFORE UPDATE OF RECORDID ON IRDX8A "
                                  "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
    const Finished f = run(logId);
    // Dropped before the checks, so that none of them can end the test with the trigger still in
    // place.
    testing_support::exec(*admin, "DROP TRIGGER refuse_lock");

    EXPECT_EQ(f.exitCode, submitter::ExitDatabase) << f.err.toStdString();
    // The run stops at the batch it could not record and does not send the two behind it.
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 1);
    EXPECT_EQ(batchState("0001"), Untouched3);
    EXPECT_EQ(one("SELECT COUNT(*) FROM IRASAPI WHERE IRAS_STATUSCODE IS NOT NULL"), "0");
    EXPECT_TRUE(locked().isEmpty());
    const QString named = "Batch 0001: accepted by IRAS (IR8A, IR8S, A8A) but not recorded";
    // The rolled-back rows no longer show that the authority has this batch, so the message is
    // what tells the officer. It goes to the error output and also to the log row, which the
    // trigger does not affect.
    EXPECT_TRUE(f.err.contains(named)) << f.err.toStdString();
    EXPECT_TRUE(logColumn(logId, "MSG").startsWith(named)) << logColumn(logId, "MSG").toStdString();
    EXPECT_TRUE(logColumn(logId, "MSG").contains("Batch 0002: not sent"));
}

TEST_F(SubmitterRun, ALogRowThatDisagreesWithTheRunSendsNothing)
{
    FakeAuthority fake;
    ASSERT_TRUE(fake.start("accept", demo_->folder() + "/disagree.jsonl")) << fake.error().toStdString();
    writeSettings(fake.port());
    // Each case changes one thing in the stored ARGUMENT text, so the row no longer matches the
    // run. The last turns every opening brace into a bracket, which leaves the closing braces
    // unmatched and the text unparsable.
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
    // One fake serves all the cases, so this covers every run so far, sign-ins included.
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_EQ(batchState("0001"), Untouched3);

    // A log row of another user, or one that does not exist, is not touched at all.
    const qint64 other = insertLogRow(fake.port());
    exec("UPDATE IRASAPI_LOG SET USER_ID = 'CLERK' WHERE ID = :ID", {{"ID", other}});
    EXPECT_EQ(run(other).exitCode, submitter::ExitBadStart);
    EXPECT_EQ(logColumn(other, "STATUS"), "");
    // An id 100 past the newest row, so no such row exists.
    EXPECT_EQ(run(other + 100).exitCode, submitter::ExitBadStart);
    EXPECT_TRUE(fake.requests().isEmpty());

    // Nothing left to send.
    exec("UPDATE IRASAPI SET SUB_STATUS = 'Y'");
    // The documents are marked as sent only now. The cases above expect the same exit code, and
    // with nothing to send they could pass without reaching their own check.
    const qint64 empty = insertLogRow(fake.port());
    const Finished f = run(empty);
    EXPECT_EQ(f.exitCode, submitter::ExitBadStart);
    EXPECT_EQ(logColumn(empty, "STATUS"), "FAILED");
    EXPECT_TRUE(logColumn(empty, "MSG").startsWith("Nothing to send")) << logColumn(empty, "MSG").toStdString();
    EXPECT_TRUE(fake.requests().isEmpty());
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
        // Stands in for the officer: takes the callback address the fake redirects to and gives
        // back the one the browser ends on, or nothing when the officer gives up.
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
    // "signed in" has to come last. The documents are not reset between cases, and once it has
    // marked the batches accepted a later case would have nothing to send.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 logId = insertLogRow(fake.port());
        submitter::RunHooks hooks;
        int shown = 0;
        hooks.browser = [&](const QUrl& login) -> std::optional<QString> {
            ++shown;
            submitter::CurlTransport transport({});
            // The redirect is read from the answer and not followed, so each case can alter the
            // callback before the run sees it.
            const submitter::HttpResponse r = transport.send({"GET", login.toString(QUrl::FullyEncoded), {}, {}});
            return c.browser(r.redirectUrl);
        };
        const Finished f = runHere(logId, hooks);
        EXPECT_EQ(f.exitCode, c.exitCode) << f.err.toStdString();
        // A sign-in that fails is not offered a second time within the run.
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(f.err.contains(QLatin1String(c.why))) << f.err.toStdString();
    }
    // Counted over all four cases: the three that fail stop before asking for a token, so the one
    // token request and the three batches belong to the last.
    EXPECT_EQ(fake.requests("/Authentication/CorpPassToken").size(), 1);
    EXPECT_EQ(fake.requests("/EmpIncomeRecords/Submit").size(), 3);
    EXPECT_EQ(batchState("0001"), AllAccepted3);
}

} // namespace
