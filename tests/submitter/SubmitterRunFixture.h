/*
 * Runs the submitter on a prepared company database and reads back what the run changed there. The
 * company is built and upgraded once for the suite; before each test, SetUp opens a connection and
 * puts the documents, adjustment rows and log back to a known start. A test can then write
 * settings for a server's port, insert a log row and pass its id to run, which starts a process,
 * or to runHere, which calls RunSubmitter directly. Afterwards batchState, logColumn and locked
 * turn the rows into short strings to compare with expected values.
 */
#pragma once
// The submitter run against the fake tax authority on 127.0.0.1: a copy of the built program in the
// demo installation's program folder (so that it reads that folder's settings), a small demo company
// with the program's tables, and the submission documents inserted directly.
#include "common/RunFeedback.h"
#include "platform/db/Query.h"
#include "platform/settings/PrivateSettings.h"
#include "shell/SchemaUpgrade.h"
#include "submitter/SubmissionRun.h"
#include "support/DemoCompany.h"
#include "support/FakeAuthority.h"
#include "support/LocalSocket.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

#include <memory>

namespace submitter_testing {

using testing_support::DemoCompany;
using testing_support::FakeAuthority;
// A port of 127.0.0.1 bound and never listened on, so that a connection to it is refused while it lives.
using testing_support::LocalSocket;

// Stored with every inserted document and also passed on the command line, so the two must stay
// the same.
inline const QString SubmissionId = QStringLiteral("221115093000");
inline const QString CallbackUrl = QStringLiteral("https://kovra-iras.test.invalid/corppass/callback");

// What a run left behind. The exit code stays -1 unless the program ended normally, and the
// arguments are kept as they were passed.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList args;
};

class SubmitterRun : public ::testing::Test {
protected:
    // Runs once for the suite, because building and upgrading a company is shared work. The tests
    // share this database, so whatever one of them changes must be put back by resetDocuments.
    static void SetUpTestSuite()
    {
        payroll::DemoOptions options;
        options.employees = 6;
        demo_ = new DemoCompany(db::Kind::Dictionary, options);
        ASSERT_TRUE(demo_->ok()) << demo_->error().toStdString();
        // This scope lasts for the setup alone; each test opens its own in SetUp.
        testing_support::DemoScope scope(*demo_);
        auto conn = demo_->connect();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        SilentRunFeedback feedback;
        ASSERT_TRUE(shell::UpgradeCompanyDatabase(*conn, feedback).complete);
        conn->disconnect();
        const QString folder = demo_->programFolder() + QStringLiteral("/IRASAPI");
        QDir().mkpath(folder);
        // QFile::copy does not overwrite: it returns false when the target exists, so the folder
        // must not already hold the program.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRA_SUBMITTER_EXE), folder + QStringLiteral("/Kovrasys.IRASAPI")));
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }

    void SetUp() override
    {
        // The scope is opened before the connection and, in TearDown, closed after it, so the
        // connection lives wholly inside the scope.
        scope_ = std::make_unique<testing_support::DemoScope>(*demo_);
        conn_ = demo_->connect();
        ASSERT_TRUE(conn_->isConnected()) << conn_->lastError().toStdString();
        employees_ = rows("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO");
        // resetDocuments and the tests index employees 0 to 4, so fewer than five must end the
        // setup here.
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
    // Gives the first column value of the first row, or an empty string when no row matches.
    QString one(const QString& sql, const QVariantMap& binds = {}) { return rows(sql, binds).value(0); }
    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn_, sql, binds); }
    QString emp(int i) const { return employees_.at(i); }

    static QJsonObject responses() { return FakeAuthority::responses(); }
    static QString secret() { return responses().value("client_secret").toString(); }

    // Inserts a document as not yet submitted: status U, no submission date, and a total equal to
    // the number of staff. One detail row follows per employee, linked by the new record id, which
    // is returned.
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
        // A code ending in @ is a placeholder for a chunk batch, not an employee, and is bound
        // with a null string instead of Y as its ACTIVE value.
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
        // The three tables are emptied completely, while adjustment and Appendix 8A rows are
        // deleted for the five chosen employees alone.
        for (const char* table : {"IRASAPI", "IRASAPI_DTL", "IRASAPI_LOG"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString& e : employees_) {
            exec("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E", {{"E", e}});
            exec("DELETE FROM IRDX8A WHERE EMPCODE = :E", {{"E", e}});
            // Record id 0 and no submission date is the unlocked state, which locked() reads as
            // 0/-.
            exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID) VALUES (:E, '2022', 'C', 'O', 1, 0)",
                 {{"E", e}});
            exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, RECORDID, REC_COUNT_ID) "
                 "VALUES (:E, '2022', 'O', 'O', 1, 0, 1)",
                 {{"E", e}});
        }
        // A second revision for employee 0, outside the revision 1 that the command line names. It
        // lets a test see whether a lock stays within its own revision.
        exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, REVISION, RECORDID) VALUES (:E, '2022', 'C', 'O', 2, 0)",
             {{"E", emp(0)}});
        texts_.clear();
        // Record ids are taken from the inserts, not assumed, and the IR8A id of each batch is
        // kept because lockedBy expects the locked rows to carry it.
        ir8a_[1] = insertDocument("0001", "IR8A", "0IR8A 2022 \"O\"\\r\\n1" + emp(0) + "\\r\\n1" + emp(1) + "\\r\\n2TRAILER\\r\\n",
                                  {emp(0), emp(1)});
        insertDocument("0001", "IR8S", "0IR8S\\r\\n1" + emp(0) + "\\r\\n", {emp(0)});
        // The lone backslash and the quotes are content, not line ends, and have to survive both
        // the decoding of the stored text and the JSON escaping.
        insertDocument("0001", "A8A", "0A8A\\r\\n1" + emp(1) + " back\\slash \"quoted\"\\r\\n", {emp(1)});
        ir8a_[2] = insertDocument("0002", "IR8A", "0IR8A B2\\r\\n1" + emp(2) + "\\r\\n1" + emp(3) + "\\r\\n", {emp(2), emp(3)});
        insertDocument("0002", "IR8S", "0IR8S B2\\r\\n1" + emp(2) + "\\r\\n", {emp(2)});
        insertDocument("0002", "A8A", "0A8A B2\\r\\n1" + emp(3) + "\\r\\n", {emp(3)});
        insertDocument("0002", "A8B", "0A8B B2\\r\\n1" + emp(2) + "\\r\\n", {emp(2)});
        // In this batch the first three documents are empty and the A8B one alone has text; all
        // four list the placeholder as their staff.
        ir8a_[3] = insertDocument("0003", "IR8A", "", {"XXXXXX@"});
        insertDocument("0003", "IR8S", "", {"XXXXXX@"});
        insertDocument("0003", "A8A", "", {"XXXXXX@"});
        insertDocument("0003", "A8B", "0A8B CHUNK\\r\\n1" + emp(2) + " GROUP 6\\r\\n", {"XXXXXX@"});
    }

    // The console's JSON text; the secret stays in the private settings, so its member is empty.
    qint64 insertLogRow(int port)
    {
        // Both values go into one call of arg, which replaces the two places in a single pass, so
        // a percent sign in the first value is not taken for a place.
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

    // Both timeouts are in seconds. A test of a server that does not answer can pass a small
    // request timeout to keep its run short. A failed write ends this function but not the test
    // that called it.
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

    // Fourteen arguments, without the proxy, which run adds when it has one. Year, revision, batch
    // letter and submission id match the inserted documents; changing one here means changing it
    // there too.
    QStringList arguments(qint64 logId) const
    {
        return {demo_->dataFolder() + "/COMPANY/DEMO", "DEMO", "ADMIN", QString::number(logId), "2", "9.7.3",
                "<QUERY>DEPT%sb=%sb%qHR%q", "O", "<COMPANY>", "2022", "1", "C", SubmissionId, "false"};
    }

    QString program() const { return demo_->programFolder() + QStringLiteral("/IRASAPI/Kovrasys.IRASAPI"); }

    // Waits up to 30 seconds for the start and 120 for the end. A run that takes longer is killed
    // and recorded as a test failure, but a result is still returned.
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
            // Waiting again after the kill lets the process end before its state and output are
            // read.
            p.waitForFinished(10000);
            ADD_FAILURE() << "the submitter did not end";
        }
        // After a crash or a kill the process's own exit code means nothing, so -1 replaces it.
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
        // The streams write into the strings of the result, so these must stay in place while the
        // run lasts.
        QTextStream out(&f.out);
        QTextStream err(&f.err);
        f.exitCode = submitter::RunSubmitter(f.args, hooks, out, err);
        // Text may still sit in the streams' buffers; without the flush the returned strings could
        // lack their end.
        out.flush();
        err.flush();
        return f;
    }

    // "status code" of each document of the batch, in document order: "Y200", "U400", "U" (untouched).
    QStringList batchState(const QString& batch)
    {
        // In SQL, joining with NULL gives NULL, so a missing code is first made an empty string.
        // Status Y, code 200 and a set date give Y200+, and a document without code or date gives
        // just U.
        return rows("SELECT SUB_STATUS || COALESCE(IRAS_STATUSCODE, '') || CASE WHEN SUB_DATE IS NULL THEN '' ELSE '+' END "
                    "FROM IRASAPI WHERE BATCH = :B ORDER BY RECORDID",
                    {{"B", batch}});
    }
    QString logColumn(qint64 id, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement's text;
        // the id is bound.
        return one(QStringLiteral("SELECT %1 FROM IRASAPI_LOG WHERE ID = :ID").arg(QLatin1String(column)), {{"ID", id}});
    }
    // The employees whose adjustment row (revision 1) and Appendix 8A row are locked, and by which document.
    QStringList locked()
    {
        QStringList out;
        for (const QString& e : employees_) {
            // Gives the record id and a letter: 12/d for a row locked by document 12 with a date,
            // 0/- for an untouched one. The revision filter is needed because employee 0 has two
            // rows and one() would take whichever came first.
            const QString adj = one("SELECT RECORDID || '/' || CASE WHEN SUB_DATE IS NULL THEN '-' ELSE 'd' END FROM IR8A_ADJ "
                                    "WHERE EMPCODE = :E AND REVISION = 1", {{"E", e}});
            const QString dx = one("SELECT RECORDID || '/' || CASE WHEN SUB_DATE IS NULL THEN '-' ELSE 'd' END FROM IRDX8A "
                                   "WHERE EMPCODE = :E", {{"E", e}});
            // An employee is listed as soon as either row differs from its start, so a lock on
            // just one of the two shows up as well.
            if (adj != QLatin1String("0/-") || dx != QLatin1String("0/-"))
                out << e + "=" + adj + "," + dx;
        }
        return out;
    }
    // Builds the entry that locked() gives when both rows carry the batch's IR8A document and a
    // date: with record id 4, the code followed by =4/d,4/d. The employee counts from 0 and the
    // batch from 1.
    QString lockedBy(int employee, int batch) { return emp(employee) + "=" + QString::number(ir8a_[batch]) + "/d," + QString::number(ir8a_[batch]) + "/d"; }

    // Owned here from SetUpTestSuite to TearDownTestSuite; static because the suite's tests share
    // it, inline so that a header can define it.
    static inline DemoCompany* demo_ = nullptr;
    std::unique_ptr<testing_support::DemoScope> scope_;
    std::unique_ptr<db::Connection> conn_;
    QStringList employees_;
    // The text of each inserted document by record id, in its stored form with the line ends still
    // escaped.
    QMap<qint64, QString> texts_;
    QMap<int, qint64> ir8a_;
};

// Expected results of batchState: batch 1 has three documents, batches 2 and 3 have four. The plus
// sign demands a submission date as well as the code.
inline const QStringList AllAccepted3 = {"Y200+", "Y200+", "Y200+"};
inline const QStringList AllAccepted4 = {"Y200+", "Y200+", "Y200+", "Y200+"};
inline const QStringList Untouched3 = {"U", "U", "U"};
inline const QStringList Untouched4 = {"U", "U", "U", "U"};

} // namespace submitter_testing
