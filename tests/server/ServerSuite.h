#pragma once
// A suite of server tests whose SetUpTestSuite builds what its tests share. GoogleTest skips, rather
// than fails, the tests of a suite whose SetUpTestSuite fails: the set-up's error is recorded here
// instead and fails every test of the suite in SetUp.
#include "TestServer.h"

#include <gtest/gtest.h>
#include <functional>

namespace servertest {

class ServerSuite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setUpError.isEmpty()) << setUpError.toStdString(); }

    // Runs `build` (its error, or empty) when the test server is there, and records the error.
    static void setUpSuite(const std::function<QString()>& build)
    {
        setUpError = testServer().error;
        if (setUpError.isEmpty())
            setUpError = build();
    }

    static inline QString setUpError;
};

} // namespace servertest
