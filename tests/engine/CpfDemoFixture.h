#pragma once
// The demo company once for a test suite, and the working context of a user of it.
#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"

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

class DemoCompany : public ::testing::Test {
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

} // namespace cpf_demo
