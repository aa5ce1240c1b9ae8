#pragma once
// A fresh demo installation per test with the DEMO company open as its administrator, and the
// working context of its 2022 session.
#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

namespace setup_fixture {

class DemoCompanyTest : public ::testing::Test {
protected:
    explicit DemoCompanyTest(int employees = 6) : employees_(employees) {}

    void SetUp() override
    {
        payroll::DemoOptions options;
        options.employees = employees_;
        install_ = std::make_unique<testing_payroll::DemoInstall>(options);
        ASSERT_TRUE(install_->ok()) << install_->error().toStdString();
        conn = install_->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        ctx.UserId = QStringLiteral("MASTER");
        ctx.CoReg = QStringLiteral("199901234K");
    }

    void exec(const QString& sql, const QVariantMap& binds = {}) { testing_support::exec(*conn, sql, binds); }
    QStringList column(const QString& sql, const QVariantMap& binds = {})
    {
        return testing_support::column(*conn, sql, binds);
    }
    QString one(const QString& sql, const QVariantMap& binds = {})
    {
        const QStringList values = column(sql, binds);
        return values.isEmpty() ? QStringLiteral("<none>") : values.front();
    }

    std::unique_ptr<testing_payroll::DemoInstall> install_;
    std::unique_ptr<db::Connection> conn;
    shell::WorkingContext ctx;
    testing_support::ScriptedUiGuard ui;

private:
    int employees_;
};

// The demo company as the builder makes it by default, with the income year set.
class FullDemoTest : public DemoCompanyTest {
protected:
    void SetUp() override
    {
        install_ = std::make_unique<testing_payroll::DemoInstall>();
        ASSERT_TRUE(install_->ok()) << install_->error().toStdString();
        conn = install_->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        ctx.IncomeYear = QStringLiteral("2022");
        ctx.UserId = QStringLiteral("MASTER");
        ctx.CoReg = QStringLiteral("199901234K");
    }
};

} // namespace setup_fixture
