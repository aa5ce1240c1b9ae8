// The Appendix 8A gateway message and its additional-record file on the fixture company.
#include "GatewayDemo.h"
#include "gateway/App8aMessage.h"
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"

using gateway_test::GatewayDemo;
using gateway_test::Written;
using testing_support::CheckIraslineFile;
using testing_support::DescribeIraslineProblems;
using testing_support::IraslineKind;

namespace {

// Writes both Appendix 8A files from the fixture tables and reads them back, so that a test can
// compare the reported result with the bytes on disk. Tests change the rows first and then call
// writeApp8a, which may be called repeatedly.
class GatewayApp8a : public GatewayDemo {
protected:
    struct Files {
        gateway::App8aFilesResult result;
        Written app8a;
        Written additional;
    };

    // The callback hands write() just the IncomeTaxFileResult part, so the full result with its
    // counts is saved in f on the way. write() reads back the main file; the additional one has to
    // be read separately.
    Files writeApp8a()
    {
        Files f;
        const Written w = write(
            [&](const gateway::GatewayWriter& writer) {
                f.result = gateway::WriteApp8aFiles(writer);
                return static_cast<IncomeTaxFileResult>(f.result);
            },
            o.App8aFile);
        f.app8a = w;
        f.additional = read(additionalName());
        return f;
    }

    // The name is spelled out instead of being taken from AdditionalRecordName, so a wrong name
    // there shows up as a missing file.
    QString additionalName() const { return dir.filePath(QStringLiteral("DEMO_CS_App8A_AdditionalRecord.txt")); }

    // Builds an expected amount line: a three-character qualifier, then the amount padded with
    // blanks to 11, 19 characters in all. Padding does not cut, so a longer amount would make a
    // longer line.
    static QString Moa(const char* qualifier, const char* amount)
    {
        return QStringLiteral("MOA  ") + QLatin1String(qualifier) + QString::fromLatin1(amount).leftJustified(11);
    }
};

} // namespace

TEST(App8aNames, TheAdditionalRecordSitsBesideTheAppendix8AFile)
{
    // The suffix goes before the last dot of the file name itself. The dot in the directory "v1.2"
    // does not count, "App8A.final.txt" keeps ".final", and a name without an extension gets the
    // suffix at its end.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/out/DEMO_CS_App8A.txt", "/data/out/DEMO_CS_App8A_AdditionalRecord.txt"},
        {"App8A.txt", "App8A_AdditionalRecord.txt"},
        {"/data/out/App8A", "/data/out/App8A_AdditionalRecord"},
        {"/data/v1.2/App8A.final.txt", "/data/v1.2/App8A.final_AdditionalRecord.txt"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(gateway::AdditionalRecordName(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
}

TEST_F(GatewayApp8a, FixtureCompanyGivesTheReviewedFiles)
{
    const Files f = writeApp8a();
    ASSERT_TRUE(f.result.IsOk()) << f.result.Message.toStdString();
    EXPECT_TRUE(f.app8a.logged.isEmpty()) << f.app8a.logged.join('\n').toStdString();
    EXPECT_EQ(f.result.FilesWritten, (QStringList{o.App8aFile, additionalName()}));
    // The count covers groups in both files, two in the main one and one in the additional one,
    // not different employees.
    EXPECT_EQ(f.result.Count, 3);
    EXPECT_EQ(f.result.CountLabel, "Total AP8A Employee Count : 3");
    // 11 header lines, 33 a group, the closing segment.
    ASSERT_EQ(f.app8a.lines.size(), 11 + 2 * 33 + 1);
    ASSERT_EQ(f.additional.lines.size(), 11 + 33 + 1);

    const QStringList e001 = f.app8a.lines.mid(11, 33);
    EXPECT_EQ(e001.value(0), "LIN  1   ");
    EXPECT_EQ(e001.value(3), "RFF  AWFF  ");
    const QString party = e001.value(4);
    EXPECT_EQ(party.size(), 304);
    EXPECT_EQ(party.mid(8, 12), "S1234567D   ");
    EXPECT_EQ(party.mid(49, 30), QStringLiteral("1 ORCHARD BLVD,#10-01,,248649").leftJustified(30));
    EXPECT_EQ(party.mid(224, 35).trimmed(), "LIM MEI LING");
    EXPECT_EQ(e001.mid(5, 24),
              (QStringList{Moa("500", "5000.00"), Moa("501", "2500.00"), Moa("502", "0"), Moa("503", "7500.00"),
                           Moa("504", "0"), Moa("505", "5000.00"), Moa("506", "15.00"), Moa("507", "0"), Moa("508", "0"),
                           Moa("509", "15.00"), Moa("510", "0"), Moa("511", "0"), Moa("512", "0"), Moa("513", "0"),
                           Moa("514", "0"), Moa("515", "0"), Moa("516", "0"), Moa("517", "0"), Moa("518", "0"),
                           Moa("519", "0"), Moa("520", "0"), Moa("521", "0"), Moa("522", "0"), Moa("523", "5015.00")}));
    // 23 September to 31 December, both days included, is 8 + 31 + 30 + 31 = 100 days. Day counts
    // are aligned left in their three places, as in "3  " below, while the number of sharers is
    // aligned right, as in "  2".
    EXPECT_EQ(e001.mid(29), (QStringList{"QTY  300100", "QTY  329  2", "DTM  60020220923102", "DTM  60120221231102"}));

    // Three days of 36500 for one sharer: the quotient is kept to four decimals before the cut to cents.
    const QStringList e006 = f.app8a.lines.mid(44, 33);
    EXPECT_EQ(e006.value(0), "LIN  2   ");
    EXPECT_EQ(e006.value(5), Moa("500", "300.00"));
    EXPECT_EQ(e006.value(7), Moa("502", "0"));
    EXPECT_EQ(e006.value(8), Moa("503", "300.00"));
    EXPECT_EQ(e006.value(29), "QTY  3003  ");

    // The additional record: E001's second address; E006's empty second-address row is skipped.
    EXPECT_EQ(f.additional.lines.value(11), "LIN  1   ");
    EXPECT_EQ(f.additional.lines.value(15).mid(49, 30), QStringLiteral("8 MARINA VIEW,#30-02 ASIA").leftJustified(30));
    EXPECT_EQ(f.additional.lines.value(16), Moa("500", "2038.35"));

    for (const Written* w : {&f.app8a, &f.additional}) {
        const auto problems = CheckIraslineFile(IraslineKind::App8a, w->bytes);
        EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    }
    // The checks above name single fields; these compare every byte, so any change to the output
    // needs new golden files.
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/app8a-fixture.txt"), f.app8a.bytes));
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/app8a-additional-fixture.txt"), f.additional.bytes));
}

TEST_F(GatewayApp8a, GroupsOfBothFilesAddUpAndTheGateRemovesOlderFiles)
{
    {
        // The added rows live in a transaction that is never committed, so the cases below start
        // from the fixture again.
        db::Transaction undoCase(*conn);
        // A second first-residence row for E001 and two more second addresses: 3 and 2 groups.
        exec(QStringLiteral("INSERT INTO IRDX8A (YEAR, REC_ID, REC_COUNT_ID, DOCUMENT, REVISION, EMPCODE, RESIDENCE_VALUE, "
                            "ADDR1) VALUES ('2022', 'O', 1, 'O', 1, 'E001', 100, '2 Orchard Blvd'), "
                            "('2022', 'P', 2, 'O', 1, 'E006', 0, '9 Tampines Ave 1'), "
                            "('2022', 'P', 2, 'O', 2, 'E006', 50, 'Revision two')"));
        const Files f = writeApp8a();
        ASSERT_TRUE(f.result.IsOk()) << f.result.Message.toStdString();
        EXPECT_EQ(f.result.Count, 5);
        EXPECT_EQ(f.result.CountLabel, "Total AP8A Employee Count : 5");
        EXPECT_EQ(f.app8a.lines.value(11 + 2 * 33), "LIN  3   ");
        EXPECT_EQ(f.additional.lines.value(11 + 33), "LIN  2   ");
        // Addresses are written in capitals, so the search must be too; the text as inserted would
        // never be found and the check would prove nothing.
        EXPECT_FALSE(f.additional.bytes.contains("REVISION TWO"));
    }

    struct Case {
        const char* name;
        const char* sql;
        bool app8a;
        bool additional;
    };
    const Case cases[] = {
        {"no benefits in kind", "UPDATE IR8AR SET VALUEINKIND = 0", false, false},
        {"no first residence in the year", "DELETE FROM IRDX8A WHERE REC_ID = 'O'", false, true},
        {"no second residence", "DELETE FROM IRDX8A WHERE REC_ID = 'P'", true, false},
    };
    for (const Case& c : cases) {
        db::Transaction undoCase(*conn);
        // Puts old content in both places first. A file that is not due must then be gone, and one
        // that is due must be replaced, not appended to.
        for (const QString& older : {o.App8aFile, additionalName()}) {
            QFile f(older);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older run\r\n");
        }
        exec(QString::fromLatin1(c.sql));
        const Files f = writeApp8a();
        ASSERT_TRUE(f.result.IsOk()) << c.name << ": " << f.result.Message.toStdString();
        EXPECT_EQ(f.app8a.exists, c.app8a) << c.name;
        EXPECT_EQ(f.additional.exists, c.additional) << c.name;
        EXPECT_FALSE(f.app8a.bytes.contains("older run")) << c.name;
        EXPECT_FALSE(f.additional.bytes.contains("older run")) << c.name;
        // The label is empty exactly when neither file was written.
        EXPECT_EQ(f.result.CountLabel.isEmpty(), !c.app8a && !c.additional) << c.name;
    }
}

TEST_F(GatewayApp8a, MissingIdentityIsLoggedTwiceAndTheGroupWritten)
{
    // E006 is the second group, so its lines start at 44. Without an identity the run still
    // succeeds: the reference line is left bare and the 12 identity places are filled with blanks,
    // which keeps the fields after them in position.
    exec(QStringLiteral("UPDATE EMPLOYEE SET NEW_IC = '' WHERE EMP_NO = 'E006'"));
    const Files f = writeApp8a();
    ASSERT_TRUE(f.result.IsOk()) << f.result.Message.toStdString();
    EXPECT_EQ(f.app8a.logged,
              (QStringList{"NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee ID: E006",
                           "Employee E006 passport cannot be blank !"}));
    EXPECT_EQ(f.app8a.lines.value(44 + 2), "RFF  AWM");
    EXPECT_EQ(f.app8a.lines.value(44 + 4).mid(8, 12), QString(12, ' '));
}

TEST_F(GatewayApp8a, TheSharersCountIsAlwaysANumber)
{
    // A null count and a zero give the same line, and 12 shows the alignment to the right in three
    // places. A blank instead of the 0 would leave the field without a number.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(), "QTY  329  0"}, {0, "QTY  329  0"}, {12, "QTY  329 12"}};
    for (const auto& [sharers, line] : cases) {
        db::Transaction undoCase(*conn);
        exec(QStringLiteral("UPDATE IRDX8A SET NO_OF_EMP_SHARE = :S WHERE EMPCODE = 'E006' AND REC_ID = 'O'"), {{"S", sharers}});
        const Files f = writeApp8a();
        ASSERT_TRUE(f.result.IsOk()) << f.result.Message.toStdString();
        EXPECT_EQ(f.app8a.lines.value(44 + 30), line) << sharers.toString().toStdString();
        const auto problems = CheckIraslineFile(IraslineKind::App8a, f.app8a.bytes);
        EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    }
}
