// The Appendix 8B chunk writer alone, on the demo company with one fixture employee E001 and the
// APPD8B rows each test inserts (no generation runs); then the run's chunks on both roads.
#include "App8Fixture.h"
#include "engine/GenerationModules.h"
#include "submission/App8bFile.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/SubmissionEmployee.h"
#include "support/ChildRun.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"

#include <QDir>
#include <map>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Chunk : WrittenFile {
    QStringList trace;
};

class App8bWriter : public App8Fixture {
protected:
    void SetUp() override
    {
        SetUpFixture(QStringLiteral("4"), QStringLiteral("0"));
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("DELETE FROM APPD8B"));
        o.TraceLine = [this](const QString& line) { trace << line; };
    }

    // An APPD8B row of the year: employee, group, section, share type, grant date (SQL text or NULL),
    // price, shares, exempt amount (in the section's column), GROSS_NQTE and GROSS_SOG.
    void share(const char* emp, int group, const char* type, const char* shareType, const char* granted,
               const char* price, const char* shares, const char* exempt, const char* nqte, const char* sog)
    {
        const QString column = QString::fromLatin1(type).startsWith('B')   ? QStringLiteral("EESOP")
                               : QString::fromLatin1(type).startsWith('C') ? QStringLiteral("CSOP")
                                                                            : QStringLiteral("ERIS");
        exec(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                            "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, %1, GROSS_NQTE, GROSS_SOG) "
                            "VALUES ('%2', '2022', %3, '%4', '199900001A', 'Kovra Holdings', '%5', %6, '2022-06-30', "
                            "%7, 3, 4.5, %8, %9, %10, %11)")
                 .arg(column, QLatin1String(emp))
                 .arg(group)
                 .arg(QLatin1String(type), QLatin1String(shareType), QLatin1String(granted), QLatin1String(price),
                      QLatin1String(shares), QLatin1String(exempt), QLatin1String(nqte), QLatin1String(sog)));
    }

    Chunk write(int first, int last)
    {
        Chunk c;
        static_cast<WrittenFile&>(c) = RunWriter(o, path, [&](const IncomeTaxWriter& in) {
            trace.clear();
            return WriteIncomeTaxApp8bFile(in, path, first, last, QStringLiteral("C"));
        });
        c.trace = trace;
        return c;
    }

    // The run of API batch 7, whose one employee is E001, on the shares the test inserted; the rows it
    // logged go to `logged` where given.
    IncomeTaxRunResult runApiBatch(QStringList* logged = nullptr)
    {
        exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8ATYPE) VALUES "
                            "(7, 'MASTER', 'E001', 'O', 'C')"));
        o.ApiMode = true;
        o.ApiBatchNo = 7;
        o.App8bFile = dir.filePath(QStringLiteral("x.txt"));
        return RunWithoutGeneration(o, logged);
    }

    QString path = dir.filePath(QStringLiteral("CHUNK_1.TXT"));
    QStringList trace;
};

} // namespace

TEST_F(App8bWriter, FixtureEmployeeGivesItsSlotsTotalsAndTrailer)
{
    share("E001", 1, "A_ESOP", "ESOP", "'2002-12-31'", "1.25", "1000", "0", "-10.50", "100");
    share("E001", 1, "A_ESOP", "ESOP", "'2003-01-01'", "2", "500", "0", "20", "200");
    share("E001", 2, "A_ESOP", "ESOW", "'2001-01-01'", "2", "10", "0", "30", "300");
    share("E001", 2, "A_ESOP", "ESOP", "NULL", "2", "1", "0", "40", "400");
    share("E001", 1, "D_ERIS", "ERIS", "'2020-01-01'", "1", "100", "-50", "5", "60");

    const Chunk c = write(1, 5);
    ASSERT_TRUE(c.result.IsOk()) << c.result.Message.toStdString();
    EXPECT_EQ(c.result.Count, 1);
    EXPECT_EQ(c.logged, QStringList{"Employee E001ERIS Incorporation Date cannot be blank !"});
    ASSERT_EQ(c.records.size(), 3);
    for (const QString& record : c.records)
        EXPECT_EQ(record.size(), 9300);

    EXPECT_TRUE(c.records[0].startsWith("092022137201912345K  TAN AH KOW"));
    EXPECT_EQ(c.at(0, 222, 9), "O20230103");
    EXPECT_EQ(c.at(0, 231, 48), QString(45, ' ') + "A8B");

    EXPECT_TRUE(c.records[1].startsWith("11S1234567D   LIM MEI LING"));
    EXPECT_EQ(c.at(1, 95, 12), "999F19850214");
    // Slot 1 of section A: the "ESOP" grant of 31 December 2002.
    EXPECT_EQ(c.at(1, 107, 73), " 199900001A  KOVRA HOLDINGS" + QString(26, ' ') + "ESOP2002123120220630");
    EXPECT_EQ(c.at(1, 180, 66), "000000125000" "000000000000" "000000450000" "000100000000" "00000105}" "000010000");
    EXPECT_EQ(c.at(1, 107 + 4 * 139, 139), QString(73, ' ') + QString(66, '0'));
    EXPECT_EQ(c.at(1, 2192, 40), "0000005000" "0000002950" "0000050000" "0000050000");
    EXPECT_EQ(c.at(1, 4452, 60), QString(60, '0'));
    // Section D: the ERIS slot, then the negative exempt total written as 0 and the sixth as zeros.
    EXPECT_EQ(c.at(1, 6792 + 121, 27), "00000500}" "000000500" "000006000");
    EXPECT_EQ(c.at(1, 9012, 60), "0000000000" "0000000000" "0000000500" "0000000000" "0000006000" "0000000000");
    EXPECT_EQ(c.at(1, 9072, 44), "00000005500" "00000002950" "00000056000" "00000050000");

    QString totals = "00000000005000" "00000000002950" "00000000050000" "00000000050000";
    totals += QString(14 * 12, '0');
    totals += "0000000000500}" "00000000000000" "00000000000500" "00000000000000" "00000000006000" "00000000000000";
    totals += "00000000005500" "00000000002950" "00000000056000" "00000000050000";
    EXPECT_EQ(c.records[2], "21     " + totals + QString(8929, ' '));
    EXPECT_FALSE(c.trace.isEmpty());
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::App8b, c.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
}

TEST_F(App8bWriter, FixtureEmployeesGiveTheReviewedFile)
{
    exec(QStringLiteral("UPDATE IR8APARA SET ERIS_DATE = '2015-06-01' WHERE YEAR = '2022' AND CO_REG = '201912345K'"));
    // E001: four section A rows in groups 1 and 2 with the before and from 2003 split; section B with
    // an "ESOP" grant of 2002 and cents; section C under another company whose number has a point;
    // section D with a negative exempt amount and a gain before 2003 (written as zeros, yet totalled);
    // a row without shares and a row of group 6 stay out.
    share("E001", 1, "A_ESOP", "ESOP", "'2002-12-31'", "1.25", "1000", "0", "-10.50", "100");
    share("E001", 1, "A_ESOP", "ESOP", "'2003-01-01'", "2", "500", "0", "20", "200");
    share("E001", 2, "A_ESOP", "ESOW", "'2001-01-01'", "2", "10", "0", "30", "300");
    share("E001", 2, "A_ESOP", "ESOP", "NULL", "2", "1", "0", "40", "400");
    share("E001", 3, "B_EESOP", "EESP", "'2021-03-01'", "0.123456", "250.5", "1234.565", "99.99", "1334.56");
    share("E001", 3, "B_EESOP", "ESOP", "'2002-06-01'", "1", "20", "10", "5.05", "15.05");
    exec(QStringLiteral("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                        "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, CSOP, GROSS_NQTE, GROSS_SOG) "
                        "VALUES ('E001', '2022', 5, 'C_CSOP', '199800002.XY', 'Marina Biotech Ltd', 'CSOP', "
                        "'2019-11-15', NULL, 0.5, 0.75, 1.5, 3000, 1500, 0, 1500)"));
    share("E001", 1, "D_ERIS", "ERIS", "'2020-01-01'", "1", "100", "-50", "5", "60");
    share("E001", 2, "D_ERIS", "ESOP", "'2002-01-01'", "1", "10", "0", "0", "12.34");
    share("E001", 4, "D_ERIS", "ERIS", "'2021-01-01'", "1", "100", "20", "0", "20");
    share("E001", 2, "B_EESOP", "EESP", "'2021-01-01'", "1", "0", "7", "7", "7");
    share("E001", 6, "A_ESOP", "ESOP", "'2020-01-01'", "1", "10", "0", "9", "9");
    // E002: a Singaporean known by a FIN, one section C row. E003: a nationality without the
    // authority's code, no sex and no birth date; one section A row.
    exec(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, INCOME_TAX_AC_NO, NATIONAL_CODE, SEX, DOB) VALUES "
                        "('E002', 'Ravi s/o Kumar', 'G1234567/N', 'SG', 'M', '1990-10-05'), "
                        "('E003', 'Wong Siew Ling', NULL, 'JP', NULL, NULL)"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET PASSPORT_NO = 'K9988776' WHERE EMP_NO = 'E003'"));
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E002', 'MASTER'), ('E003', 'MASTER')"));
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, VALUEINKIND) VALUES "
                        "('MASTER', 'E002', 'C', 'O', 1, 0), ('MASTER', 'E003', 'C', 'O', 1, 0)"));
    share("E002", 4, "C_CSOP", "CSOP", "'2020-02-29'", "3.333335", "12", "40.004", "-0.005", "40");
    share("E003", 5, "A_ESOP", "ESOP", "'1999-09-09'", "0.01", "5", "0", "0.01", "0.02");

    const Chunk c = write(1, 5);
    ASSERT_TRUE(c.result.IsOk()) << c.result.Message.toStdString();
    EXPECT_EQ(c.result.Count, 3);
    EXPECT_EQ(c.logged, (QStringList{"Employee # E003 blank IRAS national_code ID : JP",
                                     "Employee No E003 Sex cannot be blank !", "Employee E003 DOB cannot be blank!"}));
    // Per-share prices keep their fifth decimal, rounded half away from zero.
    EXPECT_EQ(c.at(1, 2232 + 73, 12), "000000012346");
    EXPECT_EQ(c.at(2, 4512 + 73, 12), "000000333334");
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::App8b, c.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("submission/app8b-fixture.txt"), c.bytes));
}

TEST_F(App8bWriter, ASixteenthRowOfASectionIsLoggedAndLeftOut)
{
    for (int n = 1; n <= 16; ++n)
        share("E001", 3, "B_EESOP", "EESP", "'2020-01-01'", "1", "1", "1", "1", "1");
    const Chunk c = write(1, 5);
    ASSERT_TRUE(c.result.IsOk()) << c.result.Message.toStdString();
    EXPECT_EQ(c.logged, QStringList{"Employee E001 Appendix 8B section B groups 1 to 5 : more than 15 records, the "
                                    "16th and later are not written!"});
    EXPECT_EQ(c.at(1, 4452, 10), "0000001500");
}

TEST_F(App8bWriter, ChunksWithoutAnEmployeeOfTheRunLeaveNoFile)
{
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // No acquisition in the groups: the writer does not touch the file.
    Chunk c = write(6, 10);
    EXPECT_TRUE(c.result.IsOk());
    EXPECT_EQ(c.result.Count, 0);
    EXPECT_EQ(c.bytes, "old");

    // Acquisitions only of an employee outside the run: written, then removed.
    share("EOTHER", 7, "C_CSOP", "CSOP", "'2020-01-01'", "1", "10", "1", "1", "1");
    c = write(6, 10);
    EXPECT_TRUE(c.result.IsOk());
    EXPECT_EQ(c.result.Count, 0);
    EXPECT_FALSE(c.exists);
}

TEST_F(App8bWriter, TheFileRoadWritesTheChunksOfTheGroupsThatHoldItsEmployeesAcquisitions)
{
    // The run generates its records from pay, so the acquisitions are those of a paid demo employee.
    const QStringList paid = rows(QStringLiteral(
        "SELECT DISTINCT S.EMP_NO FROM EMPSERV S JOIN P_HTRX H ON H.EMPCODE = S.EMP_NO AND H.PERIOD LIKE '2022%' "
        "WHERE S.USERID = 'MASTER' ORDER BY S.EMP_NO LIMIT 1"));
    ASSERT_EQ(paid.size(), 1);
    const QByteArray emp = paid[0].toLatin1();
    share(emp.constData(), 2, "A_ESOP", "ESOP", "'2020-01-01'", "1", "10", "0", "1", "1");
    share(emp.constData(), 8, "C_CSOP", "CSOP", "'2020-01-01'", "1", "10", "1", "1", "1");
    share(emp.constData(), 12, "B_EESOP", "EESP", "'2020-01-01'", "1", "10", "1", "1", "1");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QString folder = dir.filePath(QStringLiteral("out")) + QLatin1Char('/');
    o.App8bFile = folder + QStringLiteral("abcIRAS_APP8B_202301031405.txt");
    // A chunk of an earlier run is not left beside this run's.
    QFile stale(folder + QStringLiteral("appd8_15.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    TDataModule4 dm(*conn, context, feedback);
    GenerationModules modules(*conn, context, feedback);
    IncomeTaxErrorLog log(*conn, context.UserId);
    const IncomeTaxRunResult result = GenerateIncomeTaxFiles(dm, &modules, o, log, feedback);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"ABCIRAS_APP8B_202301031405_1.TXT", "ABCIRAS_APP8B_202301031405_2.TXT",
                           "ABCIRAS_APP8B_202301031405_3.TXT"}));
    EXPECT_EQ(result.App8bEmployeeCount, 3);
    EXPECT_EQ(result.LabelIR8AB, "Total IR8AB Employee Count : 3");
    EXPECT_EQ(result.App8bName, o.App8bFile);
    EXPECT_FALSE(result.ErrorsLogged) << log.Messages().join('\n').toStdString();
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const auto problems = testing_support::CheckIncomeTaxFileAt(testing_support::IncomeTaxFile::App8b, folder + name);
        EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    }

    // A group beyond the last chunk is logged, and the set of the run before stays as it was.
    const std::map<QString, QByteArray> previous = testing_support::FolderContents(folder);
    share(emp.constData(), 76, "B_EESOP", "EESP", "'2020-01-01'", "1", "10", "1", "1", "1");
    TDataModule4 dm2(*conn, context, feedback);
    GenerationModules modules2(*conn, context, feedback);
    IncomeTaxErrorLog again(*conn, context.UserId);
    const IncomeTaxRunResult logged = GenerateIncomeTaxFiles(dm2, &modules2, o, again, feedback);
    EXPECT_TRUE(logged.ErrorsLogged);
    EXPECT_TRUE(again.Messages().contains(QStringLiteral("Employee %1 Appendix 8B group 76 is beyond the last file!").arg(paid[0])))
        << again.Messages().join('\n').toStdString();
    EXPECT_EQ(testing_support::FolderContents(folder), previous);
}

TEST_F(App8bWriter, TheApiRoadNamesChunksByBatchAndGoesOnPastEmptyGroups)
{
    share("E001", 2, "A_ESOP", "ESOP", "'2020-01-01'", "1", "10", "0", "1", "1");
    share("E001", 12, "B_EESOP", "EESP", "'2020-01-01'", "1", "10", "1", "1", "1");
    // An employee whose every field passes, so the run puts its set out.
    exec(QStringLiteral("DELETE FROM CODE WHERE CATEGORY IN ('NAT', 'OCU') AND CODE IN ('SG', 'SWENG')"));
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", N1CLAIM) VALUES ('NAT', 'SG', 'Singaporean', '301')"));
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'SWENG', 'Software Engineer')"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET NATIONAL_CODE = 'SG' WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("UPDATE EMPSERV SET OCCUPATION = 'SWENG' WHERE EMP_NO = 'E001'"));
    QStringList logged;
    const IncomeTaxRunResult result = runApiBatch(&logged);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    const QString first = dir.filePath(QStringLiteral("APIAPPD8_7_1_5.TXT"));
    const QString third = dir.filePath(QStringLiteral("APIAPPD8_7_11_15.TXT"));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("APIAPPD8_7_6_10.TXT"))));
    EXPECT_TRUE(QFile::exists(third));
    EXPECT_EQ(result.App8bChunkFiles, QStringList{third});
    EXPECT_EQ(result.App8bName, first);
    EXPECT_EQ(result.App8bEmployeeCount, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT A8B FROM IRASAPI_TEMP WHERE EMPCODE = 'E001'")), QStringList{"1"});
}

TEST_F(App8bWriter, WithoutASelectedCompanyTheAcquisitionsOfTheRunAreReportedOnce)
{
    share("E001", 2, "A_ESOP", "ESOP", "'2020-01-01'", "1", "10", "0", "1", "1");
    share("E001", 3, "A_ESOP", "ESOP", "'2020-01-01'", "1", "10", "0", "1", "1");
    context.MultiCompany = true;
    context.SelectedCompany.clear();
    // An employee whose every field passes, so the run puts its set out.
    exec(QStringLiteral("DELETE FROM CODE WHERE CATEGORY IN ('NAT', 'OCU') AND CODE IN ('SG', 'SWENG')"));
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\", N1CLAIM) VALUES ('NAT', 'SG', 'Singaporean', '301')"));
    exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'SWENG', 'Software Engineer')"));
    exec(QStringLiteral("UPDATE EMPLOYEE SET NATIONAL_CODE = 'SG' WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("UPDATE EMPSERV SET OCCUPATION = 'SWENG' WHERE EMP_NO = 'E001'"));
    QStringList logged;
    const IncomeTaxRunResult result = runApiBatch(&logged);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(logged.count(QStringLiteral("Appendix 8B records are not written: no company is selected!")), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("APIAPPD8_7_1_5.TXT"))));
}
