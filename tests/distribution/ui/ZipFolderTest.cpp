// The zip utility: bare entries, the overwrite question, encryption with a password, the empty
// archive, and its message and failure text.
#include "distribution/ui/ZipFolder.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

// One archive entry as libzip reports it: `encryption` holds a ZIP_EM_ value, and `content` the
// unpacked bytes.
struct Entry {
    QString name;
    int encryption = 0;
    QByteArray content;
};

// The entries of the archive read with `password`; false when libzip cannot open it.
bool readZip(const QString& path, const char* password, std::vector<Entry>* entries)
{
    int error = 0;
    // Read-only opening fails on a missing file instead of creating one. Nothing is open at that
    // point, so returning false needs no clean-up.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return false;
    if (password)
        zip_set_default_password(archive, password);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        // The name is copied into a QString because st.name belongs to the archive and is gone
        // after zip_discard.
        Entry e{QString::fromUtf8(st.name), int(st.encryption_method), {}};
        // An entry that cannot be opened, such as an encrypted one without its password, is still
        // listed, with empty content.
        if (zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            // st.size is the unpacked size, so one read can take the whole entry.
            e.content.resize(qsizetype(st.size));
            zip_fread(f, e.content.data(), st.size);
            zip_fclose(f);
        }
        entries->push_back(e);
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return true;
}

// Each test gets a fresh folder with three files and a subfolder. The archive is placed beside
// that folder, not in it, so it cannot become one of its own entries.
class ZipFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        // Created out of name order, so the sorted entries are the packing's doing. Each content
        // includes the file's name, which shows a mix-up between entries.
        for (const char* name : {"b.pdf", "a.pdf", "c.txt"})
            write(folder() + '/' + name, QByteArray("content of ") + name);
        // A file one level down, which must not be packed: the expected count stays 3, not 4.
        ASSERT_TRUE(QDir().mkpath(folder() + "/sub"));
        write(folder() + "/sub/deeper.pdf", "left out");
    }
    QString folder() const { return dir.filePath("files"); }
    QString zip() const { return dir.filePath("out.zip"); }
    // ASSERT_TRUE needs a void function and leaves only this one, not the calling test.
    static void write(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QTemporaryDir dir;
    testing_support::ScriptedUiGuard ui;
};

TEST_F(ZipFolderTest, PacksTheFolderFilesUnderBareNamesAndSaysHowMany)
{
    RecordingRunFeedback feedback;
    ASSERT_TRUE(ZipFolder(folder(), zip(), QString(), &feedback));
    EXPECT_EQ(ui->messages(), QStringList{"Backup completed. Files Compressed : 3"});
    std::vector<Entry> entries;
    ASSERT_TRUE(readZip(zip(), nullptr, &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.pdf");
    EXPECT_EQ(entries[1].name, "b.pdf");
    EXPECT_EQ(entries[2].name, "c.txt");
    EXPECT_EQ(entries[0].content, "content of a.pdf");
    EXPECT_EQ(entries[0].encryption, ZIP_EM_NONE);
    EXPECT_EQ(feedback.begun, 1);
    EXPECT_EQ(feedback.ended, 1);
    // Three files still give 100 steps, so the progress is not a count of files.
    EXPECT_EQ(feedback.steps, 100);
}

TEST_F(ZipFolderTest, AnExistingArchiveIsKeptOnNoAndReplacedOnYes)
{
    ASSERT_TRUE(ZipFolder(folder(), zip(), QString()));
    QFile first(zip());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The bytes are kept to prove that No leaves the archive untouched.
    const QByteArray before = first.readAll();
    first.close();
    // With one file fewer, a rebuilt archive has 2 entries, while adding to the old one would
    // leave c.txt in it and give 3.
    QFile::remove(folder() + "/c.txt");
    // Drops the first run's message, so the checks below see only what the later runs say.
    ui->clear();

    ui->answer(ui::Answer::No, QStringLiteral("Zip file already exists, Do you wish to overwrite it?"));
    EXPECT_FALSE(ZipFolder(folder(), zip(), QString()));
    EXPECT_TRUE(ui->messages().isEmpty());
    QFile kept(zip());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    kept.close();

    ui->answer(ui::Answer::Yes, QStringLiteral("Zip file already exists"));
    ASSERT_TRUE(ZipFolder(folder(), zip(), QString()));
    std::vector<Entry> entries;
    ASSERT_TRUE(readZip(zip(), nullptr, &entries));
    ASSERT_EQ(entries.size(), 2u);  // the stale entry is gone
    EXPECT_EQ(ui->messages(), QStringList{"Backup completed. Files Compressed : 2"});
}

TEST_F(ZipFolderTest, APasswordEncryptsEveryEntryTheTraditionalWay)
{
    ASSERT_TRUE(ZipFolder(folder(), zip(), QStringLiteral("s3cret")));
    std::vector<Entry> entries;
    ASSERT_TRUE(readZip(zip(), "s3cret", &entries));
    ASSERT_EQ(entries.size(), 3u);
    for (const Entry& e : entries) {
        // The method is checked for each entry, since zip encrypts entry by entry; the content
        // then shows that the password opens it.
        EXPECT_EQ(e.encryption, ZIP_EM_TRAD_PKWARE) << e.name.toStdString();
        EXPECT_EQ(e.content, "content of " + e.name.toUtf8());
    }
}

TEST_F(ZipFolderTest, AnEmptyFolderGivesTheEmptyArchiveAndAFailureIsShownInTheComponentsWords)
{
    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(ZipFolder(empty, zip(), QString()));
    // A zip without entries is only its end of central directory record, 22 bytes when it has no
    // comment.
    EXPECT_EQ(QFileInfo(zip()).size(), 22);
    std::vector<Entry> entries;
    EXPECT_TRUE(readZip(zip(), nullptr, &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ui->messages(), QStringList{"Backup completed. Files Compressed : 0"});

    ui->clear();
    const QString missing = dir.filePath("missing");
    // A new archive name, so no overwrite question comes before the failure.
    EXPECT_FALSE(ZipFolder(missing, dir.filePath("other.zip"), QString()));
    ASSERT_EQ(ui->messages().size(), 1);
    // Only the beginning is compared, up to "ECode Str: "; the error text that follows is left
    // open.
    EXPECT_TRUE(ui->messages()[0].startsWith("OnError event:  ZipFile \r\rZip Filename: " + dir.filePath("other.zip")
                                             + "\rPath: " + missing + "\rECode Str: "))
        << ui->messages()[0].toStdString();
    // The failed run must not leave an archive behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("other.zip")));
}

} // namespace
