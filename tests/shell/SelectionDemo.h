#pragma once
// The demo installation built once per test into a temporary program folder, with the company
// connection AdsConnection1 opened on one of its companies as the payroll user.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Query.h"
#include "shell/Connections.h"
#include "shell/WorkingContext.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace selectiontest {

class SelectionDemo : public ::testing::Test {
protected:
    void openDemo(const QString& company = QStringLiteral("DEMO"), int employees = 12)
    {
        payroll::DemoOptions options;
        options.employees = employees;
        QString error;
        ASSERT_TRUE(payroll::buildDemo(env.path() + QStringLiteral("/data"), options, nullptr, &error))
            << error.toStdString();
        db::Connection& c = AdsConnection1();
        c.disconnect();
        c.setKind(db::Kind::Dictionary);
        c.setConnectPath(payroll::DemoCompanyWriter::connectPath(env.path() + QStringLiteral("/data"), company,
                                                                 db::Kind::Dictionary));
        c.setUserName(QString::fromLatin1(db::PayrollUser));
        c.setPassword(payroll::demoPasswords().payrollUser);
        ASSERT_TRUE(c.connect()) << c.lastError().toStdString();
        context.UserId = QStringLiteral("ADMIN");
    }

    void TearDown() override { AdsConnection1().disconnect(); }

    db::Connection& conn() { return AdsConnection1(); }

    // The first column of every row of a statement, as text.
    QStringList column(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(conn());
        q.setSql(sql);
        q.bindAll(binds);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
        QStringList values;
        for (bool on = q.first(); on && !q.eof(); on = q.next())
            values << q.value(0).toString().trimmed();
        return values;
    }

    void exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(conn());
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    testing_support::TestEnvironment env;
    testing_support::ScriptedUiGuard ui;
    shell::WorkingContext context;
};

} // namespace selectiontest
