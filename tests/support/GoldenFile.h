#pragma once
// Checks a whole output file against its reviewed copy under tests/data (the folder the test build
// gives in KOVRA_TEST_DATA). On a difference the failure shows the first differing lines, and the
// actual output is written beside the build's test binaries, in a folder of the test case's own
// (golden-actual/<suite>.<case>/<same path>), for review: once reviewed it is copied over the golden file.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

// <KOVRA_TEST_DATA>/<relativePath>; empty when the variable is not set.
QString goldenFilePath(const QString& relativePath);
// Where the actual output of a differing check in the running test case is written.
QString goldenActualPath(const QString& relativePath);

// Success when `actual` equals the golden file byte for byte (line ends "\r\n" and "\n" are not
// told apart, as the golden files are kept with "\n").
::testing::AssertionResult matchesGoldenFile(const QString& relativePath, const QByteArray& actual);
// The same for a file the code under test wrote.
::testing::AssertionResult fileMatchesGoldenFile(const QString& relativePath, const QString& actualFile);

} // namespace testing_support
