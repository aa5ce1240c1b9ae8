// The generation and the five income-tax files of the demo company on a PostgreSQL server: the
// generation's runs match the golden file of the same demo in a file, and the files written from the
// server are byte for byte the files written from the file.
#include "RunFileOptions.h"
#include "ServerAndFileDemo.h"

#include "engine/GenerationDump.h"
#include "engine/GenerationFixture.h"
#include "payroll/DemoStaff.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/GoldenFile.h"
#include "support/RecordingRunFeedback.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct WrittenFiles {
    QString error;  // the run's message when it did not end well
    QStringList logged;
    QMap<QString, QByteArray> files;  // by file name
};

class ServerIncomeTax : public servertest::ServerAndFileDemo {
protected:
    // The generation and every file of the income-tax run, the supplementary one included, with
    // everything the run wrote to the company undone afterwards.
    static WrittenFiles writeFiles(db::Connection& conn)
    {
        using payroll::CastRole;
        using payroll::DemoStaff;
        WrittenFiles written;
        QTemporaryDir dir;
        db::Transaction undo(conn);
        const shell::WorkingContext context = contextOf(conn);
        // The two foreigners identified by work permit and passport; a previous year's bonus paid in
        // the income year, for the supplementary file.
        testing_support::exec(conn, QStringLiteral("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = '' WHERE EMP_NO IN (:W, :P)"),
                              {{"W", DemoStaff::castMember(CastRole::WorkPermitHolder)},
                               {"P", DemoStaff::castMember(CastRole::PassportDirector)}});
        testing_support::exec(conn, QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '202201' "
                                                   "WHERE YEAR = '2022'"));
        const QString someone =
            testing_support::column(conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
        testing_support::exec(conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, "
                                                   "'202201', '9', 1000)"),
                              {{"E", someone}});
        IncomeTaxRunOptions options = servertest::runFilesIn(dir);
        options.WriteSupplement = true;
        RecordingRunFeedback feedback;
        TDataModule4 dm(conn, context, feedback);
        GenerationModules modules(conn, context, feedback);
        IncomeTaxErrorLog log(conn, context.UserId);
        const IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
        if (!result.IsOk())
            written.error = result.Message.isEmpty() ? QStringLiteral("the run did not end well") : result.Message;
        written.logged = log.Messages();
        for (const QString& name : result.FilesWritten) {
            QFile f(name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            written.files.insert(QFileInfo(name).fileName(), f.readAll());
        }
        return written;
    }

};

TEST_F(ServerIncomeTax, TheDemoCompanysRunsOfEveryBatchLetterMatchTheGoldenFileOfTheDemoInAFile)
{
    auto conn = open(*server);
    db::Transaction undo(*conn);
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("generation/demo-runs.txt"),
                                                   generation_test::DescribeDemoRuns(*conn, contextOf(*conn))));
}

TEST_F(ServerIncomeTax, TheFiveIncomeTaxFilesAreByteForByteThoseOfTheDemoInAFile)
{
    auto fileConn = open(*files);
    const WrittenFiles inFile = writeFiles(*fileConn);
    ASSERT_TRUE(inFile.error.isEmpty()) << inFile.error.toStdString();
    EXPECT_TRUE(inFile.logged.isEmpty()) << inFile.logged.join('\n').toStdString();
    // IR8A, IR8S, Appendix 8A, Appendix 8B in its two chunks, and the supplementary file.
    ASSERT_EQ(inFile.files.size(), 6) << inFile.files.keys().join(' ').toStdString();

    auto serverConn = open(*server);
    const WrittenFiles onServer = writeFiles(*serverConn);
    ASSERT_TRUE(onServer.error.isEmpty()) << onServer.error.toStdString();
    EXPECT_EQ(onServer.logged, inFile.logged);
    EXPECT_EQ(onServer.files.keys(), inFile.files.keys());
    for (auto it = inFile.files.cbegin(); it != inFile.files.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QByteArray theirs = onServer.files.value(it.key());
        // The first record that differs, rather than two whole files.
        const QList<QByteArray> expected = it.value().split('\n');
        const QList<QByteArray> actual = theirs.split('\n');
        for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
            if (expected[i] != actual[i]) {
                ADD_FAILURE() << "record " << i + 1 << "\nfile:   " << expected[i].toStdString()
                              << "\nserver: " << actual[i].toStdString();
                break;
            }
        EXPECT_TRUE(theirs == it.value());
    }
}

} // namespace
