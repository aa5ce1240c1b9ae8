// The archive kit on the demo company of each kind: the PSPARA rows of both modules, the manifest
// rows of P_HIST4 and P_HIST2, and the run's tail over real files: zip, manifest, clean-up, and what
// every stop leaves behind.
#include "distribution/ArchiveFiles.h"
#include "distribution/ArchiveKit.h"
#include "distribution/ArchiveManifest.h"
#include "platform/db/Transaction.h"
#include "platform/paths/WholeFile.h"
#include "platform/zip/FolderZip.h"
#include "support/ChildRun.h"
#include "support/DemoCompany.h"
#include "support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace distribution;
using archive_test::fileBytes;
using archive_test::zipEntries;
using testing_support::exec;

namespace {

// The moment that gives the 20230205_140509 in the file names expected below.
const QDateTime RunAt(QDate(2023, 2, 5), QTime(14, 5, 9));
const QString User = QStringLiteral("ARCHU");

// A fatal failure here leaves only this helper, not the test that called it. The bytes reach the
// disk when the file object goes out of scope, so they can be read once the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Runs the archive's tail with database rows and real files, while the zip step, the overwrite
// question and the notice are callbacks that record what they were asked. The usual path is
// payHistoryFixture, which fills settings, folders, rows_ and the PDFs, and then finish, which
// uses those fields. A test may change a field between the two to provoke a stop.
class ArchiveRun : public testing_support::RolledBackDemoTest<> {
protected:
    void SetUp() override
    {
        RolledBackDemoTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        // The root is empty when a test did not load a folder. QDir takes an empty path as the
        // current directory, so without this check the clean-up would aim at the working
        // directory.
        if (!folders.LocalRoot.isEmpty())
            QDir(folders.LocalRoot).removeRecursively();
        RolledBackDemoTest::TearDown();
    }

    // Returns a snapshot: a change made to PSPARA afterwards is not seen until the module is
    // loaded again. A module without rows is no error and gives settings without keys.
    ArchiveSettings load(const QString& module)
    {
        ArchiveSettings s;
        QString error;
        EXPECT_TRUE(ArchiveSettings::Load(*conn, module, &s, &error)) << error.toStdString();
        return s;
    }

    // The pay-history settings of the demo, without a header or check-number row; two employees'
    // rows of the user for June, and rows the manifest must leave out; their PDFs in the folder.
    void payHistoryFixture()
    {
        // Header and start number are settled before the load, so that the expected manifest has
        // no header line and its check numbers begin at 1 whatever the demo holds.
        exec(*conn, QStringLiteral("UPDATE PSPARA SET PARAMETER = 'NO' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'MANIFESTHEADER'"));
        exec(*conn, QStringLiteral("DELETE FROM PSPARA WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'RNO'"));
        settings = load(QStringLiteral("EHISTZIP"));
        ASSERT_TRUE(LoadArchiveFolder(settings, User, QStringLiteral("C:\\TEMP"), &folders).IsOk());
        const QString insert = QStringLiteral("INSERT INTO P_HIST4 (USERID, DEPT_CODE, EMP_CODE, COL_DESC_SF, COL_DESC_ALW, DESCR1, "
                                              "DESCR2) VALUES (:U, :D, :E, :G, '2022-06-30-00:00', '2023-02-05-00:00', :F)");
        // E002 is inserted before E001, so the order of the rows read back shows the sorting by
        // employee. The last two rows differ from the wanted ones by user or by department and
        // must not be read.
        const struct { const char* user; const char* dept; const char* emp; const char* gpid; const char* file; } rows[] = {
            {"ARCHU", "EHISTZIP", "E002", "G456", "G456_PH_2022.pdf"},
            {"ARCHU", "EHISTZIP", "E001", "G123", "G123_PH_2022.pdf"},
            {"OTHER", "EHISTZIP", "E003", "G789", "G789_PH_2022.pdf"},
            {"ARCHU", "EIR8A", "E004", "G000", "G000_PH_2022.pdf"},
        };
        for (const auto& r : rows)
            exec(*conn, insert,
                 {{"U", QString::fromLatin1(r.user)}, {"D", QString::fromLatin1(r.dept)}, {"E", QString::fromLatin1(r.emp)},
                  {"G", QString::fromLatin1(r.gpid)}, {"F", QString::fromLatin1(r.file)}});
        QString error;
        // Leaves E001 with G123 in rows_[0] and E002 with G456 in rows_[1]; tests that edit
        // rows_[1] rely on this order.
        ASSERT_TRUE(ReadPayHistoryManifestRows(*conn, User, QStringLiteral("EHISTZIP"), &rows_, &error)) << error.toStdString();
        writePdfs();
    }

    // The two PDFs of the fixture's rows in the user's folder, as the run's documents leave them.
    void writePdfs()
    {
        ASSERT_TRUE(QDir().mkpath(folders.LocalUserFolder));
        // The second file ends in .PDF although its row says .pdf. The run has to match names
        // without regard to case: the zip keeps the name found on disk, the manifest the one in
        // the row.
        for (const char* name : {"G123_PH_2022.pdf", "G456_PH_2022.PDF"})
            writeFile(folders.LocalUserFolder + '/' + QString::fromLatin1(name), "%PDF-1.4 test");
    }

    // Calls FinishArchive with the fixture's fields. The two flags answer for the zip step and for
    // the overwrite question; counters and lists grow from call to call, so a test with several
    // runs resets them or counts on.
    RunResult finish(bool zipAnswer = true, bool manifestAnswer = true, const QDateTime& at = RunAt)
    {
        // Counted before the answer, so a refused zip is seen as a call too. The zip goes to the
        // job's WritePath, which is not yet the archive's final name.
        const ZipStep zip = [&](const ZipJob& job, int* count) {
            ++zipCalls;
            if (!zipAnswer)
                return false;
            const zipfile::FolderZipResult r = zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password);
            *count = r.count;
            return r.ok;
        };
        const ArchiveQuestion ask = [&](const QString& question) {
            questions << question;
            return manifestAnswer;
        };
        // Takes the folder's listing at the moment of the notice, hidden files included, so a test
        // can tell what stood there when the user was told and not just after the run ended.
        const ArchiveNotice notice = [&](const QString& text) {
            // Told only once the archive and its manifest both stand under their names.
            notices << text;
            noticedFiles = QDir(folders.LocalRoot).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        return FinishArchive(settings, folders, at, rows_, zip, ask, notice);
    }

    // A whole run of `module`'s archive at `at` into a folder emptied for it.
    void wholeRunOf(const char* module, const QDateTime& at)
    {
        // The settings come first because the folder depends on them, and the root is emptied
        // before the PDFs are written, since the user's folder lies inside it. The manifest rows
        // stay those of the pay-history fixture for either module, so the fixture must have run
        // before.
        settings = load(QString::fromLatin1(module));
        ASSERT_TRUE(LoadArchiveFolder(settings, User, QStringLiteral("C:\\TEMP"), &folders).IsOk());
        QDir(folders.LocalRoot).removeRecursively();
        writePdfs();
        RunResult r = finish(true, true, at);
        ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    }

    // A folder that does not exist gives an empty list as well, like one whose PDFs were removed.
    QStringList pdfsLeft() const
    {
        return QDir(folders.LocalUserFolder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files, QDir::Name);
    }

    // These fields are the state that the fixture and finish share. They are filled in order:
    // settings, then the folders worked out from them, then the rows.
    ArchiveSettings settings;
    ArchiveFolders folders;
    std::vector<ManifestRow> rows_;
    int zipCalls = 0;
    QStringList questions;
    QStringList notices;
    QStringList noticedFiles;
};

// Eight keys are common to both modules; the templates are five for EIRASZIP and one for EHISTZIP.
// Each template must hold <GPID>, or two employees could get the same file name and the run would
// stop on the clash.
TEST_P(ArchiveRun, TheDemoHasEveryKeyOfBothModulesWithTheSixTemplates)
{
    const QStringList shared = {"ZIPDIR", "ZIPFILE", "ZIPGROUP", "MANIFESTFILE", "MANIFESTGROUP", "MANIFESTHEADER",
                                "DELIMETER", "RNO"};
    const struct { const char* module; QStringList templates; } modules[] = {
        {"EIRASZIP", {"IR8A", "IR8S", "APP8A", "IR8ASUP", "APP8B"}},
        {"EHISTZIP", {"PHIST"}},
    };
    for (const auto& m : modules) {
        const ArchiveSettings s = load(QString::fromLatin1(m.module));
        for (const QString& key : shared)
            EXPECT_TRUE(s.Has(key)) << m.module << " " << key.toStdString();
        for (const QString& key : m.templates)
            EXPECT_TRUE(s.Parameter(key).contains(QStringLiteral("<GPID>"))) << m.module << " " << key.toStdString();
        EXPECT_TRUE(CheckArchiveNames(s, RunAt).IsOk());
    }
    // The date format sits in the row's format column, apart from the parameter that holds the
    // name. An unknown module loads without an error and just has no keys.
    EXPECT_EQ(load(QStringLiteral("EHISTZIP")).Setting(QStringLiteral("ZIPFILE")).Format, "YYYYMMDD_HHNNSS");
    EXPECT_FALSE(load(QStringLiteral("NOSUCH")).Has(QStringLiteral("ZIPDIR")));
}

// Follows one successful run to the end: the archive's folder, the two files in it, the removed
// PDFs and the single notice. No manifest stood there before, so the overwrite question must not
// be asked.
TEST_P(ArchiveRun, TheTailZipsTheFolderWritesTheManifestInTheRootAndRemovesThePdfs)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(folders.ArchiveRoot, "C:\\ARCHIVE\\PAYHIST\\");
    // The drive letter becomes a folder of its own below the user data folder, and the trailing
    // backslash is dropped.
    EXPECT_EQ(folders.LocalRoot, demo().userDataFolder() + QStringLiteral("/kovra-iras/C/ARCHIVE/PAYHIST"));

    const RunResult r = finish();
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(zipEntries(folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.zip")),
              QStringList({"G123_PH_2022.pdf", "G456_PH_2022.PDF"}));
    // The second line says G456_PH_2022.pdf as its row does, while the zip above holds the same
    // document as G456_PH_2022.PDF, the name on disk. The check numbers 1 and 2 follow the order
    // by employee.
    EXPECT_EQ(fileBytes(folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.csv")),
              "G123,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,1,2023-02-05-00:00,G123_PH_2022.pdf\r\n"
              "G456,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,2,2023-02-05-00:00,G456_PH_2022.pdf\r\n");
    EXPECT_TRUE(pdfsLeft().isEmpty());
    EXPECT_TRUE(questions.isEmpty());
    // Nothing but the two files in the root: no temporary left over.
    EXPECT_EQ(QDir(folders.LocalRoot).entryList(QDir::Files | QDir::Hidden),
              QStringList({"PAYHIST_SG01_20230205_140509.csv", "PAYHIST_SG01_20230205_140509.zip"}));
    EXPECT_EQ(notices, QStringList{"Backup completed. Files Compressed : 2"});
    EXPECT_EQ(noticedFiles, QStringList({"PAYHIST_SG01_20230205_140509.csv", "PAYHIST_SG01_20230205_140509.zip"}));
}

// The zip holds the run's own files, each named by a manifest line: a stray file of the folder stays
// out, and two lines naming one file (one document written over the other) stop the run before the zip.
TEST_P(ArchiveRun, OnlyTheRunsOwnFilesAreZippedAndANameClashStopsTheRunBeforeTheZip)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    // Neither file is named by a row. The second one ends in .pdf, so picking files by their
    // ending would wrongly take it along; the notice must still count two.
    writeFile(folders.LocalUserFolder + QStringLiteral("/notes.txt"), "not a document");
    writeFile(folders.LocalUserFolder + QStringLiteral("/left_over.pdf"), "%PDF-1.4 stray");
    RunResult r = finish();
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    EXPECT_EQ(zipEntries(folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.zip")),
              QStringList({"G123_PH_2022.pdf", "G456_PH_2022.PDF"}));
    EXPECT_EQ(notices, QStringList{"Backup completed. Files Compressed : 2"});
    // Clears the first run's zip and manifest, so that an empty root below proves that the stopped
    // runs wrote nothing. The user's folder goes with it and has to be made again.
    QDir(folders.LocalRoot).removeRecursively();

    ASSERT_TRUE(QDir().mkpath(folders.LocalUserFolder));
    for (const char* name : {"G123_PH_2022.pdf", "G456_PH_2022.PDF"})
        writeFile(folders.LocalUserFolder + '/' + QString::fromLatin1(name), "%PDF-1.4 test");
    // The same name as in rows_[0] but for its letter case: g123_ph_2022.PDF against
    // G123_PH_2022.pdf. That must count as one file, and the message names both employees.
    rows_[1].FileName = QStringLiteral("g123_ph_2022.PDF");
    // The first run has already counted one call. From here on zero means that the stop came
    // before the zip step.
    zipCalls = 0;
    r = finish();
    EXPECT_EQ(r.Message.toStdString(), "The archive file g123_ph_2022.PDF is named for employee E001 and again for employee E002: "
                         "one document has replaced the other. Check the file-name templates.");
    EXPECT_EQ(zipCalls, 0);
    // Lists files and not directories, so the user's folder with its two PDFs does not show up
    // here.
    EXPECT_EQ(QDir(folders.LocalRoot).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(pdfsLeft().size(), 2);

    // Now the names differ, but no such file is on disk. A row without its document has to stop
    // the run as well, or the manifest would list a file that the zip lacks.
    rows_[1].FileName = QStringLiteral("G999_PH_2022.pdf");
    r = finish();
    EXPECT_EQ(r.Message.toStdString(), ("The archive file G999_PH_2022.pdf of employee E002 is missing from " +
                                        QDir::toNativeSeparators(folders.LocalUserFolder) + ".").toStdString());
    EXPECT_EQ(zipCalls, 0);
}

// The zip and its manifest stand under their names together or not at all: a run killed, or a
// manifest that cannot be written, after the zip was made leaves neither, and the PDFs stay.
TEST_P(ArchiveRun, ARunStoppedBetweenTheZipAndTheManifestLeavesNeitherUnderItsName)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    const QString zip = folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.zip");
    const QString manifest = folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.csv");
    // Makes the real zip and then runs the given action, which puts the disturbance exactly
    // between the zip and what follows it. The action is captured by value because the returned
    // function is used after this call has ended, when a reference to its parameter would dangle.
    const auto zipThen = [&](const std::function<void()>& after) {
        return [&, after](const ZipJob& job, int* count) {
            const zipfile::FolderZipResult r = zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password);
            *count = r.count;
            after();
            return r.ok;
        };
    };
    const ArchiveQuestion yes = [](const QString&) { return true; };
    // Stays false as long as the run does not report success.
    bool told = false;
    const ArchiveNotice notice = [&](const QString&) { told = true; };

    // The child process has its own copy of the memory, so killing it leaves this test's state
    // alone, while the files it wrote remain. SIGKILL cannot be caught: no destructor and no
    // clean-up runs, as in a real crash.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)FinishArchive(settings, folders, RunAt, rows_, zipThen([] { ::kill(::getpid(), SIGKILL); }), yes, notice);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child had not been killed, it would have left through _exit(0) and this would fail.
    // _exit also keeps the child from running the test program's own exit handlers.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was killed after the zip";
    // The zip had been completely written by then, but under its WritePath; its real name is given
    // later, together with the manifest.
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(manifest));
    EXPECT_EQ(pdfsLeft().size(), 2);

    // Both names are now taken, so the next run is allowed by the answer yes to replace them. Its
    // failure must leave both old files as they were, not a new zip beside an old manifest.
    writeFile(zip, "previous zip");
    writeFile(manifest, "previous manifest");
    // The limit is set after the zip has been made, so the zip succeeds and the manifest is what
    // cannot be written; the message names the .csv accordingly.
    const RunResult r = FinishArchive(settings, folders, RunAt, rows_,
                                      zipThen([] { paths::setOutputSizeLimitForTests(1); }), yes, notice);
    // The limit outlasts the call that set it. It is lifted before the checks, so that later
    // writes in this process are not cut short.
    paths::setOutputSizeLimitForTests(0);
    EXPECT_TRUE(r.IsError());
    EXPECT_TRUE(r.Message.contains(QStringLiteral("PAYHIST_SG01_20230205_140509.csv"))) << r.Message.toStdString();
    EXPECT_FALSE(told);
    EXPECT_EQ(fileBytes(zip), "previous zip");
    EXPECT_EQ(fileBytes(manifest), "previous manifest");
    EXPECT_EQ(pdfsLeft().size(), 2);
}

// A run killed while it makes or puts in place its zip and manifest, named by its own moment: the
// next run of the archive, at another moment, completes the killed pair once its zip stands under its
// name, else removes it, and no hidden file of it stays. The annual archive's names here use one-digit
// tokens, so that the runs' names differ in length too.
TEST_P(ArchiveRun, ARunKilledBeforeItsPairStandsIsCompletedOrUndoneByTheNextRun)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    exec(*conn, QStringLiteral("UPDATE PSPARA SET \"FORMAT\" = 'D-M-YY_H-N-S' WHERE CODE = 'EIRASZIP' "
                               "AND \"KEY\" IN ('ZIPFILE', 'MANIFESTFILE')"));
    // With D-M-YY_H-N-S the three moments give 5-2-23_9-5-9, 5-2-23_14-35-10 and
    // 15-12-23_16-45-30, texts of 12, 15 and 17 characters. A next run that looked for leftovers
    // by the length of its own names would miss the killed one.
    const QDateTime whole(QDate(2023, 2, 5), QTime(9, 5, 9));
    const QDateTime killedAt(QDate(2023, 2, 5), QTime(14, 35, 10));
    const QDateTime next(QDate(2023, 12, 15), QTime(16, 45, 30));
    // No file stands under the killed run's names: rename 1 puts its zip in place, rename 2 its
    // manifest; 0 kills it while it writes its zip.
    const struct {
        const char* module;
        int killedBefore;
        // True when the killed run's zip was already in place, so that the next run finishes the
        // pair instead of removing it.
        bool completed;
    } cases[] = {{"EIRASZIP", 0, false}, {"EIRASZIP", 1, false}, {"EIRASZIP", 2, true},
                 {"EHISTZIP", 0, false}, {"EHISTZIP", 1, false}, {"EHISTZIP", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " killed before " + std::to_string(c.killedBefore));
        wholeRunOf(c.module, whole);
        ASSERT_FALSE(HasFatalFailure());
        RunResult r;
        // The state before the killed run: one zip and one manifest of the whole run. It also
        // supplies the manifest bytes to compare with later.
        const std::map<QString, QByteArray> previous = testing_support::FolderContents(folders.LocalRoot);
        ASSERT_EQ(previous.size(), 2u);

        // The whole run has removed the PDFs it archived, so the killed run needs a new set.
        writePdfs();
        bool killed = false;
        // The first function is the run to be killed, the second the next run, which has to
        // recover. The result is the folder's content after both.
        const auto after = testing_support::AfterKilledPublish(
            folders.LocalRoot, previous, c.killedBefore,
            [&] {
                const ZipStep zipThenDie = [&](const ZipJob& job, int* count) {
                    const zipfile::FolderZipResult z = zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password);
                    *count = z.count;
                    // Case 0 dies inside the zip step, before there is a rename to count. In the
                    // other cases the step returns normally and the kill comes at the given
                    // rename.
                    if (c.killedBefore == 0)
                        testing_support::KillThisProcess();
                    return z.ok;
                };
                (void)FinishArchive(settings, folders, killedAt, rows_, zipThenDie, [](const QString&) { return true; },
                                    [](const QString&) {});
            },
            [&] { r = finish(true, true, next); }, &killed);
        // Without this a run that simply went through would pass for a recovered one.
        EXPECT_TRUE(killed);
        EXPECT_TRUE(r.IsOk()) << r.Message.toStdString();

        QStringList pairs;
        // The whole run and the next run must leave their pairs in each case, the killed run only
        // where it is completed. That makes six names when killed before rename 2 and four
        // otherwise.
        for (const QDateTime& at : {whole, killedAt, next}) {
            if (at != killedAt || c.completed)
                pairs << ZipFileName(settings, at) << ManifestFileName(settings, at);
        }
        pairs.sort();
        QStringList names;
        for (const auto& file : after)
            names << file.first;
        EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), pairs.join(QLatin1Char(' ')).toStdString())
            << "whole pairs and nothing hidden";
        for (const QString& name : pairs) {
            // A missing name has been reported by the comparison above. Skipping it keeps the
            // lookup below from throwing and hiding the remaining checks.
            if (after.count(name) == 0)
                continue;
            // Zips are compared by their entry names. Manifests can be compared byte for byte: the
            // rows and settings are the same for the three runs, and the moment of the run shows
            // in the file name but not in the content.
            if (name.endsWith(QStringLiteral(".zip")))
                EXPECT_EQ(zipEntries(folders.LocalRoot + QLatin1Char('/') + name), QStringList({"G123_PH_2022.pdf", "G456_PH_2022.PDF"}))
                    << name.toStdString();
            else
                EXPECT_EQ(after.at(name), previous.at(ManifestFileName(settings, whole))) << name.toStdString();
        }
        // The PDFs may go once the next run has archived them under its own names.
        EXPECT_TRUE(pdfsLeft().isEmpty());
    }
}

// A run killed between its zip and its manifest, and then its hidden journal removed by hand: its zip
// stands under its name, its manifest is complete under its hidden name. The run never put its pair
// in place (it leaves a witness once it has), so the next run of the archive, at another moment,
// takes its zip away again before its own pair, also where the zip was removed by hand already. Every
// zip stands with its manifest and no hidden file stays. The names here come by the second, by
// one-digit tokens, and by the day for the zip but the second for the manifest.
TEST_P(ArchiveRun, ARunKilledBetweenItsZipAndItsManifestWithItsJournalRemovedIsUndoneByTheNextRun)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    // A day earlier than the killed run, which matters where the zip is named by the day alone:
    // this gives 20230204 and the killed run 20230205. On the same day the killed run's zip would
    // have replaced this one.
    const QDateTime whole(QDate(2023, 2, 4), QTime(9, 5, 9));
    const QDateTime killedAt(QDate(2023, 2, 5), QTime(14, 35, 10));
    const QDateTime next(QDate(2023, 12, 15), QTime(16, 45, 30));
    // The two formats are set separately, so the third case has a zip and a manifest whose names
    // share no date text: 20230205 for the zip and 230205_143510 for the manifest. The next run
    // cannot derive one name from the other by swapping the ending.
    const struct {
        const char* module;
        const char* zipFormat;
        const char* manifestFormat;
        bool zipRemoved;
    } cases[] = {{"EHISTZIP", "YYYYMMDD_HHNNSS", "YYYYMMDD_HHNNSS", false},
                 {"EIRASZIP", "D-M-YY_H-N-S", "D-M-YY_H-N-S", false},
                 {"EHISTZIP", "YYYYMMDD", "YYMMDD_HHNNSS", false},
                 {"EIRASZIP", "YYYYMMDD_HHNNSS", "YYYYMMDD_HHNNSS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.zipFormat + " / " + c.manifestFormat
                     + (c.zipRemoved ? ", zip removed" : ""));
        // Both formats are written for each case, because an earlier case may have changed those
        // of the same module. wholeRunOf loads the settings afterwards, so the change takes effect
        // there.
        exec(*conn, QStringLiteral("UPDATE PSPARA SET \"FORMAT\" = :F WHERE CODE = :C AND \"KEY\" = 'ZIPFILE'"),
             {{"F", QString::fromLatin1(c.zipFormat)}, {"C", QString::fromLatin1(c.module)}});
        exec(*conn, QStringLiteral("UPDATE PSPARA SET \"FORMAT\" = :F WHERE CODE = :C AND \"KEY\" = 'MANIFESTFILE'"),
             {{"F", QString::fromLatin1(c.manifestFormat)}, {"C", QString::fromLatin1(c.module)}});
        wholeRunOf(c.module, whole);
        ASSERT_FALSE(HasFatalFailure());
        // Serves as the reference for both remaining manifests, whose content does not depend on
        // the moment of the run.
        const QByteArray manifestBytes =
            fileBytes(folders.LocalRoot + QLatin1Char('/') + ManifestFileName(settings, whole));

        // Rename 1 puts the killed run's zip in place, rename 2 its manifest.
        writePdfs();
        // The rename hook is set inside the process that gets killed, so it is gone with it and
        // the next run here renames undisturbed. Dying at step 2 leaves the zip under its real
        // name and the manifest still under its hidden one.
        ASSERT_TRUE(testing_support::KilledInChild([&] {
            paths::StagedFiles::setRenameHookForTests([](int step) {
                if (step == 2)
                    testing_support::KillThisProcess();
            });
            (void)FinishArchive(settings, folders, killedAt, rows_, [](const ZipJob& job, int* count) {
                const zipfile::FolderZipResult z = zipfile::zipFiles(job.Folder, job.Files, job.WritePath, job.Password);
                *count = z.count;
                return z.ok;
            }, [](const QString&) { return true; }, [](const QString&) {});
        }));
        const QDir root(folders.LocalRoot);
        // Exactly one journal must be there. Removing it takes away the record by which a next run
        // could complete the pair, which is what sets this test apart from the one before.
        const QStringList journals = root.entryList({QStringLiteral(".*.journal")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(journals.size(), 1) << root.entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        ASSERT_TRUE(QFile::remove(root.filePath(journals.front())));
        // Confirms that the killed run got as far as placing its zip, so that the zip's absence at
        // the end is the work of the next run.
        ASSERT_TRUE(QFile::exists(root.filePath(ZipFileName(settings, killedAt))));
        if (c.zipRemoved) {
            ASSERT_TRUE(QFile::remove(root.filePath(ZipFileName(settings, killedAt))));
        }

        // The whole run has left its own notice in the list; after clearing it, the check below
        // sees only what the next run says.
        notices.clear();
        const RunResult r = finish(true, true, next);
        EXPECT_TRUE(r.IsOk()) << r.Message.toStdString();
        EXPECT_EQ(notices, QStringList{"Backup completed. Files Compressed : 2"});
        // The killed run is absent on purpose: its pair must not appear, neither complete nor in
        // part.
        const std::vector<QDateTime> runs{whole, next};
        QStringList pairs;
        for (const QDateTime& at : runs)
            pairs << ZipFileName(settings, at) << ManifestFileName(settings, at);
        pairs.sort();
        QStringList left = root.entryList(QDir::Files | QDir::Hidden);
        left.sort();
        noticedFiles.sort();
        // The listing taken during the notice must already be clear of the killed run's remains,
        // so the undoing has to come before the user is told and not after.
        EXPECT_EQ(noticedFiles.join(QLatin1Char(' ')).toStdString(), pairs.join(QLatin1Char(' ')).toStdString())
            << "whole pairs and nothing hidden when the run says it completed";
        EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), pairs.join(QLatin1Char(' ')).toStdString());
        for (const QDateTime& at : runs) {
            EXPECT_EQ(zipEntries(root.filePath(ZipFileName(settings, at))),
                      QStringList({"G123_PH_2022.pdf", "G456_PH_2022.PDF"}));
            EXPECT_EQ(fileBytes(root.filePath(ManifestFileName(settings, at))).toStdString(),
                      manifestBytes.toStdString());
        }
    }
}

// Goes through the stops one after another on the same folder: a failed zip, a refused overwrite
// and a bad start number. After each of them the two PDFs must still be there, so that the last
// run can succeed with them. zipCalls is not reset and stays at 1 through the two later stops,
// which shows that they come before the zip step.
TEST_P(ArchiveRun, EveryStopBeforeTheManifestKeepsThePdfsAndWritesNoManifest)
{
    payHistoryFixture();
    ASSERT_FALSE(HasFatalFailure());
    const QString manifest = folders.LocalRoot + QStringLiteral("/PAYHIST_SG01_20230205_140509.csv");
    const QString notWritten = QStringLiteral("The archive was not written. The PDF files remain in ") + folders.LocalUserFolder + '.';

    // The zip step reports failure without writing. No manifest exists yet, so no question is
    // asked, and the list of questions still starts empty for the next stop.
    RunResult r = finish(false);
    EXPECT_EQ(r.Message, notWritten);
    EXPECT_EQ(zipCalls, 1);
    EXPECT_FALSE(QFile::exists(manifest));
    EXPECT_EQ(pdfsLeft().size(), 2);

    // An existing manifest makes the run ask first. The refusal gives the same message as the
    // failed zip and leaves the old bytes in place.
    writeFile(manifest, "old");
    r = finish(true, false);
    EXPECT_EQ(r.Message, notWritten);
    EXPECT_EQ(questions, QStringList{"Manifest file already exists, Do you wish to overwrite it?"});
    EXPECT_EQ(zipCalls, 1) << "the zip is not made once the manifest is refused";
    EXPECT_EQ(fileBytes(manifest), "old");
    EXPECT_EQ(pdfsLeft().size(), 2);

    // The fixture has deleted the RNO row, so this adds the only one. The settings are loaded
    // again because the earlier snapshot does not know it.
    exec(*conn, QStringLiteral("INSERT INTO PSPARA (CODE, \"KEY\", PARAMETER) VALUES ('EHISTZIP', 'RNO', 'ten')"));
    settings = load(QStringLiteral("EHISTZIP"));
    // The overwrite would be allowed here, yet the old manifest stays: the content is refused
    // before the zip is made or a file is touched.
    r = finish();
    EXPECT_EQ(r.Message, "The RNO setting \"ten\" of module EHISTZIP is not a whole number.");
    EXPECT_EQ(zipCalls, 1);
    EXPECT_EQ(fileBytes(manifest), "old");
    EXPECT_EQ(pdfsLeft().size(), 2);

    exec(*conn, QStringLiteral("UPDATE PSPARA SET PARAMETER = '7' WHERE CODE = 'EHISTZIP' AND \"KEY\" = 'RNO'"));
    settings = load(QStringLiteral("EHISTZIP"));
    r = finish(true, true);
    ASSERT_TRUE(r.IsOk()) << r.Message.toStdString();
    // RNO 7 gives the first line check number 8, since counting starts one above the setting. The
    // "old" content has been replaced.
    EXPECT_TRUE(fileBytes(manifest).startsWith("G123,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,8,"));
    EXPECT_TRUE(pdfsLeft().isEmpty());
}

// The rows are sorted by employee and then by the order value in COL_VAL1, not by file name: for
// E001 the IR8A form with 1 comes before the APP8A form with 3, although APP8A sorts first as
// text.
TEST_P(ArchiveRun, TaxStatementRowsComeByEmployeeAndDocumentOrderWithTheYearEnd)
{
    // The tax forms' log table, as their archive export creates it.
    exec(*conn, QStringLiteral("CREATE TABLE IF NOT EXISTS P_HIST2 (USERID CHAR(8), DEPT_CODE CHAR(10), EMP_NO CHAR(12), "
                               "COL_DESC1 CHAR(100), COL_DESC2 CHAR(200), COL_DESC3 CHAR(100), COL_VAL1 DOUBLE)"));
    const QString insert = QStringLiteral("INSERT INTO P_HIST2 (USERID, DEPT_CODE, EMP_NO, COL_DESC1, COL_DESC2, COL_DESC3, "
                                          "COL_VAL1) VALUES (:U, :D, :E, '2023-01-10-00:00', :F, :G, :V)");
    // Inserted out of order. The rows of OTHER and of department EHISTZIP belong to employee E000
    // with order 1, so they would come first in the result if either filter failed.
    const struct { const char* user; const char* dept; const char* emp; const char* file; int order; } rows[] = {
        {"ARCHU", "EAPP8A", "E001", "G1_APP8A.pdf", 3}, {"ARCHU", "EIR8A", "E001", "G1_IR8A.pdf", 1},
        {"ARCHU", "EIR8S", "E000", "G0_IR8S.pdf", 2},   {"OTHER", "EIR8A", "E000", "X.pdf", 1},
        {"ARCHU", "EHISTZIP", "E000", "Y.pdf", 1},
    };
    // The worker is the part of the file name before the first underscore, so "G1_IR8A.pdf" gives
    // G1.
    for (const auto& r : rows)
        exec(*conn, insert,
             {{"U", QString::fromLatin1(r.user)}, {"D", QString::fromLatin1(r.dept)}, {"E", QString::fromLatin1(r.emp)},
              {"F", QString::fromLatin1(r.file)}, {"G", QString::fromLatin1(r.file).section('_', 0, 0)}, {"V", r.order}});
    std::vector<ManifestRow> read;
    QString error;
    // The year becomes the period end of the rows, 2022 giving 2022-12-31-00:00; the display date
    // is taken from COL_DESC1.
    ASSERT_TRUE(ReadTaxStatementManifestRows(*conn, User, QStringLiteral("2022"), &read, &error)) << error.toStdString();
    QStringList seen;
    // Joins the five values of a row into one text, so that a single comparison covers the values,
    // the order and the number of rows.
    for (const ManifestRow& r : read)
        seen << QStringList{r.EmpNo, r.Worker, r.PeriodEnd, r.DisplayDate, r.FileName}.join('/');
    EXPECT_EQ(seen, QStringList({"E000/G0/2022-12-31-00:00/2023-01-10-00:00/G0_IR8S.pdf",
                                 "E001/G1/2022-12-31-00:00/2023-01-10-00:00/G1_IR8A.pdf",
                                 "E001/G1/2022-12-31-00:00/2023-01-10-00:00/G1_APP8A.pdf"}));
}

// Runs each TEST_P above once for each kind of demo company. Without it those tests would be
// compiled but have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(BothKinds, ArchiveRun, KOVRA_BOTH_DEMO_KINDS);

} // namespace
