// The company's daily work on a PostgreSQL server beside the same demo in a file, each run on both
// and compared: the annual tax statement archive (the forms IR8A, IR8S, Appendix 8A, the IR8A
// supplement and Appendix 8B as PDFs, after the real generation) and the pay-history archive (the
// same entries with the same text, the same manifest), the workbook and value-in-kind imports (the
// same rows), the document mails (the same mails and marks) and the record editor (its save and the
// save check against another logon).
#include "ServerAndFileDemo.h"

#include "common/Currency.h"
#include "distribution/ArchiveFiles.h"
#include "distribution/MailRunFixture.h"
#include "distribution/ui/MailWindowFixture.h"
#include "distribution/ui/FormEIRASZip.h"
#include "distribution/ui/PayHistoryArchiveCommand.h"
#include "distribution/ui/QRprnForm.h"
#include "maintenance/AdjustmentImport.h"
#include "maintenance/ImportLog.h"
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ValueInKindCsv.h"
#include "maintenance/ui/FormEmpRec.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program's standard output once it has ended.
QString programOutput(const QString& program, const QStringList& args)
{
    // The wait ends after 60 seconds at the latest. A program that cannot be started gives an
    // empty string, and what it writes to standard error is not returned, so callers notice a
    // failure by the missing text.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every row of a select, each as "COLUMN=value|...", NULL as "null".
QStringList rowsOf(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    // A select that fails gives its error as the single entry. It thus shows up in the compared
    // lists instead of looking like an empty table.
    if (!q.open())
        return {q.lastError()};
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList row;
        // Names and order of the columns come from the result itself, so a SELECT * also compares
        // the table's layout. NULL is written apart from an empty string: a row may read
        // "EMPNO=E001|TYPE=1|SEND_DATE=null".
        for (int i = 0; i < q.fieldNames().size(); ++i)
            row << q.fieldNames().at(i) + QLatin1Char('=') + (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// What an archive run left: its messages, each zip entry's text and the manifest.
struct Archived {
    // Set when the folder did not hold exactly one zip and one manifest; texts and manifest are
    // then left empty.
    QString error;
    QStringList messages;
    // The map sorts by name, so the order of the entries inside the zip has no part in the
    // comparison.
    QMap<QString, QString> texts;  // by entry name
    QByteArray manifest;
};

using Work = std::function<void(db::Connection&, shell::WorkingContext&, testing_support::ScriptedUi&, const QString& workFolder)>;

// Runs one piece of work on either demo and brings the outcome into a comparable form. onCompany
// supplies the connection, the folders and the scripted dialogs, archived adds the reading of a
// written archive, and expectSame compares two such readings. A test passes the same work for the
// file and for the server, so a difference in the results comes from the database beneath it.
class ServerWork : public servertest::ServerAndFileDemo {
protected:
    // Runs `work` on the demo's DEMO as MASTER, with a work folder and a user data folder of its own
    // (the archives' folders), and undoes what it wrote to the company.
    static void onCompany(const testing_payroll::DemoInstall& demo, const Work& work)
    {
        auto conn = open(demo);
        QTemporaryDir userData;
        QTemporaryDir workFolder;
        // The variable belongs to the whole process, so two runs must not overlap. With a folder
        // of its own for each run, the file's and the server's archive can use the same C:\ARCHIVE
        // path without meeting each other's files.
        const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", userData.path().toUtf8());
        {
            // The transaction lives as long as this block, so whatever a test wants to compare has
            // to be read inside `work`. The block also ends it before the connection is destroyed.
            db::Transaction undo(*conn);
            shell::WorkingContext context = contextOf(*conn);
            context.WorkFolder = workFolder.path();
            context.QueryName = QStringLiteral("ALL");
            testing_support::DemoScope scope(demo);
            testing_support::ScriptedUiGuard ui;
            work(*conn, context, *ui, workFolder.path());
        }
        qputenv("XDG_DATA_HOME", previousXdg);
    }

    // The archive `run` wrote under `rootFolder`.
    static Archived archived(const testing_payroll::DemoInstall& demo, const QString& rootFolder, const Work& run)
    {
        Archived out;
        // The archive is read inside the callback because the user data folder is a temporary one
        // and is removed when onCompany returns.
        onCompany(demo, [&](db::Connection& conn, shell::WorkingContext& context, testing_support::ScriptedUi& ui,
                            const QString& workFolder) {
            run(conn, context, ui, workFolder);
            out.messages = ui.messages();
            // The mapping has to happen here, while XDG_DATA_HOME still points to this run's
            // folder.
            const QString root = paths::mapWindowsPath(rootFolder);
            const QStringList zips = QDir(root).entryList({QStringLiteral("*.zip")}, QDir::Files);
            const QStringList manifests = QDir(root).entryList({QStringLiteral("*.csv")}, QDir::Files);
            // Two zips would leave open which one to compare. The error lists what was found: a
            // zip without its manifest gives "zips [PH.zip] manifests []".
            if (zips.size() != 1 || manifests.size() != 1) {
                out.error = QStringLiteral("zips [%1] manifests [%2]").arg(zips.join(' '), manifests.join(' '));
                return;
            }
            out.manifest = archive_test::fileBytes(paths::join(root, manifests.front()));
            const QMap<QString, QByteArray> entries = archive_test::zipContents(paths::join(root, zips.front()));
            // The time of the printing is the run's own.
            static const QRegularExpression time(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"));
            // A printed time such as 09:15:42 becomes "hh:mm:ss" in the text, otherwise two runs a
            // second apart would differ. Text that cannot be read is not stopped here; it arrives
            // as an empty string and expectSame reports it.
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                out.texts.insert(it.key(), archive_test::checkedPdfText(it.value(), workFolder).replace(time, QStringLiteral("hh:mm:ss")));
        });
        return out;
    }

    // The conditions checked with ASSERT come first because a comparison after them would say
    // nothing. The remaining checks use EXPECT, so one run reports every differing form.
    static void expectSame(const Archived& inFile, const Archived& onServer)
    {
        ASSERT_TRUE(inFile.error.isEmpty()) << inFile.error.toStdString();
        ASSERT_TRUE(onServer.error.isEmpty()) << onServer.error.toStdString() << ' '
                                              << onServer.messages.join('|').toStdString();
        // Two empty archives would be equal, so the file's archive must hold something before
        // equality counts.
        ASSERT_FALSE(inFile.texts.isEmpty());
        EXPECT_EQ(onServer.messages, inFile.messages);
        EXPECT_EQ(onServer.texts.keys(), inFile.texts.keys());
        // The loop follows the file's entries. One that the server lacks gives an empty value and
        // so fails here with its name, while an extra one on the server is caught by the
        // comparison of the keys.
        for (auto it = inFile.texts.cbegin(); it != inFile.texts.cend(); ++it) {
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString() << " is no readable PDF";
            EXPECT_EQ(onServer.texts.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
        }
        EXPECT_EQ(onServer.manifest.toStdString(), inFile.manifest.toStdString());
    }
};

TEST_F(ServerWork, TheAnnualTaxStatementArchiveHoldsTheFormsOfTheFileWithTheirText)
{
    // The form is driven without being shown: the click handler is called directly. Feedback is
    // set before it, so that the generation reports to the recorder.
    const auto run = [](db::Connection& conn, shell::WorkingContext& context, testing_support::ScriptedUi&, const QString&) {
        RecordingRunFeedback feedback;
        TFormEIRASZip form(conn, context);
        form.Feedback = &feedback;
        form.BitBtnGenerateClick();
        EXPECT_TRUE(form.LastRun().IsOk()) << form.LastRun().Message.toStdString();
    };
    const Archived inFile = archived(*files, QStringLiteral("C:\\ARCHIVE\\IRAS"), run);
    const Archived onServer = archived(*server, QStringLiteral("C:\\ARCHIVE\\IRAS"), run);
    expectSame(inFile, onServer);
    // Every kind of form is there.
    QStringList kinds;
    // The kind is the part after the last underscore, so a name ending in "_IR8A.pdf" gives
    // "IR8A.pdf". Sorting the distinct kinds makes the expected string independent of which
    // employee has which form. Checking the file's names is enough, since expectSame has compared
    // both sets of names.
    for (const QString& name : inFile.texts.keys()) {
        const QString kind = name.section(QLatin1Char('_'), -1);
        if (!kinds.contains(kind))
            kinds << kind;
    }
    kinds.sort();
    EXPECT_EQ(kinds.join(QLatin1Char('|')).toStdString(), "APP8A.pdf|APP8B.pdf|IR8A.pdf|IR8S.pdf")
        << inFile.texts.keys().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ServerWork, ThePayHistoryArchiveHoldsThePayHistoriesOfTheFileWithTheirText)
{
    const auto run = [](db::Connection& conn, shell::WorkingContext& context, testing_support::ScriptedUi& ui, const QString&) {
        // Fixed file names with the extensions .zip and .csv let archived find the results, which
        // it looks for by extension. The two updates are undone with the run's transaction.
        testing_support::exec(conn, QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.zip' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'ZIPFILE'"));
        testing_support::exec(conn, QStringLiteral("UPDATE PSPARA SET PARAMETER = 'PH.csv' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTFILE'"));
        const QStringList staff = testing_support::column(
            conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO"));
        // A failure here leaves just this callback. No archive is written then, and archived
        // reports the missing files as its error.
        ASSERT_GE(staff.size(), 3);
        // The handler has to be registered before the command runs, because the command opens the
        // dialog and waits for its result. The cast relies on that dialog being a TQRprnForm.
        ui.onDialog([&](QDialog& d) {
            auto& form = static_cast<TQRprnForm&>(d);
            form.wwDBLookupComboPrd1->setEditText(QStringLiteral("202201"));
            form.wwDBLookupComboPrd2->setEditText(QStringLiteral("202212"));
            // From the first to the third employee number in sorted order, which is three
            // employees and the reason why three entries are expected at the end.
            form.wwDBLookupComboEmp1->setEditText(staff.front());
            form.wwDBLookupComboEmp2->setEditText(staff.at(2));
            form.btnGenerateClick();
            return form.result();
        });
        RecordingRunFeedback feedback;
        RunPayHistoryArchiveCommand(conn, context, QString(), &feedback);
    };
    const Archived inFile = archived(*files, QStringLiteral("C:\\ARCHIVE\\PAYHIST"), run);
    const Archived onServer = archived(*server, QStringLiteral("C:\\ARCHIVE\\PAYHIST"), run);
    expectSame(inFile, onServer);
    // One entry for each of the three employees chosen in the dialog, with the twelve months from
    // 202201 to 202212 together in it.
    EXPECT_EQ(inFile.texts.size(), 3);
}

// The adjustment workbook and both value-in-kind CSV files, imported on each: the same messages and
// the same rows, column by column.
TEST_F(ServerWork, TheWorkbookAndTheValueInKindImportsWriteTheRowsOfTheFile)
{
    const auto run = [](const testing_payroll::DemoInstall& demo) {
        QStringList seen;
        onCompany(demo, [&](db::Connection& conn, shell::WorkingContext& context, testing_support::ScriptedUi&,
                            const QString& workFolder) {
            // The tables are emptied first, so the rows and messages compared below come from
            // these imports and not from the demo. The run's transaction brings the old rows back.
            for (const char* table : {"IR8A_ADJ", "IRDX8A", "ERRORLOG"})
                testing_support::exec(conn, QStringLiteral("DELETE FROM ") + QLatin1String(table));
            const QStringList staff = testing_support::column(
                conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO"));
            ASSERT_GE(staff.size(), 3);
            RecordingRunFeedback feedback;

            // Rows from 4: the employee, the amounts from B (J to N the five gratuities).
            const QString workbook = workFolder + QStringLiteral("/adj.xlsx");
            // The first row has 100 in B and 1 to 5 in J to N. The second has 250.5 in B, 30000 in
            // C and 0.1 in N. The fractions matter: 0.1 has no exact binary form, so a difference
            // in how the two databases keep amounts would show.
            maintenance_demo::WriteAdjustmentWorkbook(
                workbook, {{staff[0], "100", "", "", "", "", "", "", "", "1", "2", "3", "4", "5"},
                           {staff[1], "250.5", "30000", "", "", "", "", "", "", "", "", "", "", "0.1"}});
            // The writing helper returns nothing to test, so its failures are asked for here
            // before the import reads the workbook. The question covers the whole test: a failure
            // during the file's run also ends the server's run at this point.
            ASSERT_FALSE(HasFailure());
            TDataModule_LOGGER log(conn);
            const maintenance::AdjustmentImportResult adjusted =
                maintenance::ImportAdjustments(conn, context, workbook, maintenance::AdjustmentBatch::Amendment, log, feedback);
            seen << adjusted.Message << log.Messages() << QString::number(adjusted.Inserted);

            // Writes the lines with CRLF ends and returns the path. The file is closed as the
            // lambda returns, so the import finds the complete content.
            const auto csv = [&](const QString& name, const QStringList& lines) {
                const QString path = workFolder + QLatin1Char('/') + name;
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
                return path;
            };
            maintenance::ValueInKindEditorState editor;
            // Below the heading, the rows cover a full set of values, an empty value followed by
            // 0, and a negative amount in a row that ends early. What the import makes of them is
            // not fixed here; both databases have to give the same answer.
            const maintenance::ValueInKindImportResult simple = maintenance::ImportValueInKindCsv(
                conn, context, editor,
                csv(QStringLiteral("vik.csv"), {QStringLiteral("Employee,Residence"), staff[0] + QStringLiteral(",3000,100,24000"),
                                                staff[1] + QStringLiteral(",,0"), staff[2] + QStringLiteral(",-5000")}),
                feedback);
            seen << simple.Message << simple.Summary.Text() << simple.Lines;
            // The list has 58 fields, numbered 0 to 57. Those not set stay empty but keep their
            // place, so the joined line has 57 commas and 88 stands in the last field.
            QStringList detailed(58);
            detailed[0] = staff[2];
            detailed[1] = QStringLiteral("2500");
            detailed[2] = QStringLiteral("1 HOTEL RD");
            detailed[5] = QStringLiteral("123456");
            detailed[6] = QStringLiteral("01/03/2022");
            detailed[9] = QStringLiteral("275");
            detailed[41] = QStringLiteral("450.50");
            detailed[57] = QStringLiteral("88");
            const maintenance::ValueInKindImportResult hotel = maintenance::ImportValueInKindHotelCsv(
                conn, context, editor, csv(QStringLiteral("hotel.csv"), {detailed.join(QLatin1Char(','))}), feedback);
            // One feedback object served all three imports, so its lines hold their progress in
            // the order of the calls.
            seen << hotel.Message << hotel.Summary.Text() << hotel.Lines << feedback.lines;

            // Without the ORDER BY the two databases would be free to return the same rows in
            // different orders.
            seen << rowsOf(conn, QStringLiteral("SELECT * FROM IR8A_ADJ ORDER BY EMPCODE, BATCH_IND, Revision"))
                 << rowsOf(conn, QStringLiteral("SELECT * FROM IRDX8A ORDER BY EMPCODE, REC_ID, REC_COUNT_ID"));
        });
        return seen;
    };
    const QStringList inFile = run(*files);
    const QStringList onServer = run(*server);
    // At least five rows must have been written by the file's run. Otherwise two imports that
    // wrote nothing would pass as equal.
    EXPECT_GT(inFile.filter(QStringLiteral("EMPCODE=")).size(), 4) << inFile.join('\n').toStdString();
    EXPECT_EQ(onServer.join('\n').toStdString(), inFile.join('\n').toStdString());
}

// The document mails to the test's mail sink: the same mails with the same attachments (their text
// read with the employee's password) and the same marks on the company.
TEST_F(ServerWork, TheDocumentMailsAreThoseOfTheFileAndLeaveTheSameMarks)
{
    // Made once, outside the run, so that both companies store the same bytes.
    const QByteArray pdf = mail_demo::smallPdf(QStringLiteral("Form IR8A of the mail test"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const auto run = [&pdf](const testing_payroll::DemoInstall& demo) {
        QStringList seen;
        onCompany(demo, [&](db::Connection& conn, shell::WorkingContext& context, testing_support::ScriptedUi&,
                            const QString& workFolder) {
            testing_support::SmtpTestServer sink;
            // Each run has a sink of its own, so the mails of the file's run cannot be counted
            // among the server's.
            ASSERT_TRUE(sink.start({})) << sink.error().toStdString();
            using testing_support::exec;
            exec(conn, QStringLiteral("DELETE FROM EMAILPROFILE"));
            // The profile leads to the sink on the local machine at the port it reports, so no
            // mail leaves the computer. The other profiles were deleted above, which leaves this
            // one for the run to find.
            exec(conn, QStringLiteral("INSERT INTO EMAILPROFILE (USERID, NAME, IP, EMAIL, PWD, DATAPATH, PROTOCAL, DESC1, DESC2, "
                                      "MEMO, MEMO2, MEMO3, LOGIN_REQUIRED, PORT_NO, SSLMODE, SSL_PROTOCAL) VALUES ('payroll', "
                                      "'mailer', '127.0.0.1', 'payroll@demo.test', 'secret', :DATAPATH, '2', '', '', "
                                      "'Dear <#EMPLOYEE_NAME>', '', '', 'FALSE', :PORT, 'None', 0)"),
                 {{"DATAPATH", workFolder}, {"PORT", sink.port()}});
            const struct { const char* no; const char* name; const char* mail; const char* password; } staff[] = {
                {"E001", "TAN AH KOW", "e001@demo.test", "12345678"}, {"E002", "LIM BEE LENG", "e002@demo.test", "87654321"}};
            for (const auto& e : staff) {
                const QVariantMap no{{"N", QString::fromLatin1(e.no)}};
                // Each string carries the table and its key column, because E_IRAS calls the
                // number EMPNO. The first gives "DELETE FROM EMPLOYEE WHERE EMP_NO = :N". Clearing
                // first keeps demo employees with the same numbers out of the way.
                for (const char* table : {"EMPLOYEE WHERE EMP_NO", "EMPSERV WHERE EMP_NO", "E_IRAS WHERE EMPNO"})
                    exec(conn, QStringLiteral("DELETE FROM %1 = :N").arg(QLatin1String(table)), no);
                exec(conn, QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, EMAIL_AC_NO, E_PASS) VALUES (:N, :NAME, :E, :P)"),
                     {{"N", e.no}, {"NAME", e.name}, {"E", e.mail}, {"P", e.password}});
                exec(conn, QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID, EMPSTATUS) VALUES (:N, 'MAILT', 'X')"), no);
                // Two types for each of the two employees make four stored documents, the number
                // of attachments expected at the end.
                for (const char* type : {"1", "4"})
                    exec(conn, QStringLiteral("INSERT INTO E_IRAS (EMPNO, YEAR, TYPE, USERID, REPORT) VALUES (:N, '2022', :T, "
                                              "'MAILT', :R)"),
                         {{"N", e.no}, {"T", type}, {"R", pdf}});
            }
            // The user and the year of the period match the MAILT and 2022 of the rows inserted
            // above.
            context.UserId = QStringLiteral("MAILT");
            context.PeriodText = QStringLiteral("202212");
            distribution::MailRunOptions options;
            options.PauseMilliseconds = 0;
            std::vector<distribution::EmailGridRow> rows(2);
            rows[0].EmpNo = QStringLiteral("E001");
            rows[1].EmpNo = QStringLiteral("E002");
            mail_demo::RecordingMailUi recorder;
            const distribution::MailRunResult result = distribution::SendBySmtp(conn, context, rows, options, recorder);
            seen << result.Error << result.SentList << recorder.boxes << recorder.statuses;
            for (const testing_support::ReceivedMail& m : sink.messages()) {
                seen << m.mailFrom + QLatin1Char('>') + m.recipients.join(' ') << m.header(QStringLiteral("Subject"))
                     << m.body.trimmed();
                // Each employee's documents open with the E_PASS stored for that employee, so the
                // mail's recipient decides which password is used.
                const QString password = m.recipients.value(0).startsWith(QLatin1String("e001")) ? QStringLiteral("12345678")
                                                                                                 : QStringLiteral("87654321");
                for (const testing_support::ReceivedAttachment& a : m.attachments) {
                    // The same path is written again for each attachment. It has to be closed
                    // before pdftotext starts, or buffered bytes might be missing from what the
                    // program reads.
                    const QString path = workFolder + QStringLiteral("/mailed.pdf");
                    QFile f(path);
                    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(a.content);
                    f.close();
                    // The option -upw passes the user password and the final "-" sends the text to
                    // standard output. With a wrong password no text comes back, and the count of
                    // four below fails.
                    seen << a.fileName + QLatin1Char(' ') + a.contentType
                         << programOutput(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), password, path, QStringLiteral("-")});
                }
            }
            // The marks are read before the callback ends, while the transaction still holds them.
            seen << rowsOf(conn, QStringLiteral("SELECT EMP_NO, EMPSTATUS FROM EMPSERV WHERE USERID = 'MAILT' ORDER BY EMP_NO"))
                 << rowsOf(conn, QStringLiteral("SELECT EMPNO, TYPE, SEND_DATE FROM E_IRAS WHERE USERID = 'MAILT' ORDER BY EMPNO, TYPE"));
        });
        return seen;
    };
    const QStringList inFile = run(*files);
    const QStringList onServer = run(*server);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // contains compares a whole entry, so the row must have exactly these columns and today's
    // date. The filter in the next check looks for the text anywhere in an entry.
    EXPECT_TRUE(inFile.contains(QStringLiteral("EMPNO=E002|TYPE=4|SEND_DATE=") + today)) << inFile.join('\n').toStdString();
    EXPECT_EQ(inFile.filter(QStringLiteral("Form IR8A of the mail test")).size(), 4) << inFile.join('\n').toStdString();
    EXPECT_EQ(onServer.join('\n').toStdString(), inFile.join('\n').toStdString());
}

// The additional employee record editor: a new record's "&Save" stores what it stores in the file,
// and a save of a record that another logon changed after the editor read it is refused, the
// record reloaded, as in the file. Outside a transaction of the test, which would hold the company's
// write lock against the other logon; the employee's records are removed afterwards.
TEST_F(ServerWork, TheEditorSavesAsInTheFileAndRefusesARecordAnotherLogonChanged)
{
    const auto run = [](const testing_payroll::DemoInstall& demo) {
        QStringList seen;
        auto conn = open(demo);
        // A second connection to the same company plays the other user; its update has to come
        // from outside the editor's connection.
        auto otherLogon = open(demo);
        shell::WorkingContext context = contextOf(*conn);
        testing_support::DemoScope scope(demo);
        const QString emp = testing_support::column(
            *conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
        const auto clear = [&] {
            for (const char* table : {"IRDX8A WHERE EMPCODE", "IR8A_ADJ WHERE EMPCODE"})
                testing_support::exec(*conn, QStringLiteral("DELETE FROM %1 = :E").arg(QLatin1String(table)), {{"E", emp}});
        };
        // Nothing is rolled back in this test, so the employee's records are deleted both before
        // the editor opens and after the last rows are read. The first call makes the coming
        // record a new one.
        clear();
        testing_support::ScriptedUiGuard ui;
        {
            TFormEmpRec form(*conn, context);
            form.DocumentType = QStringLiteral("O");
            form.RecordCompanyCode = QStringLiteral("NONE");
            EXPECT_TRUE(form.FormShow());
            form.EmployeeChosen(emp);
            // Values of the first address go through wwTableAPDX8A and those of the second through
            // AdsQryAPDX8A. AddressClick comes before the values of its address are set.
            form.Address1.AddressBox->setChecked(true);
            form.AddressClick(form.Address1, true);
            EXPECT_TRUE(form.wwTableAPDX8A->setValue(QStringLiteral("AV/RENT_EMPLOYER"), 12000));
            EXPECT_TRUE(form.wwTableAPDX8A->setValue(QStringLiteral("FURNITURE_INDICATOR"), QStringLiteral("F")));
            form.AddressClick(form.Address2, true);
            EXPECT_TRUE(form.AdsQryAPDX8A->setValue(QStringLiteral("ADDR1"), QStringLiteral("2 RIVER VALLEY")));
            EXPECT_TRUE(form.AdsQryAPDX8A->setValue(QStringLiteral("AV/RENT_EMPLOYER"), 6000.5));
            EXPECT_TRUE(form.AdsQryAPDX8A->setValue(QStringLiteral("FURNITURE_INDICATOR"), QStringLiteral("P")));
            EXPECT_TRUE(form.AdsQryAPDX8A->setValue(QStringLiteral("TEL"), 30));
            // The result of the save and the texts shown are both kept, so a save that succeeds
            // with a different message still counts as a difference.
            seen << QString::number(form.btnSaveClick()) << ui->texts();
        }
        const QVariantMap byEmployee{{QStringLiteral("E"), emp}};
        seen << testing_support::column(*conn, QStringLiteral("SELECT COUNT(*) FROM IRDX8A WHERE EMPCODE = :E"), byEmployee);
        {
            ui->clear();
            TFormEmpRec form(*conn, context);
            // The employee is set before FormShow, so this form opens on the record saved above
            // instead of having one chosen afterwards.
            form.RequestedEmpNo = emp;
            form.RequestedEmpName = QStringLiteral("Name of ") + emp;
            form.DocumentType = QStringLiteral("O");
            EXPECT_TRUE(form.FormShow());
            EXPECT_TRUE(form.wwTableAPDX8A->setValue(QStringLiteral("TEL"), 100));
            // The order is the point of this step: the form has read the record and holds an
            // unsaved TEL of 100 when the other logon writes 55. A write before FormShow would
            // simply be read by the form, and no conflict would arise.
            testing_support::exec(*otherLogon, QStringLiteral("UPDATE IRDX8A SET TEL = 55 WHERE EMPCODE = :E AND REC_COUNT_ID = 1"),
                                  byEmployee);
            // TEL is read after the refused save to show which value the form now holds. Two fixed
            // decimals keep a difference in the number type of the two databases out of the text.
            seen << QString::number(form.btnSaveClick()) << ui->texts()
                 << Currency::fromVariant(form.wwTableAPDX8A->value(QStringLiteral("TEL"))).toString(2);
            // On the reloaded record the change goes through.
            ui->clear();
            // The refused change is entered once more, this time on top of the values the other
            // logon stored.
            EXPECT_TRUE(form.wwTableAPDX8A->setValue(QStringLiteral("TEL"), 100));
            seen << QString::number(form.btnSaveClick()) << ui->texts();
        }
        seen << rowsOf(*conn, QStringLiteral("SELECT * FROM IRDX8A WHERE EMPCODE = :E ORDER BY REC_COUNT_ID"), byEmployee);
        clear();
        return seen;
    };
    const QStringList inFile = run(*files);
    const QStringList onServer = run(*server);
    // The refusal is checked by its text on the file's side; the equality below then demands it of
    // the server as well.
    EXPECT_TRUE(inFile.contains(db::Table::kChangedByAnotherUser)) << inFile.join('\n').toStdString();
    EXPECT_EQ(onServer.join('\n').toStdString(), inFile.join('\n').toStdString());
}

} // namespace
