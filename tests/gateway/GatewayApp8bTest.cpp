// The Appendix 8B gateway message on the fixture company: its reviewed file, the early and later
// grants, the totals, and the duplicate check that leaves an empty file.
#include "GatewayDemo.h"
#include "gateway/App8bMessage.h"
#include "support/GoldenFile.h"
#include "support/IraslineLayoutChecker.h"

using gateway_test::GatewayDemo;
using gateway_test::Written;
using testing_support::CheckIraslineFile;
using testing_support::DescribeIraslineProblems;
using testing_support::IraslineKind;

namespace {

// Adds to the shared fixture a one-call run of the Appendix 8B writer and a reader for single
// amounts, so the tests below can compare bare numbers and leave the padding to whole-line checks.
class GatewayApp8b : public GatewayDemo {
protected:
    Written writeApp8b() { return write(gateway::WriteApp8bFile, o.App8bFile); }

    // The amount of the first "MOA" line of the qualifier at or after `from`, trimmed.
    static QString Moa(const Written& w, const char* qualifier, int from = 0)
    {
        // Tag, two blanks and a three-digit qualifier take eight characters, so the amount starts
        // at index 8. When no line matches, line() gives an empty string and so does Moa, which
        // differs from a written "0.00".
        return w.line(QStringLiteral("MOA  ") + QLatin1String(qualifier), from).mid(8).trimmed();
    }
};

const QString EarlyEris = QStringLiteral("Employee#E006 Invalid date in ERIS record");

} // namespace

TEST_F(GatewayApp8b, FixtureCompanyGivesTheReviewedFile)
{
    const Written w = writeApp8b();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_EQ(w.logged, (QStringList{EarlyEris, EarlyEris, EarlyEris}));
    EXPECT_EQ(w.result.CountLabel, "Total IR8AB Employee Count : 2");
    // The Appendix 8B header takes 13 lines, so index 13 is the first line of the first employee's
    // detail.
    EXPECT_EQ(w.lines.value(13), "LIN  1     LN1");
    EXPECT_EQ(w.lines.value(15), "RFF  AWN1  ");
    EXPECT_EQ(w.line("DTM  329"), QStringLiteral("DTM  32919850214") + QString(27, ' ') + QStringLiteral("102"));

    // E001: the grant of 31 December 2002 falls under 304 and 305, the one of 1 January 2003 under
    // 351 and 352; the "ESOW" EESOP row of 2001 is a later row.
    EXPECT_EQ(Moa(w, "304"), "400.00");
    EXPECT_EQ(Moa(w, "305"), "600.00");
    EXPECT_EQ(Moa(w, "351"), "1750.00");
    EXPECT_EQ(Moa(w, "352"), "1750.00");
    EXPECT_EQ(Moa(w, "317"), "0.00");
    EXPECT_EQ(Moa(w, "353"), "100.00");
    EXPECT_EQ(Moa(w, "601"), "600.00");
    EXPECT_EQ(Moa(w, "602"), "2180.25");  // 1750 + 300 + 70 + the NSOP 60.25
    EXPECT_EQ(Moa(w, "603"), "400.00");
    EXPECT_EQ(Moa(w, "604"), "2060.00");  // 1750 + 200 + 60 + 50
    EXPECT_EQ(Moa(w, "345"), "60.25");
    EXPECT_EQ(Moa(w, "348"), "60.25");

    // E006's NSOP row of 2002 is logged and left out of 346 to 348, yet counted in 602 and 604.
    const int e006 = static_cast<int>(w.lines.indexOf(QStringLiteral("LIN  2     LN1")));
    // indexOf gives -1 when the text is not found. line() indexes the list with its start value
    // unchecked, so the test has to stop here before e006 is used.
    ASSERT_GT(e006, 0);
    EXPECT_EQ(Moa(w, "348", e006), "0.00");
    EXPECT_EQ(Moa(w, "602", e006), "30.00");
    EXPECT_EQ(Moa(w, "604", e006), "20.00");
    EXPECT_EQ(w.line("RFF  AWX"), "RFF  AWX2     ");
    // The trailer adds up the two details: 2180.25 + 30.00 = 2210.25 from their 602 lines, and
    // 2060.00 + 20.00 = 2080.00 from their 604 lines.
    EXPECT_EQ(Moa(w, "727"), "2210.25");
    EXPECT_EQ(Moa(w, "729"), "2080.00");
    EXPECT_EQ(Moa(w, "730"), "40.00");

    const auto problems = CheckIraslineFile(IraslineKind::App8b, w.bytes, o.App8bFile);
    EXPECT_TRUE(problems.empty()) << DescribeIraslineProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("gateway/app8b-fixture.txt"), w.bytes));
}

TEST_F(GatewayApp8b, OneLaterEsopRowFillsItsLinesAndTotals)
{
    // E006's rows go too, so nothing is left to log a message, and the non-zero totals below have
    // to come from this one acquisition.
    exec(QStringLiteral("DELETE FROM APPD8B WHERE NOT (EMP_NO = 'E001' AND TYPE = 'A_ESOP' AND DATE_SOG = '2003-01-01')"));
    const Written w = writeApp8b();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    // Decimals differ by line: after the qualifier, 300 holds 1.50000 with five, 302 holds 1750
    // with none and 500 holds 1000.0000 with four.
    EXPECT_EQ(w.line("MOA  300"), QStringLiteral("MOA  3001.50000  "));
    EXPECT_EQ(w.line("MOA  302"), QStringLiteral("MOA  3021750      "));
    EXPECT_EQ(w.line("QTY  500"), QStringLiteral("QTY  5001000.0000"));
    const QString nad = w.line("NAD  R1 ");
    EXPECT_EQ(nad.size(), 104);
    // The 40-character company name is split after 20 characters, even inside a word, and 15
    // blanks follow the first half: 20 + 29 + 20 + 15 + 20 = 104.
    EXPECT_EQ(nad, QStringLiteral("NAD  R1 199701234Z  ") + QString(29, ' ') + QStringLiteral("KOVRA HOLDINGS SINGA") +
                       QString(15, ' ') + QStringLiteral("PORE PRIVATE LIMITED"));
    for (const char* q : {"351", "352", "602", "604", "719", "720", "727", "729"})
        EXPECT_EQ(Moa(w, q), "1750.00") << q;
    for (const char* q : {"304", "305", "603", "710", "711", "728"})
        EXPECT_EQ(Moa(w, q), "0.00") << q;
    EXPECT_EQ(w.line("MOA  710"), QStringLiteral("MOA  7100.00           "));
}

TEST_F(GatewayApp8b, ANegativeEarlyGainIsWrittenButDoesNotLowerItsTrailerTotal)
{
    // Two early gains of opposite sign, -400 for E001 and 20 for E006, tell the two trailer rules
    // apart: 710 leaves the negative one out and gives 20.00, while 728 adds both and gives
    // -380.00.
    exec(QStringLiteral("UPDATE APPD8B SET GROSS_NQTE = -400 WHERE EMP_NO = 'E001' AND DATE_SOG = '2002-12-31'"));
    exec(QStringLiteral("UPDATE APPD8B SET GROSS_NQTE = 20, DATE_SOG = '2002-01-01', TYPE = 'A_ESOP' WHERE EMP_NO = 'E006'"));
    const Written w = writeApp8b();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_EQ(Moa(w, "304"), "-400.00");
    EXPECT_EQ(Moa(w, "302"), "1750");
    EXPECT_EQ(Moa(w, "710"), "20.00");
    EXPECT_EQ(Moa(w, "728"), "-380.00");
}

TEST_F(GatewayApp8b, DuplicatesOfTheRunsEmployeesLeaveAnEmptyFile)
{
    // Only employee and group vary, so two rows of one employee are equal in all else and count as
    // duplicates across groups.
    const QString insert = QStringLiteral(
        "INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, DATE_SOG, DATE_ESO, PRICE_SO, MKT_VAL_SOG, "
        "MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, GROSS_NQTE, GROSS_SOG, RCB_NO, COMPY_NAME) VALUES (:E, '2022', :G, 'B_EESOP', "
        "'ESOP', '2012-01-01', '2022-02-01', 1, 2, 3, 100, 10, 20, 30, '200012345K', 'Kovra Labs')");
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> rows;  // employee and group of each added row
        QStringList logged;
    };
    const QString eesop = QStringLiteral(
        "Employee No E002 Section B (ERIS) - Duplicate sub-record exists. Please combine the same transaction in one record.");
    const Case cases[] = {
        {"two equal rows in groups 1 and 2", {{"E002", 1}, {"E002", 2}}, {eesop}},
        {"three equal rows give one message", {{"E002", 1}, {"E002", 2}, {"E002", 3}}, {eesop}},
        {"an outsider's duplicate is ignored", {{"X999", 1}, {"X999", 2}}, {EarlyEris, EarlyEris, EarlyEris}},
    };
    for (const Case& c : cases) {
        // Each case starts from the fixture's own rows. If E002's rows stayed, the outsider case
        // would find a duplicate too and its file would be empty.
        db::Transaction undoCase(*conn);
        for (const auto& [employee, group] : c.rows)
            exec(insert, {{"E", employee}, {"G", group}});
        const Written w = writeApp8b();
        ASSERT_TRUE(w.result.IsOk()) << c.name << ": " << w.result.Message.toStdString();
        EXPECT_EQ(w.logged, c.logged) << c.name;
        EXPECT_TRUE(w.exists) << c.name;
        // The file is empty exactly when the duplicate message is expected. first() needs a
        // non-empty list, so a case added here must expect at least one message.
        EXPECT_EQ(w.bytes.isEmpty(), c.logged.first() == eesop) << c.name;
    }
}

TEST_F(GatewayApp8b, NoAcquisitionsInTheGroupsLeaveNoFile)
{
    {
        // With a file already in place, its absence afterwards shows that the run removes it. The
        // inner scope closes the handle before the writer starts.
        QFile older(o.App8bFile);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older run\r\n");
    }
    exec(QStringLiteral("UPDATE APPD8B SET GRPID = 0"));
    const Written w = writeApp8b();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_FALSE(w.exists);
    EXPECT_TRUE(w.logged.isEmpty());

    // Multi-company mode without a chosen company: the acquisitions are not written, and said so once.
    exec(QStringLiteral("UPDATE APPD8B SET GRPID = 1"));
    context.MultiCompany = true;
    context.SelectedCompany.clear();
    const Written multi = writeApp8b();
    ASSERT_TRUE(multi.result.IsOk()) << multi.result.Message.toStdString();
    EXPECT_EQ(multi.logged, QStringList{"Appendix 8B records are not written: no company is selected!"});
    EXPECT_FALSE(multi.exists);
}
