/*
 * Checks the arithmetic of share option gains, the import that replaces a year's share rows in
 * APPD8B, and the operations that add, recalculate and delete groups of them. The gain tests call
 * pure functions and need no database. The others start from three known APPD8B rows, write a
 * workbook or text file into a temporary folder, import it over the fixture's connection and read
 * the table back. Company mode, selected company and access filter travel in the shared context,
 * so a test sets them before it imports. A refused file has to leave the table exactly as it was,
 * which the tests check by comparing a snapshot taken before with one taken after.
 */
#include "maintenance/ShareImport.h"
#include "maintenance/ShareOptions.h"
#include "platform/xls/WorkbookWriter.h"
#include "MaintenanceDemo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace maintenance;

namespace {

// The cases fix how a gain is split. For A_ESOP all of it, (exercise value - price) x shares, is
// taxable and nothing is exempt. For B_EESOP and C_CSOP the part up to the grant value, (grant
// value - price) x shares, is the NQTE amount and the rise after the grant, (exercise value -
// grant value) x shares, is exempt. The SOG amount is the sum of both.
TEST(ShareGainsTest, AmountsAreExactCentsCutTowardZero)
{
    // In the first two cases 0.23456 x 100 is 23.456, cut to 23.45, and the same loss gives
    // -23.45, not -23.46 as rounding down would. For B_EESOP (3.5 - 2.25) x 1000 is 1250 exempt,
    // (2.25 - 1.1) x 1000 is 1150, together 2400. In the D_ERIS case price and grant value are
    // equal, so the whole 2.7 x 2000 = 5400 is exempt.
    const struct {
        const char* type;
        double price, atGrant, atExercise, shares;
        const char* exempt;
        const char* nqte;
        const char* sog;
    } cases[] = {
        {"A_ESOP", 1, 0, 1.23456, 100, "0.00", "23.45", "23.45"},
        {"A_ESOP", 1.23456, 0, 1, 100, "0.00", "-23.45", "-23.45"},
        {"B_EESOP", 1.1, 2.25, 3.5, 1000, "1250.00", "1150.00", "2400.00"},
        {"C_CSOP", 1.1, 2.25, 3.5, 1000, "1250.00", "1150.00", "2400.00"},
        {"D_ERIS", 0.5, 0.5, 3.2, 2000, "5400.00", "0.00", "5400.00"},
        // The exact product 0.0099999 is rounded to four decimals before the cents are cut.
        {"A_ESOP", 1, 0, 1.00001, 999.99, "0.00", "0.01", "0.01"},
        // Prices are taken at five decimals, half away from zero.
        {"A_ESOP", 1.000005, 0, 2, 100000, "0.00", "99999.00", "99999.00"},
        {"B_EESOP", 1, 0.123455, 0.123455, 1, "0.00", "-0.87", "-0.87"},
    };
    for (const auto& c : cases) {
        const auto amounts = ComputeShareAmounts(QString::fromLatin1(c.type), c.price, c.atGrant, c.atExercise, c.shares);
        ASSERT_TRUE(amounts) << c.type;
        // Amounts are compared as text with two decimals, so a difference of one cent shows. In
        // the last case 0.123455 becomes 0.12346, and 0.12346 - 1 = -0.87654 is cut to -0.87.
        EXPECT_EQ(amounts->exempt.toString(2).toStdString(), c.exempt) << c.type << " " << c.atExercise;
        EXPECT_EQ(amounts->grossNqte.toString(2).toStdString(), c.nqte) << c.type << " " << c.atExercise;
        EXPECT_EQ(amounts->grossSog.toString(2).toStdString(), c.sog) << c.type << " " << c.atExercise;
    }
    // A kind without a gain, such as the remarks row REM, gives an empty result rather than zero
    // amounts, so a caller has to test the result before reading it.
    EXPECT_FALSE(ComputeShareAmounts(QStringLiteral("REM"), 1, 1, 2, 10));
    // A gain beyond the currency range is an error, never a saturated amount.
    for (const char* type : {"A_ESOP", "B_EESOP"}) {
        // 9e9 x 9e9 is 8.1e19. With price and grant value 0 it falls in the taxable part for
        // A_ESOP and in the exempt part for B_EESOP, so both parts are tried.
        const auto huge = ComputeShareAmounts(QString::fromLatin1(type), 0, 0, 9e9, 9e9);
        // An overflow still returns a result and reports itself in its error text, so a caller
        // that tests only for an empty result would miss it.
        ASSERT_TRUE(huge) << type;
        EXPECT_FALSE(huge->error.isEmpty()) << type << " " << huge->grossSog.toString(2).toStdString();
    }
    EXPECT_TRUE(ComputeShareAmounts(QStringLiteral("A_ESOP"), 1, 0, 2, 1000)->error.isEmpty());
    // The result also names the APPD8B column its exempt amount belongs to, which differs by kind.
    EXPECT_EQ(ComputeShareAmounts(QStringLiteral("C_CSOP"), 1, 1, 2, 10)->exemptColumn, QStringLiteral("CSOP"));
}

// A false answer has two meanings, too many decimals or no number at all, and isNumber tells them
// apart: "1.125" against 2 is a number that fails, "12a" and an empty cell are no numbers. Blanks
// around a number do not count, and a minus sign changes nothing: -0.001 has three decimals.
TEST(ShareGainsTest, DecimalsAreCountedOnTheAbsoluteValue)
{
    const struct {
        const char* cell;
        int decimals;
        bool ok;
        bool isNumber;
    } cases[] = {
        {"0.123456", 5, false, true}, {"10.12345", 5, true, true}, {"-1.12345", 5, true, true},
        {"1000", 2, true, true},      {"1.125", 2, false, true},   {" 2.5 ", 2, true, true},
        {"-0.001", 2, false, true},   {"12a", 2, false, false},    {"", 2, false, false},
    };
    for (const auto& c : cases) {
        bool isNumber = false;
        EXPECT_EQ(HasAtMostDecimals(QString::fromLatin1(c.cell), c.decimals, &isNumber), c.ok) << c.cell;
        EXPECT_EQ(isNumber, c.isNumber) << c.cell;
    }
}

// The import and the group operations on the demo company, over employee rows the test writes.
class ShareOptionsTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        // The base fills emp, other and the context, which the rows below and the tests depend on.
        MaintenanceDemoTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so without this test the inserts
        // would run with empty employee numbers or no connection.
        if (HasFatalFailure())
            return;
        // The demo's own share rows go first, because the tests compare the whole table and not
        // just the rows they add.
        exec("DELETE FROM APPD8B");
        // The three rows differ in employee, company and year, so a delete that reaches too far
        // shows: the 2021 row must outlive each import for 2022, and the second employee's row, of
        // company B, must outlive an import limited to company A or to the first employee.
        exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE, NUM_SHARE_ACQ, COMPANY_CODE) VALUES "
             "(:E, '2022', 1, 'A_ESOP', 'ESOP', 5, 'A'), (:O, '2022', 1, 'B_EESOP', 'ESOP', 6, 'B'), "
             "(:E, '2021', 1, 'A_ESOP', 'ESOP', 7, 'A')",
             {{"E", emp}, {"O", other}});
    }

    // One text per row of the table, all years included. COALESCE is needed because joining a NULL
    // with || makes the whole text NULL, and the slots of a group without shares have no count.
    // INC_NO comes last in the order, so rows of one kind stay in the order they were stored.
    QStringList yearRows() { return rows("SELECT EMP_NO || ':' || GRPID || ':' || TYPE || ':' || COALESCE(NUM_SHARE_ACQ, '') FROM APPD8B ORDER BY YEAR, EMP_NO, GRPID, TYPE, INC_NO"); }

    // A share workbook: rows from 10, columns A to Q (numbers as numbers, F and G as dates).
    QString workbook(const QList<QVariantList>& data, const QString& name = QStringLiteral("shares.xlsx"))
    {
        const QString path = dir.filePath(name);
        xls::WorkbookWriter writer(path);
        writer.setTitleLines({QStringLiteral("Import Share Option")});
        writer.setHeaderRow(9);
        QList<xls::WorkbookWriter::Column> columns;
        for (int c = 0; c < 17; ++c) {
            using Kind = xls::WorkbookWriter::Kind;
            // Counted from 0, columns 5 and 6 are the dates F and G, and 7 to 12 are the numbers H
            // to M; the rest is text.
            const Kind kind = c == 5 || c == 6 ? Kind::Date : (c >= 7 && c <= 12 ? Kind::Number : Kind::Text);
            columns.append({QString(QChar(u'A' + c)), kind});
        }
        writer.setColumns(columns);
        for (const QVariantList& row : data)
            writer.addRow(row);
        // A function that returns a value cannot use ASSERT, so a failed write is recorded here
        // and the test goes on with the path.
        EXPECT_TRUE(writer.close()) << writer.errorString().toStdString();
        return path;
    }
    QVariantList shareRow(const QString& type, const QString& empNo, const QVariant& granted, const QVariant& price,
                          const QVariant& shares, const QVariant& atExercise = 2, const QVariant& atGrant = 1)
    {
        return {type, empNo, QString(), QStringLiteral("ESOP"), QString(), granted, QDate(2022, 6, 1), price, atGrant, atExercise, shares};
    }
    // Runs on the fixture's own connection, so what it deletes and inserts is rolled back with the
    // rest of the test.
    ShareImportResult import(const QString& path) { return ReplaceYearShares(*conn, context, path, feedback); }

    QTemporaryDir dir;
};

// The check does not stop at the first finding: the first row gives one and the second four, all
// in a single run. The list is compared in order, so both the order of the rows and that of the
// checks within a row are fixed; the employee is checked last although it stands in column B.
TEST_P(ShareOptionsTest, FindingsRefuseTheFileAndLeaveTheYearAsItWas)
{
    const QStringList before = yearRows();
    QVariantList decimals = shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 0.123456, 10);
    QVariantList kinds = shareRow(QStringLiteral("X_ESOP"), QStringLiteral("NOBODY"), QDate(2020, 1, 1), 1, 10.125);
    kinds[3] = QStringLiteral("ESOX");
    const RunResult result = import(workbook({decimals, kinds}));
    EXPECT_EQ(result.Message, kShareValidationFailed);
    EXPECT_EQ(result.Lines, (QStringList{
                                QStringLiteral("Exercise Price of stock option$ exceeded the 5 decimal places 0.123456 at line 10"),
                                QStringLiteral("Invalid Type X_ESOP at line 11"),
                                QStringLiteral("Invalid Share Type ESOX at line 11"),
                                QStringLiteral("Number of share exceeded the 2 decimal 10.125 at line 11"),
                                QStringLiteral("Invalid Employee# NOBODY at line 11"),
                            }));
    EXPECT_EQ(yearRows(), before);
}

TEST_P(ShareOptionsTest, NegativePricesAndCountsAndAmountsBeyondTheMaskRefuseTheFile)
{
    const QStringList before = yearRows();
    QVariantList foreignName = shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10);
    // The name of the granting company is column P, index 15, so the row needs 16 cells before it
    // can be set.
    while (foreignName.size() < 16)
        foreignName << QString();
    foreignName[15] = QStringLiteral("\u682a\u5f0f\u4f1a\u793e");
    const ShareImportResult result = import(workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), -1, 10),
                                                      shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, -10),
                                                      shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1234567890, 10),
                                                      foreignName}));
    EXPECT_EQ(result.Message, kShareValidationFailed);
    EXPECT_EQ(result.Lines, (QStringList{"Column H value -1 cannot be negative at line 10 of sheet Sheet",
                                         "Column K value -10 cannot be negative at line 11 of sheet Sheet",
                                         "Column H value 1234567890 has more than 9 digits before the decimal point at line 12 of sheet Sheet",
                                         QStringLiteral("Column \"Name of the granting company\" holds characters outside Latin-1 "
                                                        "\u682a\u5f0f\u4f1a\u793e at line 13")}));
    EXPECT_EQ(yearRows(), before);
}

// A group is 13 slots for each employee: three each of A_ESOP, B_EESOP, C_CSOP and D_ERIS and one
// REM. The first employee's four A_ESOP rows therefore need two groups, and slots without a row
// are stored empty. The kind with blanks around it has to land in the same slots as the others.
TEST_P(ShareOptionsTest, RowsFillTheSlotsOfTheirKindAndOpenANewGroupWhenFull)
{
    const RunResult result = import(workbook({
        shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 10.12345, 1000),
        shareRow(QStringLiteral(" A_ESOP "), emp, QDate(2020, 1, 2), 1.12345, 1),
        shareRow(QStringLiteral("A_ESOP"), emp, QVariant(), 1, 2),
        shareRow(QStringLiteral("A_ESOP"), emp, QVariant(), 1, 3),
        shareRow(QStringLiteral("B_EESOP"), other, QDate(2020, 1, 3), 1.1, 1000, 3.5, 2.25),
    }));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << " " << result.Lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(result.Lines.isEmpty());
    // The earlier 2022 rows are gone, 2021 stays; page 1 of the employee is full, page 2 holds the
    // fourth row (both rows without grant date are kept).
    const QString e = emp + QLatin1Char(':');
    const QString o = other + QLatin1Char(':');
    // The snapshot sorts by year first, so the 2021 row leads. It also has group number 1, and the
    // new 2022 groups still start at 1: numbers are counted within a year.
    QStringList expected = {e + "1:A_ESOP:7.0"};  // 2021
    expected << e + "1:A_ESOP:1000.0" << e + "1:A_ESOP:1.0" << e + "1:A_ESOP:2.0";
    for (const char* kind : {"B_EESOP", "B_EESOP", "B_EESOP", "C_CSOP", "C_CSOP", "C_CSOP", "D_ERIS", "D_ERIS", "D_ERIS", "REM"})
        expected << e + "1:" + kind + ":";
    expected << e + "2:A_ESOP:3.0" << e + "2:A_ESOP:" << e + "2:A_ESOP:";
    for (const char* kind : {"B_EESOP", "B_EESOP", "B_EESOP", "C_CSOP", "C_CSOP", "C_CSOP", "D_ERIS", "D_ERIS", "D_ERIS", "REM"})
        expected << e + "2:" + kind + ":";
    // The other employee had no row of the year left, so his page number starts again at 1.
    QStringList otherRows = {o + "1:A_ESOP:", o + "1:A_ESOP:", o + "1:A_ESOP:", o + "1:B_EESOP:1000.0", o + "1:B_EESOP:", o + "1:B_EESOP:"};
    for (const char* kind : {"C_CSOP", "C_CSOP", "C_CSOP", "D_ERIS", "D_ERIS", "D_ERIS", "REM"})
        otherRows << o + "1:" + kind + ":";
    // Within 2022 the rows sort by employee number, so the second employee's block goes either
    // before or after the first one's, but behind the 2021 row in both cases.
    if (other < emp)
        expected = QStringList{expected.first()} + otherRows + expected.mid(1);
    else
        expected += otherRows;
    EXPECT_EQ(yearRows(), expected);
    // With an exercise value of 2 the gains are (2 - 10.12345) x 1000 = -8123.45, (2 - 1.12345) x
    // 1 = 0.87655 cut to 0.87, and (2 - 1) x 2 = 2. A loss is stored as a negative amount, and the
    // price keeps its five decimals.
    EXPECT_EQ(rows("SELECT PRICE_SO || '|' || GROSS_SOG FROM APPD8B WHERE YEAR = '2022' AND EMP_NO = :E AND GRPID = 1 "
                   "AND TYPE = 'A_ESOP' ORDER BY INC_NO", {{"E", emp}}),
              (QStringList{"10.12345|-8123.45", "1.12345|0.87", "1.0|2.0"}));
    EXPECT_EQ(rows("SELECT EESOP || '|' || GROSS_NQTE || '|' || GROSS_SOG FROM APPD8B WHERE EMP_NO = :O AND NUM_SHARE_ACQ = 1000",
                   {{"O", other}}),
              QStringList{"1250.0|1150.0|2400.0"});
}

// Covers files that fail as a whole, each with an error message instead of a list of findings: no
// data rows, half a workbook, a container that is no workbook, and an impossible date. For the two
// unreadable files the message has to name the file.
TEST_P(ShareOptionsTest, AFileThatCannotBeImportedLeavesTheYearAsItWas)
{
    const QStringList before = yearRows();
    const QString good = workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10)});
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString truncated = dir.filePath(QStringLiteral("truncated.xlsx"));
    {
        // The inner block closes the file at its end, so all its bytes are on disk before the
        // import opens it.
        QFile cut(truncated);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
    }
    const QString encrypted = dir.filePath(QStringLiteral("encrypted.xlsx"));
    {
        QFile ole(encrypted);
        ASSERT_TRUE(ole.open(QIODevice::WriteOnly));
        ole.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4096, '\0'));
    }
    // 31 February goes in as text, since a QDate could not hold it. It stands behind a good row,
    // so the year staying as it was shows that the good row was not stored either.
    QVariantList badDate = shareRow(QStringLiteral("A_ESOP"), emp, QStringLiteral("31/02/2022"), 1, 10);
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {workbook({}, QStringLiteral("empty.xlsx")), "No share option record found in the file."},
        {truncated, "truncated.xlsx"},
        {encrypted, "encrypted.xlsx"},
        {workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10), badDate}, QStringLiteral("date.xlsx")),
         "Invalid date 31/02/2022 at line 11"},
    };
    for (const auto& c : cases) {
        const RunResult result = import(c.path);
        EXPECT_TRUE(result.IsError()) << c.message;
        EXPECT_TRUE(result.Message.contains(QString::fromLatin1(c.message))) << result.Message.toStdString();
        EXPECT_EQ(yearRows(), before) << c.message;
    }
}

// The company mode narrows both sides of the import: a row that names another company is refused,
// and the delete reaches only the selected company's rows.
TEST_P(ShareOptionsTest, InMultiCompanyModeOnlyTheSelectedCompanysRowsAreReplaced)
{
    context.MultiCompany = true;
    context.SelectedCompany = QStringLiteral("A");
    QVariantList wrongCompany = shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10);
    // The company code is column Q, index 16, so the row is padded to 17 cells.
    while (wrongCompany.size() < 17)
        wrongCompany << QString();
    wrongCompany[16] = QStringLiteral("B");
    RunResult refused = import(workbook({wrongCompany}, QStringLiteral("b.xlsx")));
    EXPECT_EQ(refused.Lines, QStringList{QStringLiteral("Invalid Company Code B at line 10")});

    const RunResult result = import(workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10)}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(rows("SELECT EMP_NO || ':' || TYPE || ':' || NUM_SHARE_ACQ FROM APPD8B WHERE COMPANY_CODE = 'B'"),
              QStringList{other + ":B_EESOP:6.0"});
    // The imported row leaves column Q blank, yet all 13 rows of its group carry the selected
    // company. A count of 14 would mean that the earlier row of company A had not been deleted.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE YEAR = '2022' AND COMPANY_CODE = 'A'"), QStringList{"13"});
}

TEST_P(ShareOptionsTest, TheImportReplacesOnlyTheRowsOfTheUsersEmployees)
{
    // A user whose access leaves out the other employee imports one row for the first.
    context.AccessFilter = QStringLiteral(" AND EMPLOYEE.EMP_NO <> '%1'").arg(other);
    const RunResult result = import(workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10)}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(rows("SELECT EMP_NO || ':' || TYPE || ':' || NUM_SHARE_ACQ FROM APPD8B WHERE YEAR = '2022' AND EMP_NO = :O",
                   {{"O", other}}),
              QStringList{other + ":B_EESOP:6.0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE YEAR = '2022' AND EMP_NO = :E AND NUM_SHARE_ACQ = 10", {{"E", emp}}),
              QStringList{"1"});
}

// One row a workbook: the count within the share grid's nine digits, the gross amounts within their
// field of the Appendix 8B file (7 digits before the point), texts that reach the file without a
// control character, named by the template's title (the remarks reach no file and keep theirs).
TEST_P(ShareOptionsTest, EachCellKeepsTheGridsAndTheFilesBounds)
{
    const struct {
        // Counted from 0, so 4 is E, 11 is L, 12 is M, 13 is N and 15 is P.
        int column;  // 10 for K
        QVariant cell;
        QString finding;  // empty: imported
    } cases[] = {
        {10, 1234567890, "Column K value 1234567890 has more than 9 digits before the decimal point at line 10 of sheet Sheet"},
        {10, 999999999, ""},
        {11, 10000000, "Column L value 10000000 has more than 7 digits before the decimal point at line 10 of sheet Sheet"},
        {11, 9999999.99, ""},
        {12, -10000000, "Column M value -10000000 has more than 7 digits before the decimal point at line 10 of sheet Sheet"},
        {4, QStringLiteral("1999\n12345K"),
         "Column \"Registration number of the granting company\" holds a control character 1999\n12345K at line 10"},
        // The remarks reach no file: their line breaks stay.
        {13, QStringLiteral("first\nsecond"), ""},
        {15, QStringLiteral("Granting\tCo"), "Column \"Name of the granting company\" holds a control character Granting\tCo at line 10"},
        {15, QStringLiteral("Granting Co"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding.toStdString());
        // Exercise value and price are both 1, so the gain is 0 for any count. With the default
        // exercise value of 2, the row of 999999999 shares would gain 999999999, nine digits where
        // a gross amount may have seven.
        QVariantList row = shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10, 1, 1);
        while (row.size() < 16)
            row << QString();
        row[c.column] = c.cell;
        const ShareImportResult result = import(workbook({row}));
        if (c.finding.isEmpty()) {
            EXPECT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
            // Counts rows of the sheet, not the 13 rows stored for the group.
            EXPECT_EQ(result.Summary.Imported, 1);
        } else {
            EXPECT_EQ(result.Message, kShareValidationFailed);
            EXPECT_EQ(result.Lines, QStringList{c.finding});
        }
    }
}

// A blank row keeps its place in the numbering: it is reported as sheet row 11, and the row after
// it is still read as row 12.
TEST_P(ShareOptionsTest, BlankRowsAreSkippedAndCountedAndTheRowsAfterThemImported)
{
    const ShareImportResult result = import(workbook({shareRow(QStringLiteral("A_ESOP"), emp, QDate(2020, 1, 1), 1, 10), {},
                                                      shareRow(QStringLiteral("B_EESOP"), emp, QDate(2020, 1, 1), 1, 20)}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
    EXPECT_EQ(result.Summary.Text(), QStringLiteral("2 row(s) imported, 1 row(s) skipped (1 blank).\nSheet row 11: blank"));
    EXPECT_EQ(rows("SELECT TYPE || ':' || NUM_SHARE_ACQ FROM APPD8B WHERE YEAR = '2022' AND EMP_NO = :E AND NUM_SHARE_ACQ > 0 ORDER BY TYPE",
                   {{"E", emp}}),
              (QStringList{"A_ESOP:10.0", "B_EESOP:20.0"}));
}

// A new group is all 13 rows or none: one that failed midway leaves nothing that a New tried again
// would take for the group; tried again, or after another user's, it is made once.
TEST_P(ShareOptionsTest, ANewGroupIsMadeWholeAndOnce)
{
    const auto group = [this] { return rows("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = :E AND GRPID = 40", {{"E", emp}}); };
    // Stops the insert at the third kind, when rows of the first two may already be in.
    // RAISE(ABORT) undoes only the statement that fired it, so rows from earlier statements go
    // only if the function takes them back itself.
    exec("CREATE TRIGGER block_csop BEFORE INSERT ON APPD8B WHEN NEW.TYPE = 'C_CSOP' BEGIN SELECT RAISE(ABORT, 'csop blocked'); END");
    const RunResult failed = NewShareGroupRows(*conn, emp, QStringLiteral("2022"), 40, {});
    EXPECT_TRUE(failed.IsError());
    EXPECT_TRUE(failed.Message.contains(QStringLiteral("csop blocked"))) << failed.Message.toStdString();
    EXPECT_EQ(group(), QStringList{"0"}) << "nothing of the group is left";
    exec("DROP TRIGGER block_csop");
    // The second pass finds the group already there and has to succeed without adding to it; 26
    // rows would mean that it was made twice.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        const RunResult made = NewShareGroupRows(*conn, emp, QStringLiteral("2022"), 40, {});
        EXPECT_TRUE(made.IsOk()) << made.Message.toStdString();
        EXPECT_EQ(group(), QStringList{"13"});
    }
}

// Groups 30 and 31 belong to the same employee and year, so they show whether an operation on one
// group leaves its neighbour alone.
TEST_P(ShareOptionsTest, GroupsAreAddedDeletedAndRecalculatedWhole)
{
    context.CoReg = QStringLiteral("ignored");
    const ShareRowDefaults defaults = ShareDefaults(*conn, context, true);
    EXPECT_TRUE(defaults.warnings.isEmpty()) << defaults.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(defaults.rcbNo.isEmpty());
    ASSERT_TRUE(AppendBlankShareRows(*conn, emp, QStringLiteral("2022"), 30, defaults).IsOk());
    ASSERT_TRUE(AppendBlankShareRows(*conn, emp, QStringLiteral("2022"), 31, defaults).IsOk());
    EXPECT_TRUE(ShareGroupExists(*conn, emp, QStringLiteral("2022"), 30));
    EXPECT_FALSE(ShareGroupExists(*conn, emp, QStringLiteral("2022"), 29));
    EXPECT_EQ(rows("SELECT TYPE || '|' || RCB_NO FROM APPD8B WHERE GRPID = 30 ORDER BY INC_NO"),
              (QStringList{"A_ESOP|" + defaults.rcbNo, "A_ESOP|" + defaults.rcbNo, "A_ESOP|" + defaults.rcbNo,
                           "B_EESOP|" + defaults.rcbNo, "B_EESOP|" + defaults.rcbNo, "B_EESOP|" + defaults.rcbNo,
                           "C_CSOP|" + defaults.rcbNo, "C_CSOP|" + defaults.rcbNo, "C_CSOP|" + defaults.rcbNo,
                           "D_ERIS|" + defaults.rcbNo, "D_ERIS|" + defaults.rcbNo, "D_ERIS|" + defaults.rcbNo,
                           "REM|" + defaults.rcbNo}));

    // GROSS_SOG starts at a wrong 7, so a row the recalculation reached can be told from one it
    // passed by.
    exec("UPDATE APPD8B SET SHARE_TYPE = 'ESOP', PRICE_SO = 1, MKT_VAL_SOG = 2.25, MKT_VAL_ESO = 3.5, NUM_SHARE_ACQ = 1000, "
         "GROSS_SOG = 7 WHERE TYPE = 'C_CSOP' AND GRPID IN (30, 31)");
    ASSERT_TRUE(RecalculateShares(*conn, QStringLiteral("2022"), {}, {emp}, feedback).IsOk());
    // For group 30 the exempt part is (3.5 - 2.25) x 1000 = 1250 and the gross (3.5 - 1) x 1000 =
    // 2500. Group 31 had the same input and keeps its 7 and an empty CSOP, so this recalculation
    // does not reach it. DISTINCT folds the three equal C_CSOP rows of each group into one.
    EXPECT_EQ(rows("SELECT DISTINCT GRPID || '|' || COALESCE(CSOP, '') || '|' || GROSS_SOG FROM APPD8B WHERE TYPE = 'C_CSOP' "
                   "AND GRPID IN (30, 31) ORDER BY GRPID"),
              (QStringList{"30|1250.0|2500.0", "31||7.0"}));
    EXPECT_EQ(feedback.progressTexts.first(), QStringLiteral("Recalculate Employee : ") + emp);

    exec("UPDATE APPD8B SET SHARE_TYPE = NULL WHERE TYPE = 'C_CSOP' AND GRPID = 30");
    const RunResult refused = RecalculateShares(*conn, QStringLiteral("2022"), {}, {emp}, feedback);
    EXPECT_EQ(refused.Message, QStringLiteral("Invalid Blank Share Type!"));

    ASSERT_TRUE(DeleteShareGroup(*conn, emp, QStringLiteral("2022"), 30).IsOk());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE GRPID = 30"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM APPD8B WHERE GRPID = 31"), QStringList{"13"});

    // Takes the rest of the employee's 2022 rows, group 31 and the row from the set-up, but
    // neither his 2021 row nor the other employee's 2022 row.
    ASSERT_TRUE(DeleteYearShares(*conn, QStringLiteral("2022"), {emp}).IsOk());
    EXPECT_EQ(rows("SELECT EMP_NO || ':' || YEAR FROM APPD8B ORDER BY YEAR, EMP_NO"), (QStringList{emp + ":2021", other + ":2022"}));
}

TEST_P(ShareOptionsTest, ATextFileIsCheckedLikeAWorkbookBeforeAnythingIsDeleted)
{
    const QStringList before = yearRows();
    auto write = [&](const QString& name, const QStringList& dataLines) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        for (int line = 1; line < 10; ++line)
            file.write("heading line\n");
        for (const QString& line : dataLines)
            file.write(line.toUtf8() + "\n");
        return path;
    };
    // A to P: kind, employee, unused, share type, RCB, grant, exercise, H to M, remarks, company name.
    const QString good = QStringLiteral("A_ESOP,%1,,ESOP,,01/02/2020,01/06/2022,1,1,1.23456,100,,,note,,Granting Co").arg(emp);
    // Only the price breaks a rule, with seven decimals. The good line stands before it, so an
    // import that stored rows while still checking would change the snapshot.
    const QString bad = QStringLiteral("A_ESOP,%1,,ESOP,,01/02/2020,01/06/2022,1.1234567,1,2,100,,,,,X").arg(emp);

    RunResult refused = import(write(QStringLiteral("bad.txt"), {good, bad}));
    EXPECT_EQ(refused.Message, kShareValidationFailed);
    EXPECT_EQ(refused.Lines, QStringList{QStringLiteral("Exercise Price of stock option$ exceeded the 5 decimal places 1.1234567 at line 11")});
    EXPECT_EQ(yearRows(), before);
    EXPECT_EQ(import(write(QStringLiteral("none.txt"), {})).Message, QStringLiteral("No share option record found in the file."));

    // The blank line at the end must not count as a row or a finding.
    const RunResult result = import(write(QStringLiteral("good.csv"), {good, QString()}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join(QLatin1Char('|')).toStdString();
    // The dates are read with the day first, so 01/02/2020 is stored as 2020-02-01. The gain is
    // 0.23456 x 100 = 23.456, cut to 23.45 as in the workbook.
    EXPECT_EQ(rows("SELECT COMPY_NAME || '|' || DATE_SOG || '|' || GROSS_SOG FROM APPD8B WHERE YEAR = '2022' AND NUM_SHARE_ACQ = 100"),
              QStringList{"Granting Co|2020-02-01|23.45"});
    // The remark from column N is stored in the group's single REM row, not in the A_ESOP row it
    // came with.
    EXPECT_EQ(rows("SELECT REMARK1 FROM APPD8B WHERE YEAR = '2022' AND TYPE = 'REM'"), QStringList{"note"});
}

// GoogleTest runs a TEST_P only for the parameters given here, so each ShareOptionsTest runs once
// for each demo kind, while the ShareGainsTest cases run once.
INSTANTIATE_TEST_SUITE_P(BothKinds, ShareOptionsTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
