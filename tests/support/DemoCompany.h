#pragma once
// The one demo-company fixture of the test folders: the demo builder's installation of one database
// kind in a temporary folder (data folder, program folder with its private settings, user data),
// connections as the logon makes them, and the scope a test runs in (program folder, the layer's
// table passwords, the shell's password rule). Tests of what the
// program does on a company run over both kinds, so a table the free-table kind misses shows.
//
// The companies are at the program's schema level, as the demo builder leaves them after the
// program's own upgrade, unless `beforeUpgrade` asks for them as the payroll application alone
// leaves them. Each set of options is built once by the demo builder into a cache under the build
// folder (rebuilt when the builder is) and copied for every installation.
#include "payroll/DemoBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testing_support {

// Copies the demo installation of `options` into `folder`: the data folder `folder`/data and the
// program files into `folder`/program, laid out as DemoCompany and TestEnvironment lay them out.
// Builds it into the cache first if no test has yet. Not for a server demo.
bool installDemo(const QString& folder, const payroll::DemoOptions& options, payroll::DemoSummary* summary = nullptr,
                 QString* error = nullptr);

// A company without a single table, for a test of what a service does where the tables it reads are
// missing, or of statements on tables the test makes itself: a free-table company database made by
// the database layer in `folder` with the administrator password `adminPassword` (also its table
// password), and a connection named `connectionName` open on it; nothing and *error when either fails.
std::unique_ptr<db::Connection> openEmptyCompany(const QString& folder, const QString& connectionName,
                                                 const QString& adminPassword, QString* error);

// "Dictionary" or "FreeTables", for test names.
QString kindName(db::Kind kind);
std::string kindParamName(const ::testing::TestParamInfo<db::Kind>& info);

// INSTANTIATE_TEST_SUITE_P(BothKinds, Suite, KOVRA_BOTH_DEMO_KINDS);
#define KOVRA_BOTH_DEMO_KINDS                                                                         \
    ::testing::Values(db::Kind::Dictionary, db::Kind::FreeTables), ::testing_support::kindParamName

class DemoCompany {
public:
    // `options.freeTables` follows the kind. With `options.server` the companies are databases on
    // that server (the caller drops them), built for this installation alone and not upgraded.
    explicit DemoCompany(db::Kind kind, payroll::DemoOptions options = {});
    DemoCompany(const DemoCompany&) = delete;
    DemoCompany& operator=(const DemoCompany&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    db::Kind kind() const { return kind_; }
    bool freeTables() const { return kind_ == db::Kind::FreeTables; }
    const payroll::DemoSummary& summary() const { return summary_; }

    QString folder() const { return dir_.path(); }
    QString dataFolder() const { return dir_.path() + QStringLiteral("/data"); }
    QString programFolder() const { return dir_.path() + QStringLiteral("/program"); }
    QString userDataFolder() const { return dir_.path() + QStringLiteral("/userdata"); }

    // The main demo company of the kind: DEMO or DEMOFT.
    QString code() const;
    QString connectPath(const QString& code = {}) const;

    // As the logon connects: the payroll user with its password (free tables take any user). The
    // connection has tried to connect (see isConnected and lastError).
    std::unique_ptr<db::Connection> connect(const QString& code = {}, const QString& user = QString::fromLatin1(db::PayrollUser)) const;
    // As ADSSYS with the company's administrator password (the 2019 one for MULTI).
    std::unique_ptr<db::Connection> connectAsAdmin(const QString& code = {}) const;
    // The main company as the tests work on it: DEMO as its administrator, DEMOFT as the payroll
    // user with the table passwords of the private settings.
    std::unique_ptr<db::Connection> connectToWork() const;

private:
    QTemporaryDir dir_;
    db::Kind kind_;
    bool ok_ = false;
    QString error_;
    payroll::DemoSummary summary_;
    QString server_;  // the company list's address when the demo is on a server
};

// While it lives: the program folder and the per-user data folder are the installation's, the
// layer expects the demo's table passwords, statements get theirs from the installation's private
// settings by the shell's one rule, and the record of the schema upgrade's steps starts empty.
// Everything is put back afterwards. (The windows' tests link kovra_test_window_demo, which takes the
// pause out of the upgrade window's steps.)
class DemoScope {
public:
    explicit DemoScope(const DemoCompany& demo);
    ~DemoScope();
    DemoScope(const DemoScope&) = delete;
    DemoScope& operator=(const DemoScope&) = delete;

private:
    QByteArray previousXdg_;
    bool hadXdg_;
};

// The demo as the builder makes it by default.
struct DefaultDemo {
    static payroll::DemoOptions options() { return {}; }
};

// A test over a demo company of each kind (GetParam()), a copy of its own for each test, which runs
// inside the installation's DemoScope.
template <class Options = DefaultDemo>
class DemoCompanyTest : public ::testing::TestWithParam<db::Kind> {
protected:
    void SetUp() override
    {
        installation_ = std::make_unique<DemoCompany>(GetParam(), Options::options());
        ASSERT_TRUE(installation_->ok()) << installation_->error().toStdString();
        scope_ = std::make_unique<DemoScope>(*installation_);
    }
    void TearDown() override { scope_.reset(); }

    const DemoCompany& demo() const { return *installation_; }

private:
    std::unique_ptr<DemoCompany> installation_;
    std::unique_ptr<DemoScope> scope_;
};

// DemoCompanyTest with the main company connected as the tests work on it (`conn`, see
// DemoCompany::connectToWork) and every change of the test in one transaction that is rolled back
// (`undo`). A subclass's SetUp calls this one first and returns on HasFatalFailure().
template <class Options = DefaultDemo>
class RolledBackDemoTest : public DemoCompanyTest<Options> {
protected:
    void SetUp() override
    {
        DemoCompanyTest<Options>::SetUp();
        if (this->HasFatalFailure())
            return;
        conn = this->demo().connectToWork();
        ASSERT_TRUE(conn->isConnected()) << conn->lastError().toStdString();
        undo = std::make_unique<db::Transaction>(*conn);
        ASSERT_TRUE(undo->isOpen());
    }
    void TearDown() override
    {
        undo.reset();
        conn.reset();
        DemoCompanyTest<Options>::TearDown();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Transaction> undo;
};

} // namespace testing_support
