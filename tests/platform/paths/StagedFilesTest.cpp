#include "platform/paths/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Everything in the folder, hidden names included, so a left-over temporary file shows.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class StagedFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(StagedFilesTest, PublishedFilesReplaceThePreviousSetAndNothingElseRemains)
{
    write(at("IR8A.txt"), "old IR8A");
    paths::StagedFiles files;
    const QString ir8a = files.stage(at("IR8A.txt"));
    const QString ir8s = files.stage(at("IR8S.txt"));
    EXPECT_EQ(files.stage(at("IR8A.txt")), ir8a);
    EXPECT_NE(ir8a, at("IR8A.txt"));
    EXPECT_TRUE(ir8a.startsWith(dir.path() + "/."));
    write(ir8a, "new IR8A");
    write(ir8s, "new IR8S");
    // Until the set is published, the folder shows the previous file only.
    EXPECT_EQ(read(at("IR8A.txt")), "old IR8A");
    EXPECT_FALSE(QFile::exists(at("IR8S.txt")));

    QString error;
    ASSERT_TRUE(files.publish(&error)) << error.toStdString();
    EXPECT_EQ(read(at("IR8A.txt")), "new IR8A");
    EXPECT_EQ(read(at("IR8S.txt")), "new IR8S");
    EXPECT_EQ(listing(dir.path()), (QStringList{"IR8A.txt", "IR8S.txt"}));
}

TEST_F(StagedFilesTest, ASetNotPublishedLeavesTheFinalNamesAsTheyWere)
{
    write(at("App8A.txt"), "previous");
    {
        paths::StagedFiles files;
        write(files.stage(at("App8A.txt")), "half");
        write(files.stage(at("App8B.txt")), "half");
    }
    EXPECT_EQ(listing(dir.path()), QStringList{"App8A.txt"});
    EXPECT_EQ(read(at("App8A.txt")), "previous");

    paths::StagedFiles discarded;
    write(discarded.stage(at("App8A.txt")), "half");
    discarded.discard();
    EXPECT_EQ(listing(dir.path()), QStringList{"App8A.txt"});
    EXPECT_TRUE(discarded.publish()); // an empty set publishes nothing
    EXPECT_EQ(read(at("App8A.txt")), "previous");
}

TEST_F(StagedFilesTest, AStagedFileThatWasNotWrittenLeavesItsFinalPathAlone)
{
    write(at("IR8S.txt"), "kept");
    paths::StagedFiles files;
    write(files.stage(at("IR8A.txt")), "written");
    (void)files.stage(at("IR8S.txt"));
    ASSERT_TRUE(files.publish());
    EXPECT_EQ(read(at("IR8A.txt")), "written");
    EXPECT_EQ(read(at("IR8S.txt")), "kept");
}

TEST_F(StagedFilesTest, AMoveThatFailsPutsThePreviousSetBack)
{
    write(at("a.zip"), "old zip");
    // A folder under the second final name: the file cannot be moved over it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("manifest.csv/x"));
    paths::StagedFiles files;
    write(files.stage(at("a.zip")), "new zip");
    write(files.stage(at("manifest.csv")), "new manifest");
    QString error;
    EXPECT_FALSE(files.publish(&error));
    EXPECT_TRUE(error.contains("manifest.csv")) << error.toStdString();
    EXPECT_EQ(read(at("a.zip")), "old zip");
    EXPECT_EQ(listing(dir.path()), (QStringList{"a.zip", "manifest.csv"}));
}

TEST_F(StagedFilesTest, AProcessKilledBeforePublishingLeavesNoFileUnderAFinalName)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        paths::StagedFiles files;
        QFile first(files.stage(at("IR8A.txt")));
        if (!first.open(QIODevice::WriteOnly) || first.write("complete") != 8)
            ::_exit(2);
        first.close();
        QFile second(files.stage(at("IR8S.txt")));
        if (!second.open(QIODevice::WriteOnly) || second.write("half") != 4)
            ::_exit(2);
        second.flush();
        ::_exit(0); // as a kill: no destructor, no clean-up
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(QFile::exists(at("IR8A.txt")));
    EXPECT_FALSE(QFile::exists(at("IR8S.txt")));
    for (const QString& name : listing(dir.path()))
        EXPECT_TRUE(name.startsWith('.')) << name.toStdString();
}

} // namespace
