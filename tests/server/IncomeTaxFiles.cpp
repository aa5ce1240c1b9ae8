/*
 * Runs the income-tax generation and its files on one company inside a transaction that is not
 * committed, and returns the error, the logged messages and the bytes of each file. The company's
 * rows are first changed so that the run also meets the identity and supplementary-file cases. A
 * second function compares two such results, one from a server and one from a file, and reports
 * differences as test failures.
 */
#include "IncomeTaxFiles.h"

#include "RunFileOptions.h"

#include "engine/GenerationModules.h"
#include "payroll/DemoStaff.h"
#include "platform/db/Transaction.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/RecordingRunFeedback.h"
#include "support/SqlHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace servertest {

WrittenFiles writeIncomeTaxFiles(db::Connection& conn, const shell::WorkingContext& context)
{
    using payroll::CastRole;
    using payroll::DemoStaff;
    WrittenFiles written;
    QTemporaryDir dir;
    // Opened before the first change and destroyed after the modules and the log that use the
    // connection, so the preparations are rolled back together with what the run wrote.
    db::Transaction undo(conn);
    // The two foreigners identified by work permit and passport; a previous year's bonus paid in the
    // income year, for the supplementary file.
    testing_support::exec(conn, QStringLiteral("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = '' WHERE EMP_NO IN (:W, :P)"),
                          {{"W", DemoStaff::castMember(CastRole::WorkPermitHolder)},
                           {"P", DemoStaff::castMember(CastRole::PassportDirector)}});
    testing_support::exec(conn, QStringLiteral("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '202201' "
                                               "WHERE YEAR = '2022'"));
    // MIN makes the choice the same on each company with the same rows; an arbitrary row could
    // differ between server and file.
    const QString someone =
        testing_support::column(conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
    // The period is the BONUS_PERIOD set above, 202201, so the two rows belong together.
    testing_support::exec(conn, QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, BONUSP) VALUES (:E, "
                                               "'202201', '9', 1000)"),
                          {{"E", someone}});
    IncomeTaxRunOptions options = runFilesIn(dir);
    // runFilesIn only names the supplementary file; this switch asks for it.
    options.WriteSupplement = true;
    RecordingRunFeedback feedback;
    TDataModule4 dm(conn, context, feedback);
    GenerationModules modules(conn, context, feedback);
    IncomeTaxErrorLog log(conn, context.UserId);
    const IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, &modules, options, log, feedback);
    // An empty `error` stands for success, so a failure without a message gets words of its own.
    if (!result.IsOk())
        written.error = result.Message.isEmpty() ? QStringLiteral("the run did not end well") : result.Message;
    written.logged = log.Messages();
    // The contents are read before `dir` removes the folder, and kept under bare names because the
    // folder differs from call to call.
    for (const QString& name : result.FilesWritten) {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        written.files.insert(QFileInfo(name).fileName(), f.readAll());
    }
    return written;
}

// `error` is not compared, so the caller checks it on both results.
void expectSameFiles(const WrittenFiles& onServer, const WrittenFiles& inFile)
{
    EXPECT_EQ(onServer.logged, inFile.logged);
    EXPECT_EQ(onServer.files.keys(), inFile.files.keys());
    for (auto it = inFile.files.cbegin(); it != inFile.files.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A file the server lacks gives empty bytes here, and so fails against any file with
        // content.
        const QByteArray theirs = onServer.files.value(it.key());
        // The first record that differs, rather than two whole files.
        const QList<QByteArray> expected = it.value().split('\n');
        const QList<QByteArray> actual = theirs.split('\n');
        // Stops at the shorter list: with 3 records against 5 and the first 3 equal, nothing is
        // reported here and the whole comparison below fails instead.
        for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
            if (expected[i] != actual[i]) {
                ADD_FAILURE() << "record " << i + 1 << "\nfile:   " << expected[i].toStdString()
                              << "\nserver: " << actual[i].toStdString();
                break;
            }
        EXPECT_TRUE(theirs == it.value());
    }
}

} // namespace servertest
