#pragma once
// The demo company on the test server and the same demo in a file, both brought to the program's
// level by the program's own upgrade as the first logon runs it, built once for a test suite: a server
// test runs a piece of the program on each and compares what comes out.
#include "TestServer.h"

#include "payroll/DemoInstall.h"
#include "shell/WorkingContext.h"

#include <gtest/gtest.h>
#include <memory>

namespace servertest {

class ServerAndFileDemo : public ::testing::Test {
protected:
    // GoogleTest skips, rather than fails, the tests of a suite whose SetUpTestSuite fails: a set-up
    // that did not end well is recorded here and fails every test of the suite in SetUp.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // As the company's administrator; connected (a failure is the test's).
    static std::unique_ptr<db::Connection> open(const testing_payroll::DemoInstall& demo);
    // MASTER's working context on DEMO.
    static shell::WorkingContext contextOf(db::Connection& conn);

    static inline QString setUpError;
    static inline QString listDatabase;
    static inline testing_payroll::DemoInstall* server = nullptr;
    static inline testing_payroll::DemoInstall* files = nullptr;
};

} // namespace servertest
