/*
 * Prepares a complete sending run that tests can start with one call and inspect afterwards.
 * Set-up swaps the demo's mail profile for one row, rebuilds two employees and stores the same
 * small PDF for them under several types and companies. A test then starts the server, which
 * writes its port into that profile row, may adjust the profile or options, and calls send.
 * Results are read back from the database through status and sendDates, and from the recorder,
 * which keeps what the run displayed. Sending before the server is started would use the
 * placeholder port of the profile.
 */
#pragma once
// The sending runs over the upgraded demo company: a profile of the test's own pointed at a local
// SMTP server, employees E001 and E002 of the test user with stored documents, a recording feedback
// in place of the window, and libqpdf to open what was mailed.
#include "distribution/MailDemoFixture.h"
#include "distribution/MailRun.h"
#include "support/LockedPdf.h"
#include "support/RecordingRunFeedback.h"
#include "support/SmtpTestServer.h"
#include "support/SqlHelpers.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QTemporaryDir>
#include <memory>

namespace mail_demo {

// The window's part in a run: its boxes in `boxes`, its status bar in `statuses`; a question with no
// answer scripted fails the test.
class RecordingMailUi : public RecordingRunFeedback {
public:
    void SetProgressText(const QString& text) override
    {
        RecordingRunFeedback::SetProgressText(text);
        statuses << text;
    }
    void ShowNotice(Notice kind, const QString& text) override
    {
        RecordingRunFeedback::ShowNotice(kind, text);
        boxes << text;
    }
    // The failure is recorded but does not stop the run: the base class still supplies an answer,
    // so the rest of the test goes on and can report more.
    [[nodiscard]] bool AskYesNo(const QString& text) override
    {
        if (answers.empty())
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return RecordingRunFeedback::AskYesNo(text);
    }

    QStringList boxes;
    QStringList statuses;
};

using testing_support::expectMailRights;
using testing_support::openPdf;

inline const char* const demoOwnerPassword = "plumb..80246";

class MailRunDemo : public MailDemo<> {
protected:
    // A fatal assertion in the base set-up only returns from that function, so it has to be
    // checked here before the connection is used.
    void SetUp() override
    {
        MailDemo<>::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dataPath.isValid());
        pdf = smallPdf();
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        using testing_support::exec;
        db::Connection& c = *conn;
        exec(c, QStringLiteral("DELETE FROM EMAILPROFILE"));
        // Port 25 is only a filler until startServer replaces it. The three memo texts carry
        // placeholders in different letter case, <#EMPLOYEE_NAME> and <#employee_name>, so both
        // spellings pass through a run.
        exec(c, QStringLiteral("INSERT INTO EMAILPROFILE (USERID, NAME, IP, EMAIL, PWD, DATAPATH, PROTOCAL, DESC1, DESC2, "
                               "MEMO, MEMO2, MEMO3, LOGIN_REQUIRED, PORT_NO, SSLMODE, SSL_PROTOCAL) VALUES ('payroll', "
                               "'mailer', '127.0.0.1', 'payroll@demo.test', 'secret', :DATAPATH, '2', '', '', "
                               "'Dear <#EMPLOYEE_NAME>', 'Hello <#employee_name>, your password follows.', "
                               "'Password of <#EMPLOYEE_NO>: <#MAIL_PASSWORD>', 'FALSE', 25, 'None', 0)"),
             {{"DATAPATH", dataPath.path()}});
        // The demo may already hold these numbers; its rows go first so that each employee has
        // just the work row and documents added below.
        for (const char* no : {"E001", "E002"}) {
            exec(c, QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO = :N"), {{"N", no}});
            exec(c, QStringLiteral("DELETE FROM EMPSERV WHERE EMP_NO = :N"), {{"N", no}});
            exec(c, QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO = :N"), {{"N", no}});
        }
        addEmployee("E001", "TAN AH KOW", "e001@demo.test", "12345678");
        addEmployee("E002", "LIM BEE LENG", "e002@demo.test", "87654321");
        // E001 ends up with three documents, two of them of type 1 that differ only in company,
        // and E002 with one of type 2. Tests that count attachments or send dates depend on this
        // mix.
        store("E001", "1");
        store("E001", "4");
        store("E001", "1", "OTHER");
        store("E002", "2");
    }

    // A one-page PDF made with qpdf, so that the tests need no font system.
    static QByteArray smallPdf()
    {
        QPDF doc;
        doc.emptyPDF();
        QPDFObjectHandle page =
            doc.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, std::string("BT ET")));
        QPDFPageDocumentHelper(doc).addPage(QPDFPageObjectHelper(page), false);
        QPDFWriter writer(doc);
        writer.setOutputMemory();
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        // This constructor copies the bytes, so the result stays valid after the writer and its
        // buffer are gone.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    }

    // The work row starts with status 'X', a value a test can tell apart from whatever a run
    // writes there. The user matches the fixture's context, without which a run for MAILT would
    // have no work row for the employee.
    void addEmployee(const char* no, const char* name, const char* email, const char* password)
    {
        testing_support::exec(*conn,
                              QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, EMAIL_AC_NO, E_PASS) "
                                             "VALUES (:N, :NAME, :E, :P)"),
                              {{"N", no}, {"NAME", name}, {"E", email}, {"P", password}});
        testing_support::exec(*conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, EMPSTATUS) VALUES (:N, 'MAILT', 'X')"),
                              {{"N", no}});
    }
    // An empty company is stored as NULL, not as an empty string; sendDates prints both as nothing
    // between the slash and the equals sign.
    void store(const char* no, const char* type, const QString& company = {})
    {
        testing_support::exec(*conn,
                              QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, COMPANY_CODE, REPORT) "
                                             "VALUES (:N, '2022', :T, 'MAILT', :C, :R)"),
                              {{"N", no}, {"T", type}, {"C", company.isEmpty() ? QVariant() : QVariant(company)}, {"R", pdf}});
    }
    // The assignments are pasted into the statement, so values belong in the binds. There is no
    // WHERE clause because set-up leaves a single profile row.
    void setProfile(const QString& assignments, const QVariantMap& binds = {})
    {
        testing_support::exec(*conn, QStringLiteral("UPDATE EMAILPROFILE SET ") + assignments, binds);
    }
    void startServer(testing_support::SmtpTestServer::Options options = {})
    {
        // A server that cannot start fails the test: a skipped mail test would hide a broken setup.
        ASSERT_TRUE(server.start(options)) << server.error().toStdString();
        // The port is known only once the server has started, so this update must follow the start
        // and come before send.
        setProfile(QStringLiteral("PORT_NO = :P"), {{"P", server.port()}});
        options_.CaFile = server.caFile();
    }
    // Only the employee number is filled in; the other grid fields keep their defaults.
    static std::vector<distribution::EmailGridRow> rowsOf(std::initializer_list<const char*> numbers)
    {
        std::vector<distribution::EmailGridRow> rows;
        for (const char* n : numbers) {
            distribution::EmailGridRow r;
            r.EmpNo = QString::fromLatin1(n);
            rows.push_back(r);
        }
        return rows;
    }
    distribution::MailRunResult send(std::initializer_list<const char*> numbers)
    {
        return distribution::SendBySmtp(*conn, context, rowsOf(numbers), options_, recorder);
    }
    // An employee without a work row and one with a NULL status both read as an empty string.
    QString status(const char* no)
    {
        return testing_support::column(*conn, QStringLiteral("SELECT COALESCE(EMPSTATUS, '') FROM EMPSERV WHERE EMP_NO = :N"),
                                       {{"N", no}})
            .value(0);
    }
    // "type/company=date" of the employee's stored documents.
    QStringList sendDates(const char* no)
    {
        return testing_support::column(*conn,
                                       QStringLiteral("SELECT TRIM(TYPE) || '/' || COALESCE(COMPANY_CODE, '') || '=' || "
                                                      "COALESCE(SEND_DATE, '') FROM E_IRAS WHERE EMPNO = :N ORDER BY TYPE, "
                                                      "COMPANY_CODE"),
                                       {{"N", no}});
    }

    QTemporaryDir dataPath;
    QByteArray pdf;
    testing_support::SmtpTestServer server;
    // With no pause between mails the tests do not wait; tests may change the other options before
    // calling send.
    distribution::MailRunOptions options_ = [] {
        distribution::MailRunOptions o;
        o.PauseMilliseconds = 0;
        return o;
    }();
    RecordingMailUi recorder;
};

} // namespace mail_demo
