#pragma once
// A fresh demo installation per test with the DEMO company open as its administrator, and the
// working context of its 2022 session. The ui service records what is shown (`UiGuard`: the
// windows' tests that answer dialogs take testing_support::ScriptedUiGuard).
#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"
#include "support/RecordingUi.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>

namespace setup_fixture {

template <class UiGuard = testing_support::RecordingUiGuard>
class AdminDemoTestOf : public ::testing::Test {
protected:
    explicit AdminDemoTestOf(int employees = 6) : employees_(employees) {}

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
    UiGuard ui;

private:
    int employees_;
};

using AdminDemoTest = AdminDemoTestOf<>;

// The demo company as the builder makes it by default, with the income year set.
class FullDemoTest : public AdminDemoTest {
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
