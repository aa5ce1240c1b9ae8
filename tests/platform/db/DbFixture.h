/*
 * Gives database tests a company database built from scratch and an open connection to it. SetUp
 * hands the layer its password callbacks before a test body runs, newCompany then creates the
 * database under the folder of env and passes on to connectTo, and exec and scalar run single
 * statements over the connection. The callbacks are state of the whole process, so TearDown clears
 * them for the next test.
 */
#pragma once
// Small company databases in a temporary folder, made through the layer's own administration.
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace dbtest {

inline const QString AdminPw = QStringLiteral("Admin1234");
inline const QString UserPw = QStringLiteral("PayrollUser");
inline const QString TablePw = QStringLiteral("Tbl98765");
inline const QString SecurityPw = QStringLiteral("Sec-Pass-01");

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::setPasswordProviders({[] { return TablePw; }, [] { return SecurityPw; }});
    }
    void TearDown() override
    {
        db::setPasswordProviders({});
        // The rule is cleared here too, so one set by a test body doesn't outlive that test.
        db::setTablePasswordRule({});
    }

    QString dictionaryPath(const QString& code = QStringLiteral("DEMO")) const
    {
        // With DEMO the path is COMPANY/DEMO/DEMO.ADD under the temporary folder: the code names
        // both the folder and the file.
        return env.path() + QStringLiteral("/COMPANY/") + code + QLatin1Char('/') + code + QStringLiteral(".ADD");
    }
    QString freeFolder(const QString& code = QStringLiteral("DEMOFT")) const
    {
        return env.path() + QStringLiteral("/COMPANY/") + code;
    }

    // A connection to a new company database of the kind, logged in as `user`.
    std::unique_ptr<db::Connection> newCompany(db::Kind kind, const QString& user = QString::fromLatin1(db::AdminUser),
                                               const QString& code = {})
    {
        const bool dict = kind == db::Kind::Dictionary;
        const QString path = dict ? dictionaryPath(code.isEmpty() ? QStringLiteral("DEMO") : code)
                                  : freeFolder(code.isEmpty() ? QStringLiteral("DEMOFT") : code);
        QString error;
        // ASSERT_TRUE needs a function returning void, so a failure is recorded here and the
        // connection is still tried.
        EXPECT_TRUE(db::createCompanyDatabase(path, kind, AdminPw, UserPw, &error)) << error.toStdString();
        return connectTo(path, kind, user);
    }

    std::unique_ptr<db::Connection> connectTo(const QString& path, db::Kind kind, const QString& user)
    {
        auto c = std::make_unique<db::Connection>(QStringLiteral("AdsConnection1"));
        c->setKind(kind);
        c->setConnectPath(path);
        c->setUserName(user);
        // Any name other than AdminUser gets the user password.
        c->setPassword(user == QLatin1String(db::AdminUser) ? AdminPw : UserPw);
        EXPECT_TRUE(c->connect()) << c->lastError().toStdString();
        return c;
    }

    static void exec(db::Connection& c, const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(c);
        q.setSql(sql);
        q.bindAll(binds);
        // A failed ASSERT leaves exec alone; the calling test goes on.
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    static QVariant scalar(db::Connection& c, const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(c);
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.value(0);
    }

    testing_support::TestEnvironment env;
};

} // namespace dbtest
