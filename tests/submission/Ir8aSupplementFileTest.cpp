// The IR8A supplementary writer alone, on the demo company with one fixture employee E001 who has an
// IR8AR row of the run's kind and one of type "L" (no generation runs).
#include "WriterFixture.h"
#include "submission/Ir8aSupplementFile.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"

namespace {

// Works on income year 2021, the year before that of the IR8A tests. The employee has two IR8AR
// rows whose amounts differ, which makes it visible from which of them a figure was taken.
class SupplementWriter : public WriterFixture {
protected:
    void SetUp() override
    {
        // An empty payer leaves a blank in the header after "03202108". Only the 1997 declaration
        // date is filled, so the expected 20211201 cannot come from the 1998 column.
        SetUpCompany(QStringLiteral("COMPANY_TYPE = '3', PAYER_ID = '', AUTHORISED_PERSON = 'Tan Ah Kow', "
                                    "\"1997_BONUS_DECLARED\" = '2021-12-01', \"1998_BONUS_DECLARED\" = NULL, "
                                    "COMM_PAYMENT = 'M', DIRECTOR_APPROVAL = '2022-03-01'"));
        if (HasFatalFailure())
            return;
        // XX is removed and not inserted again: a nationality without a NAT row must give "999" at
        // position 251, and here nothing is logged for it.
        exec(QStringLiteral("DELETE FROM CODE WHERE CATEGORY IN ('NAT', 'OCU') AND CODE IN ('XX', 'SWENG')"));
        exec(QStringLiteral("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'SWENG', 'Software Engineer')"));
        exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E001'"));
        ReplaceFixtureEmployee(
            QStringLiteral(
                "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, ADDR1, POSTAL_CODE, NATIONAL_CODE, SEX, DOB, HIRED_DATE, "
                "TERMINATION_DATE, BANK_ID, OCCUPATION_CODE) VALUES ('E001', 'Lim Mei Ling', 'S1234567D', '12 Kampong Lane', "
                "'123456', 'XX', 'F', '1985-02-14', '2015-03-15', '2022-04-30', '7171', 'SWENG')"),
            QStringLiteral("SWENG"));
        // The row that must not be used. If its gross wage of 100 were added, the total would be
        // 6300 instead of 6200.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE) VALUES "
                            "('MASTER', 'E001', 'C', 'O', 100)"));
        // Cut to whole dollars, the income is 1000 + 5000 - 100 + 300 = 6200. MOSQ, FUNDAMT, LIPD,
        // PENSIONAMT, VARIANCE and TRANSAMT are filled as well, to show that they add nothing to
        // the trailer's totals.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, BONUS, DIRECTORFEE, TOTAL, "
                            "CPFEE, MOSQ, FUNDAMT, LIPD, PENSIONAMT, VARIANCE, TRANSAMT) VALUES ('MASTER', 'E001', 'L', "
                            "'O', 1000.90, 5000.50, -100, 300, 200.70, 2, 3, 4, 50, 60, 70)"));
    }

    using Written = WrittenFile;

    Written write()
    {
        IncomeTaxRunOptions o;
        o.SupplementFile = dir.filePath(QStringLiteral("SUPP.TXT"));
        o.RunDate = QDate(2023, 1, 3);
        return RunWriter(o, o.SupplementFile, [](const IncomeTaxWriter& in) { return WriteIncomeTaxSupplementFile(in); });
    }
};

} // namespace

TEST_F(SupplementWriter, TypeLRowGivesTheReviewedFile)
{
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    ASSERT_EQ(w.records.size(), 3);
    EXPECT_TRUE(w.records[0].startsWith("03202108 201912345K  TAN AH KOW"));
    EXPECT_EQ(w.at(1, 251, 3), "999");
    EXPECT_EQ(w.at(1, 263, 9), "000006200");
    // The full year 2021: the hired date lies before it and the termination date, 30 April 2022,
    // after it.
    EXPECT_EQ(w.at(1, 272, 16), "2021010120211231");
    // Of these four deductions only CPFEE is written, 200.70 cut to 200; the others stay zero
    // although MOSQ and FUNDAMT have amounts in the row.
    EXPECT_EQ(w.at(1, 288, 22), QStringLiteral("00000") + "00000" + "0000200" + "00000");
    EXPECT_EQ(w.at(1, 346, 36), QString(36, '0'));
    EXPECT_EQ(w.at(1, 383, 1), " ");
    EXPECT_EQ(w.at(1, 385, 15), QString(15, ' '));
    // The second amount is TRANSAMT with two decimal digits: 70 becomes 00000007000.
    EXPECT_EQ(w.at(1, 428, 22), "00000000000" "00000007000");
    EXPECT_EQ(w.at(1, 494, 55), QString(55, '0'));
    EXPECT_EQ(w.at(1, 560, 7), "0000000");
    // A leaver of the income year: the hired date, and no date of cessation.
    EXPECT_EQ(w.at(1, 597, 16), "20150315        ");
    // The 1997 declaration date, and the approval date of a director fee below zero.
    EXPECT_EQ(w.at(1, 613, 16), "2021120120220301");
    EXPECT_EQ(w.at(1, 749, 1), " ");
    // The total of the director fee is negative. Its sign sits in the last digit, where "}" stands
    // for a 0 with a minus: -100 in twelve places is "00000000010}".
    EXPECT_EQ(w.records[2], QStringLiteral("21     ") + "000000006200" + "000000001000" + "000000005000" +
                                "00000000010}" + "000000000300" + QString("000000000000").repeated(4) +
                                "000000000200" + QString("000000000000").repeated(2) + QString(1049, ' '));
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Supplement Employee Count : 1");
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::Ir8aSupplement, w.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("submission/ir8a-supplement-fixture.txt"), w.bytes));
}

TEST_F(SupplementWriter, WithoutATypeLRowTheFileIsRemovedAndCountsZero)
{
    // The row of type C stays and must not bring the employee into this file. Having nothing to
    // write is a success, with a count of zero and no file left behind.
    exec(QStringLiteral("DELETE FROM IR8AR WHERE TYPE = 'L'"));
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk());
    EXPECT_FALSE(w.exists);
    EXPECT_EQ(w.result.CountLabel, "Total IR8A Supplement Employee Count : 0");
}

TEST_F(SupplementWriter, StillEmployedAndDirectorFeeWithoutApprovalDate)
{
    // Without a termination date the hired date at 597 disappears, so it is written for the leaver
    // only. The second update removes the approval date while the fee of -100 remains: a negative
    // fee still requires the date, so the field is blank and a row is logged.
    exec(QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = NULL WHERE EMP_NO = 'E001'"));
    exec(QStringLiteral("UPDATE IR8APARA SET DIRECTOR_APPROVAL = NULL WHERE YEAR = '2022'"));
    const Written w = write();
    ASSERT_EQ(w.records.size(), 3);
    EXPECT_EQ(w.at(1, 597, 8), QString(8, ' '));
    EXPECT_EQ(w.at(1, 621, 8), QString(8, ' '));
    EXPECT_EQ(w.logged, QStringList{"Employee E001 Date of approval of director fee cannot be blank!"});
}
