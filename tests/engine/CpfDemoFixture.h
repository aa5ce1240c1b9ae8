#pragma once
// The demo company for the engine's tests (the demo-company fixture of tests/support), and the
// working context of a user of it.
#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"
#include "support/DemoCompany.h"

#include <gtest/gtest.h>
#include <memory>

namespace cpf_demo {

inline shell::WorkingContext contextFor(const QString& userId)
{
    shell::WorkingContext context;
    context.IncomeYear = QStringLiteral("2022");
    context.UserId = userId;
    context.CompanyName = QStringLiteral("Demo Company Pte Ltd");
    return context;
}

// The dictionary demo built once for a test suite and shared by its tests, connected as its
// administrator.
class SuiteDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install = new testing_payroll::DemoInstall(); }
    static void TearDownTestSuite()
    {
        delete install;
        install = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(install->ok()) << install->error().toStdString();
        conn = install->openAsAdmin(QStringLiteral("DEMO"));
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    }
    static inline testing_payroll::DemoInstall* install = nullptr;
    std::unique_ptr<db::Connection> conn;
};

// The demo company of each kind (the test's parameter), a copy of its own for each test: DEMO as its
// administrator, DEMOFT as the payroll user with the table passwords of its private settings.
class DemoCompanyBothKinds : public testing_support::DemoCompanyTest<> {
protected:
    void SetUp() override
    {
        testing_support::DemoCompanyTest<>::SetUp();
        if (HasFatalFailure())
            return;
        conn = demo().connectToWork();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
    }
    std::unique_ptr<db::Connection> conn;
};

} // namespace cpf_demo
