// The client archive variant: the selected employees' IR8A, IR8S and Appendix 8A documents zipped
// per form and mailed to the client's address, with the profile's connection settings.
#include "distribution/ClientBundles.h"
#include "distribution/MailRunFixture.h"

#include <zip.h>

namespace {

using namespace distribution;
using testing_support::ReceivedMail;
using testing_support::exec;

// The entry names of a zip archive held in memory; "error" when libzip cannot open it.
QStringList zipEntries(const QByteArray& bytes)
{
    // The error object only receives libzip's failure details; it is released before the result is
    // looked at because the caller gets the fixed word "error" and no detail.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 before the error pointer leaves the buffer with the caller, so libzip reads straight
    // out of bytes and the array must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with the caller, so it has to be freed here. After a
        // successful open the archive owns it and zip_discard releases both.
        if (source)
            zip_source_free(source);
        return {"error"};
    }
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    return names;
}

// Gives each test a temporary folder, a running mail server and three employees with different
// stored types: SG0012345 has 1, 3 and 4, SG0099999 has 1 and 5, XY0012345 has only 4. Type 1 goes
// into the IR8A archive and type 3 into APP8; type 4 has no bundle file name. The tests rely on
// exactly this spread.
class ClientBundles : public mail_demo::MailRunDemo {
protected:
    void SetUp() override
    {
        MailRunDemo::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        // Subfolders and archives are written below TEMPFOLDER, so pointing it at the test's own
        // folder lets the tests list everything a run leaves behind.
        setProfile(QStringLiteral("CLIENT_EMAIL = 'hr@acme.test', TEMPFOLDER = :F"), {{"F", folder.path()}});
        // SG0012345 and XY0012345 differ only in their first two characters, which the file name
        // drops. Both give 012345, and the collision test depends on that.
        for (const char* no : {"SG0012345", "SG0099999", "XY0012345"}) {
            // Rows that already carry the number go first, so the employee and the documents
            // stored below are the only ones a run can find for it.
            exec(*conn, QStringLiteral("DELETE FROM EMPLOYEE WHERE EMP_NO = :N"), {{"N", no}});
            exec(*conn, QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO = :N"), {{"N", no}});
            addEmployee(no, no, "x@acme.test", "11112222");
        }
        store("SG0012345", "1");
        store("SG0012345", "3");
        store("SG0012345", "4");
        store("SG0099999", "1");
        store("SG0099999", "5");
        store("XY0012345", "4");
        ASSERT_NO_FATAL_FAILURE(startServer());
    }
    static EmailGridRow row(const char* no)
    {
        EmailGridRow r;
        r.EmpNo = QString::fromLatin1(no);
        r.CompanyCode = QStringLiteral("ACME");
        return r;
    }
    ClientBundleResult run(const std::vector<EmailGridRow>& rows)
    {
        return SendClientBundles(*conn, context, rows, server.caFile(), recorder);
    }
    // Returns the remaining files as "IR8A/name". A subfolder that does not exist adds nothing, so
    // an empty list means either no folder or an empty one.
    QStringList leftInSubfolders() const
    {
        QStringList left;
        for (const char* sub : {"IR8A", "IR8S", "APP8"})
            for (const QString& name : QDir(folder.filePath(QString::fromLatin1(sub))).entryList(QDir::Files))
                left << QString::fromLatin1(sub) + '/' + name;
        return left;
    }

    QTemporaryDir folder;
};

// Follows two employees through the whole run: file names, status lines, one mail per filled
// archive, the archive entries, and what stays on disk.
TEST_P(ClientBundles, CollectsTheFormsPerArchiveAndMailsOnlyTheArchivesWithFiles)
{
    // The number part starts at the fourth character and holds at most eight: SG0012345 gives
    // 012345, and SG00123456789 gives 01234567 with its last two digits cut. Type 4 gives an empty
    // name, which keeps it out of the archives.
    EXPECT_EQ(BundleFileName("ACME", "1", "SG0012345", "2022"), "IR8A/ACME_IR8A_012345_2022_2022.PDF");
    EXPECT_EQ(BundleFileName("ACME", "3", "SG00123456789", "2022"), "APP8/ACME_AP8A_01234567_2022_2022.PDF");
    EXPECT_EQ(BundleFileName("ACME", "4", "SG0012345", "2022"), "");

    const ClientBundleResult result = run({row("SG0012345"), row("SG0099999")});
    EXPECT_TRUE(result.Completed);
    EXPECT_TRUE(recorder.boxes.isEmpty()) << recorder.boxes.join('|').toStdString();
    EXPECT_EQ(recorder.statuses,
              (QStringList{"Process Employee(SG0012345)", "Process Employee(SG0099999)", "Process Completed"}));

    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);  // no IR8S was collected
    EXPECT_EQ(mails[0].header("Subject"), "IR8A Document");
    EXPECT_EQ(mails[1].header("Subject"), "APPENDIX 8A Document");
    for (const ReceivedMail& m : mails) {
        EXPECT_EQ(m.recipients, QStringList{"hr@acme.test"});
        EXPECT_EQ(m.body.trimmed(), "Dear <#EMPLOYEE_NAME>");  // the body as stored
    }
    ASSERT_EQ(mails[0].attachmentNames(), QStringList{"IR8A.ZIP"});
    // Entries carry the bare file name without the IR8A/ subfolder. SG0099999 appears through its
    // type 1 document, while its type 5 document reaches no archive.
    EXPECT_EQ(zipEntries(mails[0].attachments[0].content),
              (QStringList{"ACME_IR8A_012345_2022_2022.PDF", "ACME_IR8A_099999_2022_2022.PDF"}));
    ASSERT_EQ(mails[1].attachmentNames(), QStringList{"APP8.ZIP"});
    EXPECT_EQ(zipEntries(mails[1].attachments[0].content), QStringList{"ACME_AP8A_012345_2022_2022.PDF"});

    EXPECT_TRUE(leftInSubfolders().isEmpty()) << leftInSubfolders().join(' ').toStdString();
    // The collected PDFs are removed after the run but the archives stay. QDir lists by name, so
    // APP8 comes before IR8A although IR8A was mailed first.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"APP8.ZIP", "IR8A.ZIP"}));
    // Masks out the two read bits for group and others and expects neither, as the folder holds
    // employees' documents during the run.
    EXPECT_EQ(QFileInfo(folder.filePath("IR8A")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(status("SG0012345"), "X");  // nobody is marked
}

TEST_P(ClientBundles, NothingCollectedStillMailsAnEmptyIr8aArchive)
{
    // A stale archive and a stale file of an earlier run must not travel.
    QDir().mkpath(folder.filePath("IR8A"));
    QFile stale(folder.filePath("IR8A/OLD.PDF"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    // XY0012345 has only a type 4 document, so no file is collected for any form.
    const ClientBundleResult result = run({row("XY0012345")});
    EXPECT_TRUE(result.Completed);
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    ASSERT_EQ(mails[0].attachmentNames(), QStringList{"IR8A.ZIP"});
    // 22 bytes is the length of a zip end record without a comment, which is all an archive
    // without entries contains. The stale OLD.PDF would make it larger.
    EXPECT_EQ(mails[0].attachments[0].content.size(), 22);
    EXPECT_EQ(zipEntries(mails[0].attachments[0].content), QStringList{});
    EXPECT_EQ(QFileInfo(folder.filePath("IR8A.ZIP")).size(), 22);
}

TEST_P(ClientBundles, TwoEmployeesWithOneFileNameStopTheRunBeforeAnythingIsMailed)
{
    // With a type 1 document, XY0012345 now claims the same IR8A file name as SG0012345.
    store("XY0012345", "1");
    const ClientBundleResult result = run({row("SG0012345"), row("XY0012345")});
    EXPECT_FALSE(result.Completed);
    EXPECT_TRUE(server.messages().isEmpty());
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_TRUE(recorder.boxes[0].contains("IR8A/ACME_IR8A_012345_2022_2022.PDF: SG0012345, XY0012345"))
        << recorder.boxes[0].toStdString();
    // The stopped run also cleans up: no collected file remains and no archive was made.
    EXPECT_TRUE(leftInSubfolders().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath("IR8A.ZIP")));
}

TEST_P(ClientBundles, ARefusedArchiveShowsItsBoxAndTheNextArchiveStillGoes)
{
    testing_support::SmtpTestServer refusing;
    ASSERT_TRUE(refusing.start({testing_support::SmtpTestServer::Mode::Plain, {}, {}, {"hr@acme.test"}}))
        << refusing.error().toStdString();
    setProfile(QStringLiteral("PORT_NO = :P"), {{"P", refusing.port()}});
    const ClientBundleResult result = run({row("SG0012345")});
    EXPECT_TRUE(result.Completed);
    // SG0012345 fills both IR8A and APP8, so two boxes prove that the second archive was still
    // tried after the first was refused. The run counts as completed all the same.
    ASSERT_EQ(recorder.boxes.size(), 2);
    EXPECT_TRUE(recorder.boxes[0].startsWith("Error #")) << recorder.boxes[0].toStdString();
    EXPECT_TRUE(recorder.boxes[1].endsWith(" Email# hr@acme.test"));
    EXPECT_TRUE(refusing.messages().isEmpty());
}

TEST_P(ClientBundles, AnIncompleteProfileWritesNothing)
{
    setProfile(QStringLiteral("IP = ''"));
    const ClientBundleResult result = run({row("SG0012345")});
    EXPECT_EQ(recorder.boxes, QStringList{"Please define IP in user profile."});
    EXPECT_FALSE(result.Completed);
    // AllEntries includes folders, so this also proves that the profile is checked before any
    // subfolder is created.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ClientBundles, KOVRA_BOTH_DEMO_KINDS);

} // namespace
