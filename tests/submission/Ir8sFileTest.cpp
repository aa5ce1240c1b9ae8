// The IR8S writer alone, on the demo company with one fixture employee E001 (no generation runs):
// the reviewed file with its monthly figures, bonus adjustment and refund slots, then who is written.
#include "WriterFixture.h"
#include "submission/Ir8aFile.h"
#include "submission/Ir8sFile.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"

namespace {

// Holds the detail record of the IR8A file written from the same data, so that its indicator can
// be compared with what the IR8S file contains.
struct Written : WrittenFile {
    QString ir8aDetail;
};

// SetUp leaves the employee without monthly figures, refunds or pay history; a test adds what it
// needs. Each write() produces the IR8A file first and then the IR8S file from the same employees.
class Ir8sWriter : public WriterFixture {
protected:
    void SetUp() override
    {
        SetUpCompany(QStringLiteral("COMPANY_TYPE = '3', PAYER_ID = '7', AUTHORISED_PERSON = 'Tan Ah Kow'"));
        if (HasFatalFailure())
            return;
        // Figures that the demo company may already have for E001 would mix with those of the
        // tests, so they are cleared before the employee is replaced.
        for (const char* table : {"YTDEMPL", "EMPBONUS", "IR8S", "P_HTRX"})
            exec(QStringLiteral("DELETE FROM %1 WHERE EMPCODE = 'E001'").arg(QLatin1String(table)));
        exec(QStringLiteral("DELETE FROM IRREFUND WHERE EMPCODE = 'E001'"));
        exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E001'"));
        // The approval date of 1 January 2020 is the first day that still gives the two flags at
        // position 803; the test of the flags moves it one day back and they vanish.
        ReplaceFixtureEmployee(
            QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, NATIONAL_CODE, SEX, DOB, HIRED_DATE, "
                           "PR_APPROVE_DATE, FUND_LEVY) VALUES ('E001', 'Lim Mei Ling', 'S1234567D', 'SG', 'F', "
                           "'1985-02-14', '2015-03-15', '2020-01-01', 'PR_ER')"),
            QStringLiteral("SWENG"));
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, CPFEE, VOLEMPEE) "
                            "VALUES ('MASTER', 'E001', 'C', 'O', 60000, 9600, 250.90)"));
    }

    // The amounts are chosen to show the treatment of cents, of a negative wage and of bonuses
    // inside and outside the year; the reviewed file works them out. Tests that check who is
    // written do not call this.
    void AddFixtureFigures()
    {
        exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, OWCPFEMPER, OWCPFEMPEE) VALUES "
                            "('E001', '202203', '1', -350.40, 59.99, 70.01)"));
        exec(QStringLiteral("INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFAWWAGE, AWCPFEMPER) VALUES "
                            "('E001', '202206', '1', 800, 136), ('E001', '202212', '1', 10000, 1700)"));
        // The bonuses correct the additional wages. June and December lie in the income year,
        // March 2023 in the assessment year, and January 2024 after both, so 999 must not appear
        // in any figure.
        exec(QStringLiteral("INSERT INTO EMPBONUS (EMPCODE, PERIOD, CYCLE, BONUS) VALUES ('E001', '202206', '1', 300.75), "
                            "('E001', '202212', '1', 3000), ('E001', '202303', '1', 2000), ('E001', '202401', '1', 999)"));
        exec(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, ADD_WAGES, ADD_FROM_DATE, ADD_TO_DATE, ADD_PAY_DATE, "
                            "ER_REFUND, ER_INT, REFUND_ER_DATE, EE_REFUND, EE_INT, REFUND_EE_DATE) VALUES ('E001', "
                            "'2022', 1234.50, '2022-01-01', '2022-12-31', '2023-01-15', 100, 2.5, '2022-06-30', 50, "
                            "1.2, '2022-06-30')"));
    }

    // Both paths are needed, because write() runs the IR8A writer before the IR8S writer.
    IncomeTaxRunOptions options()
    {
        IncomeTaxRunOptions o;
        o.Ir8aFile = dir.filePath(QStringLiteral("IR8A.TXT"));
        o.Ir8sFile = dir.filePath(QStringLiteral("IR8S.TXT"));
        o.RunDate = QDate(2023, 1, 3);
        return o;
    }

    Written write(const IncomeTaxRunOptions& o)
    {
        Written w;
        // Both writers run inside the one callback, so they see the same employees, options and
        // feedback. A cancel step therefore counts the IR8A employee too.
        static_cast<WrittenFile&>(w) = RunWriter(o, o.Ir8sFile, [&](const IncomeTaxWriter& in) {
            // The IR8A file's own rows are not this writer's.
            IncomeTaxErrorLog ir8aLog(*conn, QStringLiteral("MASTER"));
            const IncomeTaxFileResult ir8a =
                WriteIr8aFile(IncomeTaxWriter{in.dm, in.employees, in.options, ir8aLog, in.feedback});
            EXPECT_TRUE(ir8a.IsOk()) << ir8a.Message.toStdString();
            QFile a(o.Ir8aFile);
            if (a.open(QIODevice::ReadOnly))
                w.ir8aDetail = RecordsOf(a.readAll()).value(1);
            // Only this result is returned to RunWriter; the IR8A result is checked on the spot
            // above.
            return WriteIr8sFile(in);
        });
        return w;
    }
    Written write() { return write(options()); }
};

} // namespace

TEST_F(Ir8sWriter, FixtureEmployeeGivesTheReviewedFile)
{
    AddFixtureFigures();
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    // Header and one detail record: unlike the IR8A file, this one has no trailer.
    ASSERT_EQ(w.records.size(), 2);
    EXPECT_TRUE(w.records[0].startsWith("0320227201912345K  TAN AH KOW"));
    EXPECT_EQ(w.at(0, 220, 9), "O20230103");
    EXPECT_EQ(w.at(0, 259, 10), "IR8S      ");
    EXPECT_TRUE(w.records[1].startsWith("11S1234567D   LIM MEI LING"));
    // March: -350.40 is cut to 350 and written without its sign.
    EXPECT_EQ(w.at(1, 95 + 2 * 54, 27), "000035000000005900000007000");
    // June: the month's own bonus 300.75 taken away as 300; December: 10000 - 3000 + 2000, the 2024
    // bonus lies beyond the assessment year.
    EXPECT_EQ(w.at(1, 95 + 5 * 54 + 27, 18), "000050000000013600");
    // December starts at 95 + 11 * 54 = 689, and its additional wage lies 27 places further: 10000
    // - 3000 + 2000 = 9000, written with two decimal digits.
    EXPECT_EQ(w.at(1, 716, 9), "000900000");
    // The year's totals in whole dollars, added from the monthly figures as written: additional
    // wages 500 + 9000 = 9500, and the employer's share of them 136 + 1700 = 1836.
    EXPECT_EQ(w.at(1, 743, 42), QStringLiteral("0000350") + "0000059" + "0000070" + "0009500" + "0001836" + "0000000");
    EXPECT_EQ(w.at(1, 785, 20), QString(18, ' ') + "YY");
    EXPECT_EQ(w.at(1, 805, 14), "       0000250");
    // The first of three refund slots, 75 places each. Its amounts are rounded, not cut like the
    // monthly ones: 1234.50 gives 1235, 2.5 gives 3 and 1.2 gives 1.
    EXPECT_EQ(w.at(1, 819, 75), QStringLiteral("0001235") + "20220101" + "20221231" + "20230115" + "0000100" +
                                    "0000003" + "20220630" + "0000050" + "0000001" + "20220630");
    // The two unused slots keep their full width, with zeros for amounts and blanks for dates.
    EXPECT_EQ(w.at(1, 894, 150), ("0000000" + QString(24, ' ') + "00000000000000" + QString(8, ' ') +
                                  "00000000000000" + QString(8, ' '))
                                     .repeated(2));
    EXPECT_EQ(w.records[1].size(), 1200);
    EXPECT_EQ(w.result.CountLabel, "Total IR8S Employee Count : 1");
    // mid() counts from 0, so this is position 397 of the IR8A record.
    EXPECT_EQ(w.ir8aDetail.mid(396, 1), "Y");
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::Ir8s, w.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("submission/ir8s-fixture.txt"), w.bytes));

    IncomeTaxRunOptions amendment = options();
    amendment.Batch = QStringLiteral("A");
    EXPECT_EQ(write(amendment).at(0, 220, 1), "A");
}

namespace {

// The expectation written applies twice: to the employee's presence in the IR8S file and to the
// "Y" in the IR8A record.
struct Membership {
    const char* name;
    std::vector<const char*> sql;
    bool written;
};

} // namespace

TEST_F(Ir8sWriter, MembershipAgreesWithTheIr8aIndicator)
{
    // A refund counts by being different from zero, so -96 is enough, and so does a variance of
    // 12. Without pay rows the overseas start date decides: the fixture's VOLEMPEE of 250.90 is
    // still there in the case with no changes, and the employee is left out all the same.
    const std::vector<Membership> cases = {
        {"refund with only an employee amount",
         {"UPDATE IR8AR SET VOLEMPEE = 0", "INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE) VALUES ('E001', '202203', '1')",
          "INSERT INTO IRREFUND (EMPCODE, YEAR1, EE_REFUND) VALUES ('E001', '2022', -96)"},
         true},
        {"pay with nothing to report",
         {"UPDATE IR8AR SET VOLEMPEE = 0", "INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE) VALUES ('E001', '202203', '1')"},
         false},
        {"pay with a variance only",
         {"UPDATE IR8AR SET VOLEMPEE = 0, VARIANCE = 12", "INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE) VALUES ('E001', '202203', '1')"},
         true},
        {"no pay and an overseas start date",
         {"INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, OVERSEA_FROM) VALUES "
          "('E001', '2022', 'O', 'O', '2022-04-01')"},
         true},
        {"no pay and no overseas start date", {}, false},
        {"IR8S rows from January and nothing to report",
         {"INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE) VALUES ('E001', '202201', 4000), ('E001', '202202', 4000)"},
         false},
        {"IR8S rows without January and an overseas start date",
         {"INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE) VALUES ('E001', '202202', 4000)",
          "INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, OVERSEA_FROM) VALUES "
          "('E001', '2022', 'O', 'O', '2022-04-01')"},
         true},
    };
    for (const Membership& c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction undoCase(*conn);
        for (const char* sql : c.sql)
            exec(QString::fromLatin1(sql));
        const Written w = write();
        ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
        EXPECT_EQ(w.exists, c.written);
        // There is no file with a header alone: either header and detail are written or nothing
        // is.
        EXPECT_EQ(w.records.size(), c.written ? 2 : 0);
        EXPECT_EQ(w.result.Count, c.written ? 1 : 0);
        // The indicator must follow the file in both directions, or the IR8A record would announce
        // an IR8S record that is not there, or the reverse.
        EXPECT_EQ(w.ir8aDetail.mid(396, 1), c.written ? "Y" : " ");
        undoCase.rollback();
    }
}

TEST_F(Ir8sWriter, NobodyQualifyingLeavesNoFileAndCountsZero)
{
    // The pay row is there but VOLEMPEE is set to 0 and there is no refund or variance, so the
    // employee has nothing to report.
    exec(QStringLiteral("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE) VALUES ('E001', '202203', '1')"));
    exec(QStringLiteral("UPDATE IR8AR SET VOLEMPEE = 0"));
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk());
    EXPECT_FALSE(w.exists);
    EXPECT_EQ(w.result.CountLabel, "Total IR8S Employee Count : 0");
}

TEST_F(Ir8sWriter, FiguresComeFromIr8sRowsOnlyWhenJanuaryHasOne)
{
    AddFixtureFigures();
    // A row for February alone is ignored as a whole: March still shows 350 from YTDEMPL, and
    // February stays zero instead of 4100.
    exec(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE) VALUES ('E001', '202202', 4100.80)"));
    Written w = write();
    EXPECT_EQ(w.at(1, 95 + 2 * 54, 9), "000035000");
    EXPECT_EQ(w.at(1, 95 + 1 * 54, 9), "000000000");

    // With a January row the IR8S table replaces all twelve months, not just those it has. March
    // and December fall to zero although YTDEMPL has figures for them, and the total is 4000 +
    // 4100 = 8100.
    exec(QStringLiteral("INSERT INTO IR8S (EMPCODE, PERIOD, CPFOWWAGE) VALUES ('E001', '202201', 4000)"));
    w = write();
    EXPECT_EQ(w.at(1, 95, 9), "000400000");
    EXPECT_EQ(w.at(1, 95 + 1 * 54, 9), "000410000");
    EXPECT_EQ(w.at(1, 95 + 2 * 54, 9), "000000000");
    EXPECT_EQ(w.at(1, 716, 9), "000000000");
    EXPECT_EQ(w.at(1, 743, 7), "0008100");
}

TEST_F(Ir8sWriter, PermanentResidentFlagsAndPaymentInLieu)
{
    AddFixtureFigures();
    // One day before the date in SetUp. Both flags turn blank although FUND_LEVY still holds
    // PR_ER, so the date is what decides whether they are filled.
    exec(QStringLiteral("UPDATE EMPLOYEE SET PR_APPROVE_DATE = '2019-12-31' WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("UPDATE IR8AR SET VARIANCE = 5"));
    Written w = write();
    EXPECT_EQ(w.at(1, 803, 9), "  0000000");

    // The date qualifies again, so the first flag is "Y", and the empty FUND_LEVY turns the second
    // into "N". The payment in lieu that follows is cut from 1500.99 to 1500.
    exec(QStringLiteral("UPDATE EMPLOYEE SET PR_APPROVE_DATE = '2021-05-01', FUND_LEVY = '' WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("UPDATE IR8AR SET PAYMENT_IN_LIEU = 1500.99"));
    w = write();
    EXPECT_EQ(w.at(1, 803, 9), "YN0001500");
}

TEST_F(Ir8sWriter, AFourthRefundIsLoggedAndNotWritten)
{
    // Amounts of 10, 20, 30 and 40 tell the slots apart. The employer's refund starts 31 places
    // into a slot, after the wages (7) and three dates (24), and the third slot begins at 819 +
    // 150.
    for (int i = 1; i <= 4; ++i)
        exec(QStringLiteral("INSERT INTO IRREFUND (EMPCODE, YEAR1, ER_REFUND) VALUES ('E001', '2022', :A)"), {{"A", i * 10}});
    const Written w = write();
    ASSERT_EQ(w.records.size(), 2);
    EXPECT_EQ(w.at(1, 819 + 31, 7), "0000010");
    EXPECT_EQ(w.at(1, 819 + 150 + 31, 7), "0000030");
    // The surplus refund costs only its own slot: the record is still written with the first
    // three.
    EXPECT_EQ(w.logged, QStringList{"Employee E001 has more than 3 CPF refund records; the 4th and later are not written!"});
}

TEST_F(Ir8sWriter, ApiModeMarksTheWrittenEmployeeAndACancelLeavesNoFile)
{
    AddFixtureFigures();
    // The mark starts at 0, so the 1 read back below comes from the writer.
    exec(QStringLiteral("INSERT INTO IRASAPI_TEMP (BATCH_NO, USERID, EMPCODE, BATCH_IND, IR8S, IR8ATYPE) VALUES "
                        "(5, 'MASTER', 'E001', 'O', 0, 'C')"));
    IncomeTaxRunOptions api = options();
    api.ApiMode = true;
    api.ApiBatchNo = 5;
    const Written w = write(api);
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_EQ(w.result.Count, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT IR8S FROM IRASAPI_TEMP WHERE EMPCODE = 'E001'")), QStringList{"1"});

    // The first step is the IR8A file's one employee, the second the IR8S file's.
    feedback.steps = 0;
    feedback.stopAtStep = 2;
    // This run uses the ordinary options but the same path as the one before, so the check also
    // shows that the earlier file is not left in place after a cancel.
    const Written cancelled = write();
    EXPECT_TRUE(cancelled.result.IsCancelled());
    EXPECT_FALSE(cancelled.exists);
}
