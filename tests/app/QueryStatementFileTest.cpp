// The support statement file QUERY.SQL: written whole into C:\TEMP for its owner alone.
#include "app/FormQueryRpt.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Saves a two-line statement and checks the modes of the file, its folder and the mapped drive
// root, then the exact bytes, where each line ends in CR LF.
TEST(QueryStatementFileTest, TheStatementAndItsFolderAreTheOwnersOnly)
{
    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    db::Connection conn(QStringLiteral("statement-file"));
    db::Query query(conn);
    query.addLine("select EMP_NO from EMPLOYEE");
    query.addLine("where EMP_NO = :EMP");

    // Under this mask, ordinary defaults would give 0755 and 0644, so 0700 and 0600 must be set by
    // the saving code. The old mask returns before the ASSERT, which could otherwise leave the
    // test early.
    const mode_t previous = ::umask(022);
    const bool saved = SaveQueryStatement(query);
    ::umask(previous);
    ASSERT_TRUE(saved) << ui->messages().join('|').toStdString();
    const QString folder = paths::mapWindowsPath("C:\\TEMP");
    const QString path = paths::mapWindowsPath("C:\\TEMP\\QUERY.SQL");
    EXPECT_EQ(paths::modeText(folder), "0700");
    EXPECT_EQ(paths::modeText(paths::mapWindowsPath("C:\\")), "0700");
    EXPECT_EQ(paths::modeText(path), "0600");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "select EMP_NO from EMPLOYEE\r\nwhere EMP_NO = :EMP\r\n");
}

} // namespace
