// The generation and the five income-tax files of the demo company on a PostgreSQL server: the
// generation's runs match the golden file of the same demo in a file, and the files written from the
// server are byte for byte the files written from the file.
#include "IncomeTaxFiles.h"
#include "ServerAndFileDemo.h"

#include "engine/GenerationDump.h"
#include "engine/GenerationFixture.h"
#include "support/GoldenFile.h"

#include <gtest/gtest.h>

namespace {

using servertest::WrittenFiles;
using servertest::writeIncomeTaxFiles;

class ServerIncomeTax : public servertest::ServerAndFileDemo {};

TEST_F(ServerIncomeTax, TheDemoCompanysRunsOfEveryBatchLetterMatchTheGoldenFileOfTheDemoInAFile)
{
    auto conn = open(*server);
    db::Transaction undo(*conn);
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("generation/demo-runs.txt"),
                                                   generation_test::DescribeDemoRuns(*conn, contextOf(*conn))));
}

TEST_F(ServerIncomeTax, TheFiveIncomeTaxFilesAreByteForByteThoseOfTheDemoInAFile)
{
    auto fileConn = open(*files);
    const WrittenFiles inFile = writeIncomeTaxFiles(*fileConn, contextOf(*fileConn));
    ASSERT_TRUE(inFile.error.isEmpty()) << inFile.error.toStdString();
    EXPECT_TRUE(inFile.logged.isEmpty()) << inFile.logged.join('\n').toStdString();
    // IR8A, IR8S, Appendix 8A, Appendix 8B in its two chunks, and the supplementary file.
    ASSERT_EQ(inFile.files.size(), 6) << inFile.files.keys().join(' ').toStdString();

    auto serverConn = open(*server);
    const WrittenFiles onServer = writeIncomeTaxFiles(*serverConn, contextOf(*serverConn));
    ASSERT_TRUE(onServer.error.isEmpty()) << onServer.error.toStdString();
    servertest::expectSameFiles(onServer, inFile);
}

} // namespace
