// The golden-file check on a golden folder of its own.
#include "support/GoldenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Points KOVRA_TEST_DATA at a temporary folder holding one four-line report, so the cases do not
// depend on the real golden files. TearDown() puts the variable back and deletes what the failing
// checks wrote.
class GoldenFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = qgetenv("KOVRA_TEST_DATA");
        qputenv("KOVRA_TEST_DATA", golden_.path().toUtf8());
        QDir(golden_.path()).mkpath("reports");
        QFile f(golden_.path() + "/reports/list.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("HEADING\nE1\t100.00\nE2\t200.00\nTOTAL\t300.00\n");
    }
    void TearDown() override
    {
        // If the variable was not set before, this sets it to an empty value, which
        // goldenFilePath() treats the same way.
        qputenv("KOVRA_TEST_DATA", previous_);
        // The path for "reports" lies directly in the running case's folder, so its parent is that
        // folder, and the outputs of other cases stay.
        QDir(QFileInfo(testing_support::goldenActualPath("reports")).absolutePath()).removeRecursively();
    }
    QTemporaryDir golden_;
    QByteArray previous_;
};

TEST_F(GoldenFileTest, EqualOutputPassesAndOtherLineEndsDoNot)
{
    EXPECT_TRUE(testing_support::matchesGoldenFile("reports/list.txt", "HEADING\nE1\t100.00\nE2\t200.00\nTOTAL\t300.00\n"));
    // Has to stand before the CR LF check, which fails and writes this very file.
    EXPECT_FALSE(QFile::exists(testing_support::goldenActualPath("reports/list.txt")));
    const ::testing::AssertionResult crlf = testing_support::matchesGoldenFile(
        "reports/list.txt", "HEADING\r\nE1\t100.00\r\nE2\t200.00\r\nTOTAL\t300.00\r\n");
    ASSERT_FALSE(crlf);
    EXPECT_NE(std::string(crlf.message()).find("only in its line ends"), std::string::npos) << crlf.message();
}

TEST_F(GoldenFileTest, WithoutTheVariableTheGoldenFilesAreTheRepositorysOwn)
{
    // Undoes what SetUp() set, so that goldenFilePath() falls back to the folder compiled in.
    qunsetenv("KOVRA_TEST_DATA");
    const QString path = testing_support::goldenFilePath("xls/make_fixtures.py");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(GoldenFileTest, DifferenceNamesTheFirstDifferingLinesAndKeepsTheActualOutput)
{
    const QByteArray actual = "HEADING\nE1\t100.00\nE2\t250.00\nTOTAL\t350.00\n";
    const ::testing::AssertionResult result = testing_support::matchesGoldenFile("reports/list.txt", actual);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    // The doubled backslash matches the tab as the message writes it out, not a real tab.
    EXPECT_NE(message.find("line 3:\n    expected: \"E2\\t200.00\"\n    actual:   \"E2\\t250.00\""), std::string::npos)
        << message;
    EXPECT_NE(message.find("line 4:"), std::string::npos) << message;
    EXPECT_EQ(message.find("line 2:"), std::string::npos) << message;
    // In a folder of this case's own, named in the message: another case may check the same file at once.
    const QString keptPath = testing_support::goldenActualPath("reports/list.txt");
    EXPECT_TRUE(keptPath.endsWith(
        "/golden-actual/GoldenFileTest.DifferenceNamesTheFirstDifferingLinesAndKeepsTheActualOutput/reports/list.txt"))
        << keptPath.toStdString();
    EXPECT_NE(message.find(keptPath.toStdString()), std::string::npos) << message;
    QFile kept(keptPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << message;
    EXPECT_EQ(kept.readAll(), actual);

    // A shorter output shows where it ends.
    const std::string shorter = testing_support::matchesGoldenFile("reports/list.txt", "HEADING\nE1\t100.00\n").message();
    EXPECT_NE(shorter.find("line 3:\n    expected: \"E2\\t200.00\"\n    actual:   \"\""), std::string::npos) << shorter;
    EXPECT_NE(shorter.find("actual:   (no line)"), std::string::npos) << shorter;
}

TEST_F(GoldenFileTest, MissingGoldenFileFailsAndKeepsTheOutputForReview)
{
    const ::testing::AssertionResult result = testing_support::matchesGoldenFile("reports/none.txt", "new\n");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("There is no golden file"), std::string::npos);
    EXPECT_TRUE(QFile::exists(testing_support::goldenActualPath("reports/none.txt")));
    // Here the golden file exists and the output file does not, so the check fails before anything
    // is compared.
    EXPECT_FALSE(testing_support::fileMatchesGoldenFile("reports/list.txt", golden_.path() + "/missing.txt"));
}

} // namespace
