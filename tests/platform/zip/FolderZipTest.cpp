/*
 * Packs real folders with zipfile::zipFolder and checks the result by reading the archive back
 * through libzip directly, so a fault in the packer cannot hide itself. The fixture gives each
 * test a fresh temporary directory holding a source folder and, beside it, the path for the
 * archive; the archive therefore lies outside the packed folder unless a test puts it inside. The
 * helpers write the input files and turn an archive into a map from entry name to content and
 * method codes. The tests then look at content, encryption, replacement of an older archive,
 * failures and progress reports.
 */
#include "platform/zip/FolderZip.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The two codes come straight from libzip's entry status, so they compare with its ZIP_CM_ and
// ZIP_EM_ constants.
struct ReadEntry {
    QByteArray content;
    zip_uint16_t compression = 0;
    zip_uint16_t encryption = 0;
};

// The archive as libzip reads it back: entries by name, or an error text.
struct ReadArchive {
    QMap<QString, ReadEntry> entries;
    QString error;
};

ReadArchive readArchive(const QString& path, const char* password = nullptr)
{
    ReadArchive out;
    int code = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with contradictory
    // headers fails here instead of being read leniently.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        out.error = QStringLiteral("open failed: %1").arg(code);
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        ReadEntry entry;
        entry.compression = st.comp_method;
        entry.encryption = st.encryption_method;
        // With a null password libzip refuses to open an encrypted entry, while an unencrypted one
        // opens whatever the password is. The first refusal ends the loop, and entries read before
        // it stay in the map beside the error.
        zip_file_t* file = zip_fopen_index_encrypted(archive, zip_uint64_t(i), 0, password);
        if (!file) {
            out.error = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        char buffer[4096];
        zip_int64_t got;
        // zip_fread returns 0 at the end and a negative number on failure, and both end the loop;
        // the test after it tells them apart. A 5000-byte entry needs at least two rounds with
        // this 4096-byte buffer.
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            entry.content.append(buffer, qsizetype(got));
        if (got < 0)
            out.error = QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
        // An entry whose read failed is stored too, with the bytes that arrived, so callers check
        // `error` first. The name is converted here because st.name points into the archive, which
        // is released below.
        out.entries.insert(QString::fromUtf8(st.name), entry);
    }
    zip_discard(archive);
    return out;
}

// An existing file is truncated. The ASSERT needs a void function and leaves only this helper, not
// the calling test; QFile's destructor closes the file, so the bytes are written out before the
// packer runs.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file, so the tests compare
// it with non-empty bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FolderZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath(QStringLiteral("PHIST"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        // Only a path: no archive exists until a test writes one or zipFolder makes it.
        zip_ = dir_.filePath(QStringLiteral("archive.zip"));
    }
    QString inFolder(const QString& name) const { return QDir(folder_).filePath(name); }

    QTemporaryDir dir_;
    QString folder_;
    QString zip_;
};

TEST_F(FolderZipTest, PacksTheFolderFilesUnderBareNamesDeflated)
{
    // Compressible content, so a stored entry would show up as a size match.
    const QByteArray big = QByteArray("pay history line\r\n").repeated(2000);
    writeFile(inFolder("E001_PH_2022.pdf"), big);
    writeFile(inFolder("E002_PH_2022.pdf"), "%PDF-1.4 second");
    writeFile(inFolder("empty.txt"), "");
    // The subfolder with its file and the symbolic link must both be left out, which is why the
    // count below is 3 with five names in the folder.
    ASSERT_TRUE(QDir(folder_).mkdir("sub"));
    writeFile(inFolder("sub/nested.pdf"), "not packed");
    ASSERT_TRUE(QFile::link(inFolder("E002_PH_2022.pdf"), inFolder("link.pdf")));

    const auto result = zipfile::zipFolder(folder_, zip_);
    ASSERT_TRUE(result.ok) << result.libraryText.toStdString();
    EXPECT_EQ(result.count, 3);

    const ReadArchive read = readArchive(zip_);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // QMap returns its keys sorted, so this does not depend on the order of entries in the
    // archive. The extra parentheses keep the commas of the list from splitting the macro's
    // arguments.
    EXPECT_EQ(read.entries.keys(), (QStringList{"E001_PH_2022.pdf", "E002_PH_2022.pdf", "empty.txt"}));
    EXPECT_EQ(read.entries["E001_PH_2022.pdf"].content, big);
    EXPECT_EQ(read.entries["E002_PH_2022.pdf"].content, "%PDF-1.4 second");
    EXPECT_EQ(read.entries["empty.txt"].content, "");
    for (const ReadEntry& entry : read.entries) {
        EXPECT_EQ(entry.compression, ZIP_CM_DEFLATE);
        EXPECT_EQ(entry.encryption, ZIP_EM_NONE);
    }
    // The repeated line is 18 bytes, so `big` has 36000 and the whole archive, headers included,
    // must stay under 3600.
    EXPECT_LT(QFileInfo(zip_).size(), big.size() / 10);
}

TEST_F(FolderZipTest, PasswordEncryptsEveryEntryWithTraditionalPkware)
{
    writeFile(inFolder("a.pdf"), "first file");
    writeFile(inFolder("b.pdf"), QByteArray(5000, 'x'));

    const auto result = zipfile::zipFolder(folder_, zip_, QStringLiteral("S3cret!"));
    ASSERT_TRUE(result.ok) << result.libraryText.toStdString();
    EXPECT_EQ(result.count, 2);

    const ReadArchive withPassword = readArchive(zip_, "S3cret!");
    ASSERT_TRUE(withPassword.error.isEmpty()) << withPassword.error.toStdString();
    ASSERT_EQ(withPassword.entries.size(), 2);
    EXPECT_EQ(withPassword.entries["a.pdf"].content, "first file");
    EXPECT_EQ(withPassword.entries["b.pdf"].content, QByteArray(5000, 'x'));
    for (const ReadEntry& entry : withPassword.entries)
        EXPECT_EQ(entry.encryption, ZIP_EM_TRAD_PKWARE);

    EXPECT_FALSE(readArchive(zip_).error.isEmpty());
    const ReadArchive wrong = readArchive(zip_, "wrong");
    // Traditional PKWARE encryption checks a password against very little data, so a wrong one
    // occasionally passes the opening. Either an error or different content therefore counts as
    // refusal.
    EXPECT_TRUE(!wrong.error.isEmpty() || wrong.entries["a.pdf"].content != "first file");
}

TEST_F(FolderZipTest, ReplacesAnExistingArchiveDroppingStaleEntries)
{
    writeFile(inFolder("old.pdf"), "stale");
    ASSERT_TRUE(zipfile::zipFolder(folder_, zip_).ok);
    // With old.pdf gone from the folder, an archive that was merely added to would still list it
    // beside new.pdf.
    ASSERT_TRUE(QFile::remove(inFolder("old.pdf")));
    writeFile(inFolder("new.pdf"), "fresh");

    const auto result = zipfile::zipFolder(folder_, zip_);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(readArchive(zip_).entries.keys(), QStringList{"new.pdf"});
}

TEST_F(FolderZipTest, LeavesTheArchiveItselfOutWhenItLiesInTheFolder)
{
    writeFile(inFolder("a.pdf"), "a");
    const QString inside = inFolder("bundle.zip");
    ASSERT_TRUE(zipfile::zipFolder(folder_, inside).ok);
    // The second run is the telling one: bundle.zip now exists in the folder when its files are
    // listed.
    const auto again = zipfile::zipFolder(folder_, inside);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(readArchive(inside).entries.keys(), QStringList{"a.pdf"});
}

TEST_F(FolderZipTest, EmptyFolderGivesTheBareEndRecord)
{
    writeFile(zip_, "an older archive");
    const auto result = zipfile::zipFolder(folder_, zip_);
    ASSERT_TRUE(result.ok) << result.libraryText.toStdString();
    EXPECT_EQ(result.count, 0);
    // The end-of-central-directory record of an empty archive is 22 bytes: the four-byte
    // signature, then 18 zero bytes for the disk numbers, counts, size, offset and comment length.
    EXPECT_EQ(readFile(zip_), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));

    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zip_).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    ASSERT_NE(archive, nullptr) << code;
    EXPECT_EQ(zip_get_num_entries(archive, 0), 0);
    zip_discard(archive);
}

TEST_F(FolderZipTest, FailuresReturnTheReasonAndLeaveNoFile)
{
    writeFile(inFolder("a.pdf"), "a");
    const QString fileNotFolder = inFolder("a.pdf");
    struct Case {
        const char* what;
        QString folder;
        QString zip;
    };
    const QList<Case> cases = {
        {"missing folder", dir_.filePath("nowhere"), zip_},
        {"folder is a file", fileNotFolder, zip_},
        {"archive in a missing folder", folder_, dir_.filePath("missing/archive.zip")},
        {"empty archive in a missing folder", dir_.filePath("emptyfolder"), dir_.filePath("missing/empty.zip")},
        {"archive path is a folder", folder_, dir_.path()},
    };
    // The cases above hold only paths, so the folder can be made after them, but it must exist
    // before the loop; otherwise its case would fail for a missing folder and not for the
    // archive's path.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("emptyfolder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = zipfile::zipFolder(c.folder, c.zip);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.libraryText.isEmpty());
        // isFile is false for a directory too, so the case whose archive path is an existing
        // folder passes here as well.
        EXPECT_FALSE(QFileInfo(c.zip).isFile());
    }
    const auto missing = zipfile::zipFolder(dir_.filePath("nowhere"), zip_);
    EXPECT_TRUE(missing.libraryText.contains("No such file or directory")) << missing.libraryText.toStdString();
}

TEST_F(FolderZipTest, AFailedRunLeavesTheOlderArchiveAsItWas)
{
    writeFile(zip_, "older bytes");
    EXPECT_FALSE(zipfile::zipFolder(dir_.filePath("nowhere"), zip_).ok);
    EXPECT_EQ(readFile(zip_), "older bytes");
}

TEST_F(FolderZipTest, AFileThatCannotBeReadEndsTheRunNamingIt)
{
    writeFile(inFolder("a.pdf"), "a");
    writeFile(inFolder("b.pdf"), "b");
    writeFile(zip_, "older bytes");
    // b.pdf goes away after the listing, while a.pdf is being packed.
    zipfile::Progress progress;
    // zipFolder calls this while it runs, so the removal falls between the listing and the reading
    // of b.pdf. Further reports for a.pdf find nothing left to remove, which does no harm.
    progress.file = [&](const QString& name, int) {
        if (name == "a.pdf")
            QFile::remove(inFolder("b.pdf"));
    };
    const auto result = zipfile::zipFolder(folder_, zip_, {}, progress);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.libraryText.contains("No such file or directory")) << result.libraryText.toStdString();
    EXPECT_TRUE(result.libraryText.contains("b.pdf")) << result.libraryText.toStdString();
    EXPECT_EQ(readFile(zip_), "older bytes");
    // PHIST is a folder and is not listed, so a partly written temporary file left beside the
    // archive would show up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"archive.zip"});
}

TEST_F(FolderZipTest, ReportsEachFileAndTheWholeRun)
{
    writeFile(inFolder("a.pdf"), QByteArray(300000, 'a'));
    writeFile(inFolder("b.pdf"), "b");
    QMap<QString, QList<int>> filePercents;
    QList<int> overall;
    zipfile::Progress progress;
    progress.file = [&](const QString& name, int percent) { filePercents[name] << percent; };
    progress.overall = [&](int percent) { overall << percent; };

    ASSERT_TRUE(zipfile::zipFolder(folder_, zip_, {}, progress).ok);
    EXPECT_EQ(filePercents.keys(), (QStringList{"a.pdf", "b.pdf"}));
    // Each list has at least one value, since its key is created by the append in the callback;
    // first() and last() are therefore valid. Sorted allows repeats, so a percentage may be
    // reported twice but must not go back.
    for (const QList<int>& percents : filePercents) {
        EXPECT_EQ(percents.first(), 0);
        EXPECT_EQ(percents.last(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    }
    // The large file is read in several blocks, so its bar moves in between.
    EXPECT_GT(filePercents["a.pdf"].size(), 2);
    // Unlike the lists by file, this one is empty if the callback never ran, and first() on an
    // empty list is invalid.
    ASSERT_FALSE(overall.isEmpty());
    EXPECT_EQ(overall.first(), 0);
    EXPECT_EQ(overall.last(), 100);
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
}

TEST(FolderZipText, NamesTheArchiveTheFolderAndTheReason)
{
    // The lines of this message are separated by bare carriage returns, with two after the first
    // line, and the comparison is exact.
    EXPECT_EQ(zipfile::zipFailureText("C:\\A\\x.zip", "C:\\A\\PHIST", "Read error: I/O error"),
              QStringLiteral("OnError event:  ZipFile \r\rZip Filename: C:\\A\\x.zip\rPath: C:\\A\\PHIST\rECode Str: "
                             "Read error: I/O error"));
}

} // namespace
