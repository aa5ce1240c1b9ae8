#pragma once
// The free-table demo company once for a test suite, every table of it encrypted. withPasswords()
// makes the layer expect the demo's table passwords and points the program folder at the demo's
// private settings, so the program's own statements can give them.
#include "CpfDemoFixture.h"
#include "shell/DbHelpers.h"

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
    void TearDown() override { db::setPasswordProviders({}); }

    // A connection to DEMOFT; the program folder is the demo's (with passwords) or an empty one,
    // where the passwords come, as in the program, from the missing private settings.
    std::unique_ptr<db::Connection> connect(bool withPasswords)
    {
        if (withPasswords)
            gate.emplace();
        else
            shell::InstallTablePasswords();
        program.emplace(withPasswords ? install->programFolder() : emptyProgram.path());
        auto conn = install->openFreeTables(QStringLiteral("DEMOFT"));
        EXPECT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        return conn;
    }

    static inline testing_payroll::DemoInstall* install = nullptr;
    QTemporaryDir emptyProgram;
    std::optional<testing_payroll::DemoPasswordGate> gate;
    std::optional<testing_payroll::ProgramFolderScope> program;
};

} // namespace cpf_demo
