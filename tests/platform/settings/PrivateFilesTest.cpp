// Private folders and files: created for their owner alone, written whole or not at all.
#include "platform/paths/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PrivateFilesTest, NewFoldersAndFilesAreTheOwnersOnly)
{
    QTemporaryDir dir;
    // With a umask of 0 the system removes no permission bits, so the private modes must come from
    // the code under test. The umask belongs to the whole process, and only EXPECT is used until
    // it is restored, so a failure cannot skip that step.
    const mode_t previous = ::umask(0);
    const QString folder = dir.path() + "/a/b/c";
    QString error;
    EXPECT_TRUE(paths::makePrivateFolder(folder, &error)) << error.toStdString();
    EXPECT_TRUE(paths::writePrivateFile(folder + "/f.txt", "text", &error)) << error.toStdString();
    ::umask(previous);
    // The folders created on the way count too, not just the last one.
    for (const QString& f : {dir.path() + "/a", dir.path() + "/a/b", folder})
        EXPECT_EQ(paths::modeText(f), "0700") << f.toStdString();
    EXPECT_EQ(paths::modeText(folder + "/f.txt"), "0600");
    QFile file(folder + "/f.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "text");
}

TEST(PrivateFilesTest, AnExistingFolderKeepsItsModeAndAFailedWriteLeavesTheFile)
{
    QTemporaryDir dir;
    // QTemporaryDir creates its folder with mode 0700, which would hide a change to private; 0755
    // makes one visible.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_TRUE(paths::makePrivateFolder(dir.path()));
    EXPECT_EQ(paths::modeText(dir.path()), "0755");

    QString error;
    EXPECT_FALSE(paths::writePrivateFile(dir.path() + "/missing/f.txt", "x", &error));
    EXPECT_TRUE(error.contains(dir.path() + "/missing/f.txt")) << error.toStdString();
    // A plain file where a parent folder is needed makes creation fail whatever the user's rights.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(paths::makePrivateFolder(dir.path() + "/file/sub", &error));
    EXPECT_TRUE(error.contains(dir.path() + "/file")) << error.toStdString();
    // A path that does not exist has an empty mode text.
    EXPECT_EQ(paths::modeText(dir.path() + "/nothing"), "");
}

} // namespace
