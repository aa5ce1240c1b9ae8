// The archive kit without a database: date formats, the zip and manifest names with their group
// and date rules, the archive folders, the PDF clean-up and the manifest's bytes with its refusals.
#include "distribution/ArchiveKit.h"
#include "distribution/ArchiveManifest.h"
#include "platform/paths/Paths.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace distribution;

namespace {

// Day, month, minute and second have one digit, so padded and unpadded tokens give different
// texts: DD gives 05 where D gives 5. Changing it means changing the expected names in this file.
const QDateTime At(QDate(2023, 2, 5), QTime(14, 5, 9));

// One settings row as a test writes it. A row with an empty parameter is still a row, which the
// name and manifest rules tell apart from a missing one.
struct KeyValue {
    const char* key;
    const char* parameter;
    const char* format = "";
};

// Builds settings in memory, without reading PSPARA. The module name matters, since the expected
// messages quote "module EHISTZIP"; a key left out of the list has no row at all.
ArchiveSettings settingsOf(std::initializer_list<KeyValue> rows)
{
    ArchiveSettings s(QStringLiteral("EHISTZIP"));
    for (const KeyValue& r : rows)
        s.Set(QString::fromLatin1(r.key), QString::fromLatin1(r.parameter), QString::fromLatin1(r.format));
    return s;
}

// The whole text is upper-cased, not just its tokens, so "ddmmyy-backup" ends in "-BACKUP". Long
// and short tokens share letters, so the cases mix them: YYYYMMDD must not be read as several YY
// or D tokens.
TEST(ArchiveDateFormat, TokensAreReplacedOnTheUpperCasedTextAsReplacedSoFar)
{
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"YYYYMMDD", "20230205"},
        {"yyyymmdd_hhnnss", "20230205_140509"},
        {"D-M-YY", "5-2-23"},
        {"H:N:S", "14:5:9"},
        {"dd.mm.yyyy", "05.02.2023"},
        {"ddmmyy-backup", "050223-BACKUP"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyDateFormat(QString::fromLatin1(c.format), At), QString::fromLatin1(c.expected)) << c.format;
    // A two-digit year is a number without its leading zero.
    EXPECT_EQ(ApplyDateFormat(QStringLiteral("YY"), QDateTime(QDate(2005, 1, 1), QTime(0, 0))), "5");
}

// The group and the date come from different places: the group is the parameter of a separate
// ZIPGROUP or MANIFESTGROUP row, the date format is the format column of the file-name row itself.
// The zip and the manifest can therefore carry different groups and dates, as in the first case.
TEST(ArchiveNames, GroupAndDateTokensFollowTheirSettings)
{
    const struct {
        const char* what;
        ArchiveSettings settings;
        const char* zip;
        const char* manifest;
    } cases[] = {
        {"prefix, group, underscore, date, extension",
         settingsOf({{"ZIPFILE", "PH<GROUP>_<DATEFORMAT>.zip", "YYYYMMDD"},
                     {"ZIPGROUP", "SG01"},
                     {"MANIFESTFILE", "PH<GROUP>_<DATEFORMAT>.csv", "yyyymmdd_hhnnss"},
                     {"MANIFESTGROUP", "G2"}}),
         "PHSG01_20230205.zip", "PHG2_20230205_140509.csv"},
        {"a date token without format stays",
         settingsOf({{"ZIPFILE", "PH_<DATEFORMAT>.zip"}, {"MANIFESTFILE", "PH_<DATEFORMAT>.csv"}}), "PH_<DATEFORMAT>.zip",
         "PH_<DATEFORMAT>.csv"},
        {"missing group rows leave the group token",
         settingsOf({{"ZIPFILE", "PH<GROUP>.zip"}, {"MANIFESTFILE", "PH<GROUP>.csv"}}), "PH<GROUP>.zip", "PH<GROUP>.csv"},
        {"an empty ZIPGROUP row removes the token, an empty MANIFESTGROUP keeps it",
         settingsOf({{"ZIPFILE", "PH<GROUP>.zip"}, {"ZIPGROUP", ""}, {"MANIFESTFILE", "PH<GROUP>.csv"}, {"MANIFESTGROUP", ""}}),
         "PH.zip", "PH<GROUP>.csv"},
        {"tokens in any letter case, each occurrence",
         settingsOf({{"ZIPFILE", "<group>_<Group>_<dateformat>.zip", "D-M"},
                     {"ZIPGROUP", "SG"},
                     {"MANIFESTFILE", "m_<group>.csv"},
                     {"MANIFESTGROUP", "SG"}}),
         "SG_SG_5-2.zip", "m_SG.csv"},
    };
    // Both names are made from the same settings and moment, so each case also shows that a row
    // meant for one file does not leak into the name of the other.
    for (const auto& c : cases) {
        EXPECT_EQ(ZipFileName(c.settings, At), QString::fromLatin1(c.zip)) << c.what;
        EXPECT_EQ(ManifestFileName(c.settings, At), QString::fromLatin1(c.manifest)) << c.what;
    }
}

// The check looks at the names after their tokens are replaced. "m_<DATEFORMAT>.csv" with DD/MM
// becomes "m_05/02.csv", whose slash came from the format; "a<GROUP>" with an empty ZIPGROUP
// becomes "a" and then clashes with the manifest's "a".
TEST(ArchiveNames, NamesThatCannotBeWrittenStopTheRunNamingTheKey)
{
    const struct {
        ArchiveSettings settings;
        const char* messagePart;  // empty: accepted
    } cases[] = {
        {settingsOf({{"ZIPFILE", "a.zip"}, {"MANIFESTFILE", "a.csv"}}), ""},
        {settingsOf({{"MANIFESTFILE", "a.csv"}}), "setting ZIPFILE of module EHISTZIP gives no file name"},
        {settingsOf({{"ZIPFILE", "  "}, {"MANIFESTFILE", "a.csv"}}), "ZIPFILE"},
        {settingsOf({{"ZIPFILE", "a.zip"}}), "setting MANIFESTFILE of module EHISTZIP gives no file name"},
        {settingsOf({{"ZIPFILE", "..\\a.zip"}, {"MANIFESTFILE", "a.csv"}}), "\"..\\a.zip\", which is not a plain file name"},
        {settingsOf({{"ZIPFILE", "a.zip"}, {"MANIFESTFILE", "m_<DATEFORMAT>.csv", "DD/MM"}}),
         "\"m_05/02.csv\", which is not a plain file name"},
        {settingsOf({{"ZIPFILE", "a<GROUP>"}, {"ZIPGROUP", ""}, {"MANIFESTFILE", "a"}}), "name the same file \"a\""},
    };
    for (const auto& c : cases) {
        const RunResult r = CheckArchiveNames(c.settings, At);
        // An empty part would be contained in every message, so the accepted case is split off and
        // checked for success instead.
        if (*c.messagePart == 0) {
            EXPECT_TRUE(r.IsOk()) << r.Message.toStdString();
        } else {
            EXPECT_TRUE(r.IsError()) << c.messagePart;
            EXPECT_TRUE(r.Message.contains(QString::fromLatin1(c.messagePart))) << r.Message.toStdString();
        }
    }
}

// A ZIPDIR with a drive is taken as it is, a relative one is put under the work folder, and a
// missing or empty one gives the work folder itself. With an empty work folder, ARCH ends up as
// C:\TEMP\ARCH\. The trailing backslash is added once: "D:\ARCHIVE\" does not get a second one.
TEST(ArchiveFolders, TheRootEndsInABackslashAndAnEmptyOrRelativeFolderLiesUnderTheWorkFolder)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* zipDir;  // nullptr: no row
        const char* workFolder;
        const char* root;
    } cases[] = {
        {"D:\\ARCHIVE", "C:\\TEMP", "D:\\ARCHIVE\\"},
        {"D:\\ARCHIVE\\", "C:\\TEMP", "D:\\ARCHIVE\\"},
        {nullptr, "C:\\KOVRATMP", "C:\\KOVRATMP\\"},
        {"", "C:\\KOVRATMP", "C:\\KOVRATMP\\"},
        {"ARCH\\PH", "C:\\KOVRATMP", "C:\\KOVRATMP\\ARCH\\PH\\"},
        {"ARCH", "", "C:\\TEMP\\ARCH\\"},
    };
    for (const auto& c : cases) {
        ArchiveSettings s(QStringLiteral("EHISTZIP"));
        // A null zipDir leaves the row out, while "" sets an empty one; both must lead to the same
        // root.
        if (c.zipDir)
            s.Set(QStringLiteral("ZIPDIR"), QString::fromLatin1(c.zipDir));
        ArchiveFolders f;
        ASSERT_TRUE(LoadArchiveFolder(s, QStringLiteral("U1"), QString::fromLatin1(c.workFolder), &f).IsOk());
        EXPECT_EQ(f.ArchiveRoot, QString::fromLatin1(c.root)) << c.zipDir;
        EXPECT_EQ(f.UserArchiveFolder, QString::fromLatin1(c.root) + QStringLiteral("U1\\"));
        // The Windows paths are kept for the settings' side and the local ones for real file
        // access. The local user folder is joined with "/U1", so the mapped root must come without
        // a trailing slash.
        EXPECT_EQ(f.LocalRoot, paths::mapWindowsPath(QString::fromLatin1(c.root)));
        EXPECT_EQ(f.LocalUserFolder, paths::mapWindowsPath(QString::fromLatin1(c.root)) + QStringLiteral("/U1"));
        EXPECT_TRUE(f.LocalRoot.startsWith(env.dataHome())) << f.LocalRoot.toStdString();
    }
    // The user becomes one folder name below the root. An empty name would make the user's folder
    // the root itself, ".." would climb out of it, and a slash of either kind would add a level.
    for (const char* user : {"", "..", "a/b", "a\\b"}) {
        ArchiveFolders f;
        const RunResult r = LoadArchiveFolder(ArchiveSettings(), QString::fromLatin1(user), QStringLiteral("C:\\TEMP"), &f);
        EXPECT_TRUE(r.IsError()) << user;
        EXPECT_TRUE(r.Message.contains(QStringLiteral("cannot name an archive folder"))) << r.Message.toStdString();
    }
}

// A file counts as a PDF by the ending ".pdf" in any letter case, hidden files included; "pdf"
// without a dot and "x.pdf.bak" do not match.
TEST(ArchiveFolders, DeleteFolderPdfsRemovesPdfFilesInAnyCaseAndNothingElse)
{
    testing_support::TestEnvironment env;
    const QString folder = env.path() + QStringLiteral("/U1");
    // This makes the user's folder too, and in it a directory whose name ends in .pdf, which must
    // survive because only files are removed.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner.pdf")));
    for (const char* name : {"a.pdf", "B.PDF", "c.Pdf", ".hidden.pdf", "keep.txt", "pdf", "x.pdf.bak"}) {
        QFile f(folder + '/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(DeleteFolderPdfs(folder).IsOk());
    // Hidden entries are listed as well, otherwise a .hidden.pdf left behind would go unnoticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"inner.pdf", "keep.txt", "pdf", "x.pdf.bak"}));
    // A folder that does not exist counts as already emptied, not as an error.
    EXPECT_TRUE(DeleteFolderPdfs(env.path() + QStringLiteral("/missing")).IsOk());
}

// The employee number is used in messages and does not appear in a manifest line; the worker is
// what the line shows. The display date is the same for all rows made here.
ManifestRow row(const char* emp, const char* worker, const char* period, const char* file)
{
    return {QString::fromLatin1(emp), QString::fromLatin1(worker), QString::fromLatin1(period),
            QStringLiteral("2022-07-01-00:00"), QString::fromLatin1(file)};
}

// Builds a manifest that is expected to succeed and returns its bytes. It uses EXPECT because the
// fatal ASSERT macros need a function that returns void, so after a failure the caller still
// compares whatever content there is.
QByteArray manifestOf(const ArchiveSettings& settings, const std::vector<ManifestRow>& rows)
{
    Manifest m;
    const RunResult r = BuildManifest(settings, At, rows, &m);
    EXPECT_TRUE(r.IsOk()) << r.Message.toStdString();
    return m.Content;
}

// Each line holds worker, group, the period end twice, two zero amounts, SGD, the check number,
// the display date and the file name. The check number is RNO plus the line's position: no RNO row
// gives 1, 1000 gives 1001 and 1002, and " -3 " is trimmed and gives -2.
TEST(ArchiveManifestText, OneUnquotedLinePerRowWithCrLfAndTheSettingsVariants)
{
    const std::vector<ManifestRow> one = {row("E001", "G123", "2022-06-30-00:00", "G123_PH_2022.pdf")};
    EXPECT_EQ(manifestOf(settingsOf({{"MANIFESTGROUP", "SG01"}}), one),
              "G123,SG01,2022-06-30-00:00,2022-06-30-00:00,0,0,SGD,1,2022-07-01-00:00,G123_PH_2022.pdf\r\n");

    // The second row has its employee number as worker, and no group is set, so the group column
    // stays empty between two delimiters.
    const std::vector<ManifestRow> two = {row("E001", "G1", "2022-06-30-00:00", "G1.pdf"),
                                          row("E002", "E002", "2022-06-30-00:00", "E002.pdf")};
    EXPECT_EQ(manifestOf(settingsOf({{"DELIMETER", "|"}, {"MANIFESTHEADER", "yes"}, {"RNO", "1000"}}), two),
              "Worker|Pay_Group|Pay_Period_End_Date|Payment_Date|Net_Amount|Gross_Amount|Currency|Check_Number|"
              "Display_Date|File_Name\r\n"
              "G1||2022-06-30-00:00|2022-06-30-00:00|0|0|SGD|1001|2022-07-01-00:00|G1.pdf\r\n"
              "E002||2022-06-30-00:00|2022-06-30-00:00|0|0|SGD|1002|2022-07-01-00:00|E002.pdf\r\n");
    // An empty DELIMETER row is taken literally and joins the values with nothing between them,
    // unlike a missing row, which gives the comma.
    EXPECT_EQ(manifestOf(settingsOf({{"DELIMETER", ""}, {"MANIFESTGROUP", "SG"}, {"RNO", " -3 "}}), one),
              "G123SG2022-06-30-00:002022-06-30-00:0000SGD-22022-07-01-00:00G123_PH_2022.pdf\r\n");
    // Only "YES" writes the header; a manifest without rows has no bytes at all.
    EXPECT_EQ(manifestOf(settingsOf({{"MANIFESTHEADER", "Y"}}), one).count("Worker"), 0);
    Manifest none;
    ASSERT_TRUE(BuildManifest(settingsOf({{"MANIFESTHEADER", "YES"}}), At, {}, &none).IsOk());
    EXPECT_EQ(none.Lines, 0);
    EXPECT_TRUE(none.Content.isEmpty());
}

// Values are written without quotes, so one that holds the delimiter or a line break would shift
// the columns or split the line; it must stop the manifest. The message names the employee when
// the row is at fault and the setting when the setting is. The delimiter is also checked against
// the manifest's own texts: "_" occurs in the header's Pay_Group, "S" in SGD.
TEST(ArchiveManifestText, ValuesTheFileCannotCarryStopItNamingTheSettingOrEmployee)
{
    const struct {
        ArchiveSettings settings;
        ManifestRow row;
        const char* messagePart;
    } cases[] = {
        {settingsOf({{"RNO", "12A"}}), row("E1", "G", "P", "f.pdf"), "The RNO setting \"12A\" of module EHISTZIP is not a whole number."},
        {settingsOf({{"RNO", ""}}), row("E1", "G", "P", "f.pdf"), "The RNO setting \"\""},
        {settingsOf({}), row("E7", "G", "P", "a,b.pdf"), "Employee E7: the manifest value \"a,b.pdf\" holds the delimiter \",\""},
        {settingsOf({{"DELIMETER", "|"}}), row("E7", "G|1", "P", "f.pdf"), "Employee E7: the manifest value \"G|1\""},
        {settingsOf({}), row("E8", "G", "P", "f\r\n.pdf"), "Employee E8"},
        {settingsOf({{"MANIFESTGROUP", "SG,01"}}), row("E1", "G", "P", "f.pdf"), "The MANIFESTGROUP setting of module EHISTZIP"},
        {settingsOf({{"DELIMETER", "\n"}}), row("E1", "G", "P", "f.pdf"), "The DELIMETER setting of module EHISTZIP holds a line break"},
        {settingsOf({{"DELIMETER", "_"}, {"MANIFESTHEADER", "YES"}}), row("E1", "G", "P", "f.pdf"), "own text \"Pay_Group\""},
        {settingsOf({{"DELIMETER", "S"}}), row("E1", "G", "P", "f.pdf"), "own text \"SGD\""},
    };
    for (const auto& c : cases) {
        Manifest m;
        const RunResult r = BuildManifest(c.settings, At, {c.row}, &m);
        EXPECT_TRUE(r.IsError()) << c.messagePart;
        EXPECT_TRUE(r.Message.contains(QString::fromLatin1(c.messagePart))) << r.Message.toStdString();
    }
    // The row helper reads Latin-1, so the name with a character beyond that range is set
    // afterwards. The message must start with the employee, who is the one to look up.
    ManifestRow wide = row("E9", "G", "P", "f.pdf");
    wide.FileName = QStringLiteral("f") + QChar(0x4E2D) + QStringLiteral(".pdf");
    Manifest m;
    const RunResult r = BuildManifest(settingsOf({}), At, {wide}, &m);
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("Employee E9: "))) << r.Message.toStdString();
}

} // namespace
