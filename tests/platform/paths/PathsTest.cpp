/*
 * Checks the path helpers by comparing the strings they return. The per-user root and the program
 * folder depend on a TestEnvironment, so it has to be alive while they are compared; the other
 * helpers are tested on their arguments alone.
 */
#include "platform/paths/Paths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsPaths, DrivePathsLieUnderThePerUserRoot)
{
    testing_support::TestEnvironment env;
    const QString root = env.dataHome() + QStringLiteral("/kovra-iras");
    EXPECT_EQ(paths::userRoot(), root);
    struct Case {
        const char* windows;
        QString mapped;
    } cases[] = {
        {"C:\\TEMP\\SQL.txt", root + "/C/TEMP/SQL.txt"},
        {"C:\\KOVRATMP", root + "/C/KOVRATMP"},
        {"c:/temp/a b.txt", root + "/C/temp/a b.txt"},
        {"D:\\", root + "/D"},
        {"C:", root + "/C"},
        {"C:\\TEMP\\\\IR8A\\", root + "/C/TEMP/IR8A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::mapWindowsPath(QString::fromLatin1(c.windows)), c.mapped) << c.windows;
}

TEST(WindowsPaths, OtherPathsOnlyTurnTheirBackslashes)
{
    EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("COMPANY\\DEMO\\DEMO.ADD")), QStringLiteral("COMPANY/DEMO/DEMO.ADD"));
    EXPECT_EQ(paths::mapWindowsPath(QStringLiteral("/home/u/file")), QStringLiteral("/home/u/file"));
    // QString equality treats null and empty alike, so this accepts either.
    EXPECT_EQ(paths::mapWindowsPath(QString()), QString());
}

TEST(WindowsPaths, OurExecutablesLoseTheirExeSuffix)
{
    EXPECT_EQ(paths::executableName(QStringLiteral("Kovrasys.IRASAPI.exe")), QStringLiteral("Kovrasys.IRASAPI"));
    EXPECT_EQ(paths::executableName(QStringLiteral("TOOL.EXE")), QStringLiteral("TOOL"));
    EXPECT_EQ(paths::executableName(QStringLiteral("kovra-iras")), QStringLiteral("kovra-iras"));
    // Only an ending counts, in either case; .exe inside a name stays.
    EXPECT_EQ(paths::executableName(QStringLiteral("notes.exe.txt")), QStringLiteral("notes.exe.txt"));
}

TEST(WindowsPaths, JoinPutsExactlyOneSeparatorBetween)
{
    // An empty folder adds no separator, which keeps the name relative, whereas "/" keeps the
    // result absolute.
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/a/b", "c.txt", "/a/b/c.txt"}, {"/a/b/", "c.txt", "/a/b/c.txt"}, {"/a/b//", "/c.txt", "/a/b/c.txt"},
        {"a\\", "\\c", "a/c"},          {"", "c.txt", "c.txt"},           {"/", "c.txt", "/c.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::join(QString::fromLatin1(c.folder), QString::fromLatin1(c.name)), QString::fromLatin1(c.joined))
            << c.folder << " + " << c.name;
}

TEST(ProgramFolder, FollowsTheTestEnvironment)
{
    QString inside;
    {
        testing_support::TestEnvironment env;
        inside = env.programFolder();
        EXPECT_EQ(paths::programFolder(), inside);
    }
    // A folder remembered from the call inside the block would fail here.
    EXPECT_NE(paths::programFolder(), inside);
}

}  // namespace
