#pragma once
// The free-table demo company once for a test suite, every table of it encrypted. connect(true)
// runs in the demo's scope (its private settings give the table passwords); connect(false) in an
// empty program folder, where the passwords come, as in the program, from the missing settings.
#include "CpfDemoFixture.h"
#include "shell/DbHelpers.h"
#include "support/DemoCompany.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace cpf_demo {

class FreeTablesCompany : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        payroll::DemoOptions options;
        options.freeTables = true;
        install = new testing_payroll::DemoInstall(options);
    }
    static void TearDownTestSuite()
    {
        delete install;
        install = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(install->ok()) << install->error().toStdString(); }
    void TearDown() override
    {
        scope.reset();
        program.reset();
        db::setPasswordProviders({});
        db::setTablePasswordRule({});
    }

    std::unique_ptr<db::Connection> connect(bool withPasswords)
    {
        if (withPasswords) {
            scope.emplace(*install);
        } else {
            program.emplace(emptyProgram.path());
            shell::InstallTablePasswords();
        }
        auto conn = install->openFreeTables(QStringLiteral("DEMOFT"));
        EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        return conn;
    }

    static inline testing_payroll::DemoInstall* install = nullptr;
    QTemporaryDir emptyProgram;
    std::optional<testing_support::DemoScope> scope;
    std::optional<testing_payroll::ProgramFolderScope> program;
};

} // namespace cpf_demo
