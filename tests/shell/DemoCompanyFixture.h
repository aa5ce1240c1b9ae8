#pragma once
// The shell's tests' name for the demo-company fixture of tests/support: an installation of one kind
// ("before upgrade" unless told otherwise) with its scope, and statement helpers.
#include "payroll/DemoBuilder.h"
#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/DemoCompany.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

inline QString kindName(db::Kind kind) { return testing_support::kindName(kind); }

class DemoCompanyFixture {
public:
    explicit DemoCompanyFixture(db::Kind kind, bool beforeUpgrade = true)
        : demo_(kind, options(beforeUpgrade)), scope_(demo_)
    {
    }

    bool ok() const { return demo_.ok(); }
    QString error() const { return demo_.error(); }
    db::Kind kind() const { return demo_.kind(); }
    QString dataFolder() const { return demo_.dataFolder(); }
    QString defaultCode() const { return demo_.code(); }
    QString connectPath(const QString& code = {}) const { return demo_.connectPath(code); }

    // As the logon connects: the payroll user with its password.
    std::unique_ptr<db::Connection> connect(const QString& code = {}, const QString& user = QStringLiteral("PENDRA8")) const
    {
        auto conn = demo_.connect(code, user);
        EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        return conn;
    }

    // Runs a select; rows as maps of upper-case field names. The layer gives the table passwords, so
    // `tables` names nothing any more.
    static std::vector<QVariantMap> rows(db::Connection& conn, const QString& sql, const QStringList& tables = {},
                                         const QVariantMap& binds = {})
    {
        Q_UNUSED(tables);
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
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
        Q_UNUSED(tables);
        db::Query q(conn);
        q.setSql(sql);
        q.bindAll(binds);
        ASSERT_TRUE(q.exec()) << q.lastError().toStdString() << " SQL: " << sql.toStdString();
    }

private:
    static payroll::DemoOptions options(bool beforeUpgrade)
    {
        payroll::DemoOptions o;
        o.beforeUpgrade = beforeUpgrade;
        return o;
    }

    testing_support::DemoCompany demo_;
    testing_support::DemoScope scope_;
};

} // namespace shelltest
