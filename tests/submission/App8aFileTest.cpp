// The Appendix 8A writer alone, on the demo company with one fixture employee E001, its IR8AR row
// with benefits in kind and the IRDX8A rows each test inserts (no generation runs).
#include "App8Fixture.h"
#include "submission/App8aFile.h"
#include "submission/DataModule4.h"
#include "submission/GenerateIncomeTaxFiles.h"
#include "submission/IncomeTaxErrorLog.h"
#include "submission/SubmissionEmployee.h"
#include "support/GoldenFile.h"
#include "support/IncomeTaxLayoutChecker.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using Written = WrittenFile;

// Each test inserts its IRDX8A rows and then calls write(), which runs the writer through
// RunWriter and hands back the result, the logged messages and the records. The tests read a
// record with at(record, position, width).
class App8aWriter : public App8Fixture {
protected:
    void SetUp() override
    {
        // The benefits in kind must not be zero: an employee at 0 is passed over, as the last case
        // of WithoutAWrittenRowThereIsNoFile shows.
        SetUpFixture(QStringLiteral("9"), QStringLiteral("5000"));
        // A fatal assertion inside SetUpFixture only returns from that function, so the failure
        // has to be asked for here before more SQL runs.
        if (HasFatalFailure())
            return;
        // Record counts and positions in the tests hold only when the table starts empty.
        exec(QStringLiteral("DELETE FROM IRDX8A"));
        o.App8aFile = dir.filePath(QStringLiteral("APP8A.TXT"));
    }

    // An IRDX8A row of E001 for the year, REC_ID and document "O"; `columns` and `values` add to it.
    void insertRow(int recCountId, const QString& columns, const QString& values)
    {
        // The text goes into the SQL as it stands, so string values bring their own quotes, and
        // columns and values must agree in order and number. The leading comma is added only to a
        // part that is not empty.
        exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REC_COUNT_ID%1) VALUES "
                            "('E001', '2022', 'O', 'O', %2%3)")
                 .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
                 .arg(recCountId)
                 .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }

    Written write(const QString& kind = QStringLiteral("C"))
    {
        return RunWriter(o, o.App8aFile,
                         [&kind](const IncomeTaxWriter& in) { return WriteIncomeTaxApp8aFile(in, kind); });
    }

    // With a file already in place, a later check that none exists proves removal and not merely
    // that nothing was created.
    void leaveOldFile()
    {
        // The QFile closes when the function returns, so the text is on disk before the writer
        // runs.
        QFile old(o.App8aFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
};

// Values pair by position with rentedFlatColumns: furniture value 0, furniture rent 24000, hotel
// cost 1000 against 1500 paid.
const QString rentedFlat = QStringLiteral(
    "'12 Kampong Lane #05-11', 'Riverside Garden Tower', 'Singapore', '123456', '2022-01-01', '2022-12-31', 365, 0, 0, "
    "0, 24000, 1000, 1500, 'y'");
// The golden file test extends this list and supplies its own values, so a change of order here
// must be made there too.
const QString rentedFlatColumns = QStringLiteral(
    "ADDR1, ADDR2, ADDR3, POSTAL, OCCP_FROM, OCCP_TO, NO_OF_DAY, NO_OF_EMP_SHARE, OVERWRITE, FURNITURE_VALUE, "
    "FURNITURE_RENT, HOTEL_ACCOMMODATION, HOTEL_AMT, QHQ_STATUS");

} // namespace

TEST_F(App8aWriter, EachResidenceRowGivesADetailWithItsFields)
{
    insertRow(1, rentedFlatColumns, rentedFlat);
    insertRow(2,
              QStringLiteral("ADDR1, POSTAL, NO_OF_DAY, NO_OF_EMP_SHARE, \"AV/RENT_EMPLOYER\", FURNITURE_INDICATOR, "
                             "FURNITURE_VALUE, \"AV/RENT_EMPLOYEE\", AVRENT_EMPLOYEE1, RESIDENCE_VALUE, QHQ_STATUS, "
                             "LIFE_INSURANCE, LIFE_INSURANCE1, DRIVER, UPKEEP, SERVANT"),
              QStringLiteral("'8 Orchard Rise', '654321', 100, 2, 36500, 'P', 1200, -300, 50.5, 5870, 'N', 10, 20.25, "
                             "100, 1, 2"));
    // A second address without a residence value or a first line is not a residence.
    insertRow(2, QStringLiteral("ADDR2, RESIDENCE_VALUE"), QStringLiteral("'Unused', 0"));

    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    // One header and two details; the third inserted row gives no record, and there is no trailer.
    ASSERT_EQ(w.records.size(), 3);
    for (const QString& record : w.records)
        EXPECT_EQ(record.size(), 700);
    EXPECT_TRUE(w.records[0].startsWith("092022" "7201912345K  TAN AH KOW"));
    EXPECT_EQ(w.at(0, 220, 9), "O20230103");
    EXPECT_EQ(w.at(0, 229, 40), QString(30, ' ') + "A8A       ");

    EXPECT_TRUE(w.records[1].startsWith("11S1234567D   LIM MEI LING"));
    // The address comes out in upper case on three lines of 30, the postal code following the
    // third address line after one blank.
    EXPECT_EQ(w.at(1, 95, 90), QStringLiteral("12 KAMPONG LANE #05-11").leftJustified(30) +
                                   QStringLiteral("RIVERSIDE GARDEN TOWER").leftJustified(30) +
                                   QStringLiteral("SINGAPORE 123456").leftJustified(30));
    EXPECT_EQ(w.at(1, 185, 19), "2022010120221231365");
    EXPECT_EQ(w.at(1, 204, 11), "00000000000");
    // Furniture rent of 24000.00, then the total, which is the same because the row has no annual
    // value and a furniture value of 0. Amounts are in cents without a point.
    EXPECT_EQ(w.at(1, 225, 18), "002400000002400000");
    // Hotel cost 1000.00, paid 1500.00, and the difference of -500.00. A negative amount carries
    // its sign in the last character: "}" is a final 0 with a minus, so 00005000} reads as -50000
    // cents.
    EXPECT_EQ(w.at(1, 297, 27), "000100000000150000" "00005000}");
    // The lower-case 'y' of this row comes out blank, while the 'N' of the second row is written.
    EXPECT_EQ(w.at(1, 339, 1), " ");
    // The hotel difference is the only benefit in this row, so the total is negative as well.
    EXPECT_EQ(w.at(1, 430, 9), "00005000}");

    // ADDR2 and ADDR3 are NULL here, and each leaves its separating blank, hence three blanks
    // before the postal code.
    EXPECT_EQ(w.at(2, 95, 30), QStringLiteral("8 ORCHARD RISE   654321").leftJustified(30));
    EXPECT_EQ(w.at(2, 185, 16), QString(16, ' '));
    EXPECT_EQ(w.at(2, 201, 3), "100");
    // Two sharing employees, then the annual value for the stay: 36500 x 100 / 365 = 10000, halved
    // to 5000.00.
    EXPECT_EQ(w.at(2, 204, 11), "02000500000");
    EXPECT_EQ(w.at(2, 215, 10), "P000120000");
    // A furniture rent that is NULL is written as blanks, not as zeros.
    EXPECT_EQ(w.at(2, 225, 9), QString(9, ' '));
    // 5000 + 1200 furniture = 6200.00; the employee's rent is 300 + 50.50 = 350.50, the minus of
    // -300 being dropped; 5870.00 is the stored RESIDENCE_VALUE, not the difference of 5849.50.
    EXPECT_EQ(w.at(2, 234, 27), "000620000" "000035050" "000587000");
    // Driver, upkeep and servant; their sum; the two halves of the life insurance pair.
    EXPECT_EQ(w.at(2, 270, 27), "000010000" "000000300" "000010300");
    EXPECT_EQ(w.at(2, 339, 1), "N");
    EXPECT_EQ(w.at(2, 349, 9), "000003025");
    // 5870.00 residence + 103.00 driver, upkeep and servant + 30.25 life insurance = 6003.25.
    EXPECT_EQ(w.at(2, 430, 9), "000600325");

    // The count is of detail records, not of persons: E001 alone gives 2.
    EXPECT_EQ(w.result.Count, 2);
    EXPECT_EQ(w.result.CountLabel, "Total AP8A Employee Count : 2");
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::App8a, w.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
}

TEST_F(App8aWriter, FixtureEmployeesGiveTheReviewedFile)
{
    // E001: a rented flat with every benefit pair, amounts with cents and a fourth decimal; then a
    // shared furnished residence with a hotel stay paid beyond its cost; then a second address that
    // is no residence.
    insertRow(1,
              rentedFlatColumns + QStringLiteral(
                  ", \"AV/RENT_EMPLOYEE\", AVRENT_EMPLOYEE1, RESIDENCE_VALUE, PUBLICUTILITIES, SUITCASE, TEL, PAGER, "
                  "GOLFBAG, CAMERA, DRIVER, UPKEEP, SERVANT, COST_OF_HOME, HOME_LEAVE_PASSAGE, HOME_PASSAGE_SELF, "
                  "HOME_PASSAGE_WIFE, HOME_PASSAGE_CHILD, INTEREST_PAYMENT, INTEREST_PAYMENT1, LIFE_INSURANCE, "
                  "LIFE_INSURANCE1, FREE_HOLIDAY, FREE_HOLIDAY1, EDUCATIOANL_EXPENSE, EDUCATIOANL_EXPENSE1, "
                  "NON_MONETORY_AWARD, NON_MONETORY_AWARD1, OTHER_BENEFIT, CLUD_FEE, CLUD_FEE1, ASSET_GAIN, "
                  "ASSET_GAIN1, VEHICLE_COST, VEHICLE_COST1, CAR_BENEFIT, CAR_BENEFIT1, OTHER_BENEFIT1"),
              QStringLiteral("'12 Kampong Lane #05-11', 'Riverside Garden Tower', 'Singapore', '123456', '2022-01-01', "
                             "'2022-12-31', 365, 0, 0, 0, 24000, 0, 0, 'Y', -1200.4, 100, 22899.6, 1234.56, 10, "
                             "20.01, 0.99, 5, 7.5, 0, 300, 450.25, 800.1, 199.9, 1, 1, 2, 100, 0.5, 10.125, 0, 0, "
                             "250, 3000, 0, 40, 60, 5, 0, 1500.75, 0, 0, 18000, 2000, 0, 4321.09, 0.01"));
    // 23 September to 31 December is 100 days, so the annual value is again 5000.00, and the hotel
    // difference is -500.00.
    insertRow(2,
              QStringLiteral("ADDR1, POSTAL, OCCP_FROM, OCCP_TO, NO_OF_DAY, NO_OF_EMP_SHARE, \"AV/RENT_EMPLOYER\", "
                             "FURNITURE_INDICATOR, FURNITURE_VALUE, RESIDENCE_VALUE, HOTEL_ACCOMMODATION, HOTEL_AMT, "
                             "QHQ_STATUS"),
              QStringLiteral("'8 Orchard Rise', '654321', '2022-09-23', '2022-12-31', 100, 2, 36500, 'P', 1200, 5870, "
                             "1000, 1500, 'N'"));
    // Neither a first line of blanks nor a driver amount of 99 makes the row a residence.
    insertRow(2, QStringLiteral("ADDR1, RESIDENCE_VALUE, DRIVER"), QStringLiteral("'  ', 0, 99"));

    // E002: no NRIC (a lower-case "s" is not one), known by a passport with a "/"; an overwritten
    // annual value with furniture rent beside it; a first address line of 30 characters without blanks.
    exec(QStringLiteral("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, PASSPORT_NO, SEX, DOB, HIRED_DATE) VALUES "
                        "('E002', 'Ahmad bin Ismail', 's7654321a', 'E12/345678', 'M', '1979-07-01', '2020-01-01')"));
    exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E002', 'MASTER')"));
    exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, VALUEINKIND) VALUES "
                        "('MASTER', 'E002', 'C', 'O', 80000, 12000.5)"));
    // insertRow writes for E001 only, so the row of E002 is inserted directly.
    exec(QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REC_COUNT_ID, ADDR1, ADDR2, POSTAL, "
                        "NO_OF_DAY, NO_OF_EMP_SHARE, OVERWRITE, \"AV/RENT_EMPLOYER\", FURNITURE_RENT, RESIDENCE_VALUE, "
                        "QHQ_STATUS) VALUES ('E002', '2022', 'O', 'O', 1, 'Abcdefghijklmnopqrstuvwxyz1234', 'Blk 5', "
                        "'098765', 365.9, 1, 1, 12000.5, 500, 12000.5, 'y')"));

    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    EXPECT_TRUE(w.logged.isEmpty()) << w.logged.join('\n').toStdString();
    // Two residences of E001 and one of E002.
    EXPECT_EQ(w.result.CountLabel, "Total AP8A Employee Count : 3");
    // The layout check does not depend on the golden file, so a golden file renewed from badly
    // laid out output would still fail here.
    const auto problems = testing_support::CheckIncomeTaxFile(testing_support::IncomeTaxFile::App8a, w.bytes);
    EXPECT_TRUE(problems.empty()) << testing_support::DescribeLayoutProblems(problems).toStdString();
    EXPECT_TRUE(testing_support::matchesGoldenFile(QStringLiteral("submission/app8a-fixture.txt"), w.bytes));
}

TEST_F(App8aWriter, SpecialCharactersInTheResidentialAddressAreLoggedOnceAndDropped)
{
    insertRow(1, QStringLiteral("ADDR1, POSTAL"), QStringLiteral("'12 Kampong\u2019s Lane', '123456'"));
    const Written w = write();
    ASSERT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
    // Comparing the whole list also fails on a second message. The logged value keeps the original
    // case and the character itself.
    EXPECT_EQ(w.logged, QStringList{QStringLiteral("Employee : E001 Fieldname : Residential Address Value : "
                                                   "12 Kampong\u2019s Lane 123456 - Invalid special character found! "
                                                   "(file APP8A.TXT)")});
    // The character is removed without a blank in its place, so the letters around it close up.
    EXPECT_EQ(w.at(1, 95, 30), QStringLiteral("12 KAMPONGS LANE   123456").leftJustified(30));
}

TEST_F(App8aWriter, WithoutAWrittenRowThereIsNoFile)
{
    insertRow(1, rentedFlatColumns, rentedFlat);
    struct Case {
        const char* name;
        const char* kind;
        const char* sql;
        const char* label;
    };
    // The cases run in order on one database and their changes add up: the third still has no
    // IRDX8A rows. The label is empty when no employee qualifies, but shows 0 when one qualifies
    // and has no row.
    const Case cases[] = {
        {"kind L", "L", nullptr, ""},
        {"benefits but no Appendix 8A row", "C", "DELETE FROM IRDX8A", "Total AP8A Employee Count : 0"},
        {"nobody with benefits in kind", "C", "UPDATE IR8AR SET VALUEINKIND = 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sql)
            exec(QString::fromLatin1(c.sql));
        // Needed on each pass, since the pass before has removed the file.
        leaveOldFile();
        const Written w = write(QString::fromLatin1(c.kind));
        EXPECT_TRUE(w.result.IsOk()) << w.result.Message.toStdString();
        EXPECT_FALSE(w.exists);
        EXPECT_EQ(w.result.CountLabel, QString::fromLatin1(c.label));
    }
}

TEST_F(App8aWriter, CancelledLeavesNoFile)
{
    // Without the cancellation this row would give a file, so its absence comes from the stop.
    insertRow(1, rentedFlatColumns, rentedFlat);
    feedback.stopAtStep = 1;
    const Written w = write();
    EXPECT_TRUE(w.result.IsCancelled());
    EXPECT_FALSE(w.exists);
}
