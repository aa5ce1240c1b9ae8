/*
 * Builds a fresh database in a temporary folder for each test, connects as administrator, creates
 * the one table and opens a log on it for MASTER. Functions under test write through that log. The
 * messages are then read back in the order they were written.
 */
#pragma once
// A company database holding only ERRORLOG, for the field functions that log.
#include "payroll/PayrollSchema.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "submission/IncomeTaxErrorLog.h"
#include "support/SqlHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ErrorLogDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("COMPANY/LOG/LOG.ADD"));
        QString error;
        ASSERT_TRUE(db::createCompanyDatabase(path, db::Kind::Dictionary, QStringLiteral("Admin1"),
                                              QStringLiteral("User1"), &error))
            << error.toStdString();
        conn = std::make_unique<db::Connection>(QStringLiteral("ErrorLogDatabase"));
        conn->setKind(db::Kind::Dictionary);
        conn->setConnectPath(path);
        conn->setUserName(QString::fromLatin1(db::AdminUser));
        conn->setPassword(QStringLiteral("Admin1"));
        ASSERT_TRUE(conn->connect()) << conn->lastError().toStdString();
        ASSERT_TRUE(payroll::createTable(*conn, *payroll::findPayrollTable(QStringLiteral("ERRORLOG")), &error))
            << error.toStdString();
        log = std::make_unique<IncomeTaxErrorLog>(*conn, QStringLiteral("MASTER"));
    }

    QStringList loggedRows()
    {
        return testing_support::column(*conn, QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER' ORDER BY rowid"));
    }

    // Members are destroyed in reverse order: the log goes before the connection it was built on,
    // and the folder goes last, once the database is no longer open.
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<IncomeTaxErrorLog> log;
};
