#pragma once
// The demo company on the test server and the same demo in a file, both brought to the program's
// level by the program's own upgrade as the first logon runs it, built once for a test suite: a server
// test runs a piece of the program on each and compares what comes out.
#include "ServerSuite.h"

#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"

#include <memory>

namespace servertest {

// The demo brought to the program's level by the first logon's upgrade and its cast completed: the
// error, or empty.
QString upgradeDemo(const testing_payroll::DemoInstall& demo);

class ServerAndFileDemo : public ServerSuite {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // As the company's administrator; connected (a failure is the test's).
    static std::unique_ptr<db::Connection> open(const testing_payroll::DemoInstall& demo);
    // MASTER's working context on DEMO.
    static shell::WorkingContext contextOf(db::Connection& conn);

    static inline QString listDatabase;
    static inline testing_payroll::DemoInstall* server = nullptr;
    static inline testing_payroll::DemoInstall* files = nullptr;
};

} // namespace servertest
