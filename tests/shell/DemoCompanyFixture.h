#pragma once
// Demo companies for the shell core's tests: the demo builder's installation in a temporary folder
// (with its private settings in the test's program folder), the layer's free-table passwords set to
// the demo's, and connections as the logon makes them.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "shell/FormUpdate.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

inline QString kindName(db::Kind kind) { return kind == db::Kind::Dictionary ? "Dictionary" : "FreeTables"; }

class DemoCompanyFixture {
public:
    // Builds the demo of the kind ("before upgrade" unless told otherwise).
    explicit DemoCompanyFixture(db::Kind kind, bool beforeUpgrade = true) : kind_(kind)
    {
        payroll::DemoOptions options;
        options.freeTables = kind == db::Kind::FreeTables;
        options.beforeUpgrade = beforeUpgrade;
        ok_ = payroll::buildDemo(dataFolder(), options, nullptr, &error_);
        db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                                  [] { return payroll::demoPasswords().securityTable; }});
        TFormUpdate::StepDelayMs = 0;
        TFormUpdate::StepHistory().clear();
    }
    ~DemoCompanyFixture() { db::setPasswordProviders({}); }

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    db::Kind kind() const { return kind_; }
    QString dataFolder() const { return env_.path() + QStringLiteral("/data"); }
    QString defaultCode() const { return kind_ == db::Kind::Dictionary ? QStringLiteral("DEMO") : QStringLiteral("DEMOFT"); }
    QString connectPath(const QString& code = {}) const
    {
        return payroll::DemoCompanyWriter::connectPath(dataFolder(), code.isEmpty() ? defaultCode() : code, kind_);
    }

    // As the logon connects: the payroll user with its password.
    std::unique_ptr<db::Connection> connect(const QString& code = {}, const QString& user = QStringLiteral("PENDRA8")) const
    {
        static int serial = 0;
        auto conn = std::make_unique<db::Connection>(QStringLiteral("shell-core-test-%1").arg(++serial));
        conn->setKind(kind_);
        conn->setConnectPath(connectPath(code));
        conn->setUserName(user);
        const payroll::DemoPasswords& p = payroll::demoPasswords();
        conn->setPassword(user == QLatin1String("ADSSYS") ? (code == QLatin1String("MULTI") ? p.admin2019 : p.admin)
                                                           : p.payrollUser);
        EXPECT_TRUE(conn->connect()) << conn->lastError().toStdString();
        return conn;
    }

    // Runs a select as the layer's user with every table password given; rows as text maps.
    static std::vector<QVariantMap> rows(db::Connection& conn, const QString& sql, const QStringList& tables = {},
                                         const QVariantMap& binds = {})
    {
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
        givePasswords(q, tables);
        std::vector<QVariantMap> out;
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
        for (bool on = q.first(); on && !q.eof(); on = q.next()) {
            QVariantMap row;
            for (const QString& f : q.fieldNames())
                row.insert(f.toUpper(), q.value(f));
            out.push_back(row);
        }
        return out;
    }

    static void exec(db::Connection& conn, const QString& sql, const QStringList& tables = {},
                     const QVariantMap& binds = {})
    {
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
        givePasswords(q, tables);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

    static void givePasswords(db::Query& q, const QStringList& tables)
    {
        for (const QString& t : tables)
            q.setTablePassword(t, db::isSecurityTable(t) ? payroll::demoPasswords().securityTable
                                                         : payroll::demoPasswords().admin);
    }

private:
    testing_support::TestEnvironment env_;
    db::Kind kind_;
    bool ok_ = false;
    QString error_;
};

} // namespace shelltest
