#pragma once
// The payroll tests' name for the demo-company fixture of tests/support (DemoCompany), plus
// connections with credentials of the test's choosing.
#include "payroll/DemoBuilder.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include "support/DemoCompany.h"

#include <gtest/gtest.h>
#include <memory>

namespace testing_payroll {

class DemoInstall : public testing_support::DemoCompany {
public:
    explicit DemoInstall(const payroll::DemoOptions& options = {})
        : DemoCompany(options.freeTables ? db::Kind::FreeTables : db::Kind::Dictionary, options)
    {
    }

    // A connection to one of the companies; connect() has been tried (see isConnected/lastError).
    std::unique_ptr<db::Connection> open(const QString& code, db::Kind kind, const QString& user,
                                         const QString& password) const;
    // As ADSSYS of a dictionary company with its administrator password (the 2019 one for MULTI).
    std::unique_ptr<db::Connection> openAsAdmin(const QString& code) const;
    // Free tables; the password gate is answered by the demo's passwords (see DemoPasswordGate).
    std::unique_ptr<db::Connection> openFreeTables(const QString& code) const;
};

// Installs the demo passwords as the layer's expected free-table passwords while it lives.
class DemoPasswordGate {
public:
    DemoPasswordGate();
    ~DemoPasswordGate();
};

// Points paths::programFolder() at a folder while it lives.
class ProgramFolderScope {
public:
    explicit ProgramFolderScope(const QString& folder);
    ~ProgramFolderScope();
};

// Both demo kinds, dictionaries and free tables, built once for a test suite; a non-zero
// `FreeTableStaff` sizes the free-table company.
template <int FreeTableStaff = 0>
class BothDemoKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dictionary = new DemoInstall();
        payroll::DemoOptions free;
        free.freeTables = true;
        if (FreeTableStaff > 0)
            free.employees = FreeTableStaff;
        freeTables = new DemoInstall(free);
    }
    static void TearDownTestSuite()
    {
        delete dictionary;
        delete freeTables;
        dictionary = freeTables = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dictionary->ok()) << dictionary->error().toStdString();
        ASSERT_TRUE(freeTables->ok()) << freeTables->error().toStdString();
    }

    static inline DemoInstall* dictionary = nullptr;
    static inline DemoInstall* freeTables = nullptr;
};

} // namespace testing_payroll
