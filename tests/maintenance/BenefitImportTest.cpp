// The benefits-in-kind workbook import over the demo company.
#include "BenefitDemo.h"
#include "maintenance/BenefitImport.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace maintenance;
using maintenance_demo::BenefitCells;

namespace {

class BenefitImportTest : public maintenance_demo::BenefitDemoTest {
protected:
    // Calls with the default name write to the same path, so the cases of a loop reuse one file in
    // the temporary directory.
    QString workbook(const QList<BenefitCells>& rows, const QString& name = QStringLiteral("benefits.xlsx"))
    {
        return maintenance_demo::WriteBenefitWorkbook(dir.filePath(name), rows);
    }
    BenefitImportResult run(const QString& path) { return ImportBenefitInKind(*conn, context, path, feedback); }

    // A full year in a fully furnished quarter of annual value 24000, alone: 36000.00 when computed.
    BenefitCells furnished(const QString& empNo)
    {
        // Column B, the residence value, is left out on purpose, which makes the import compute
        // it: 24000 × 365 / 365 for one sharer plus 50% furniture is 24000 + 12000 = 36000.00.
        return {empNo,
                {{"C", "1 Orchard Road"}, {"G", QDate(2022, 1, 1)}, {"H", QDate(2022, 12, 31)}, {"I", "365"}, {"J", "24000"},
                 {"AI", "F"}, {"AJ", "1"}}};
    }
    // Plants a revision 1 record with recognisable amounts: residence 1, hotel 7 and furniture
    // total 55. A test can then tell a record left alone (still 1.00) from one rewritten, and see
    // which columns an update touched. A nonzero recordId makes the record a submitted one.
    void addRecord(const QString& empNo, const char* document, int address, int recordId)
    {
        exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, REVISION, REC_COUNT_ID, RECORDID, COMPANY_CODE, "
             "RESIDENCE_VALUE, HOTEL_AMT, VALUE_OF_FURNITURE, OVERWRITE) VALUES (:E, '2022', 'O', :D, 1, :A, :R, NULL, 1, 7, 55, 0)",
             {{"E", empNo}, {"D", QString::fromLatin1(document)}, {"A", address}, {"R", recordId}});
    }
    QStringList records()
    {
        // In SQLite, joining a NULL with || makes the whole string NULL, so columns that may be
        // empty go through COALESCE. The last field is OVERWRITE: 1 when the workbook gave the
        // residence value, 0 when it was computed.
        return rows("SELECT EMPCODE || '|' || DOCUMENT || '|' || REC_ID || '|' || COALESCE(REC_COUNT_ID, '') || '|' || "
                    "printf('%.2f', COALESCE(RESIDENCE_VALUE, 0)) || '|' || OVERWRITE FROM IRDX8A ORDER BY EMPCODE, DOCUMENT, "
                    "REC_COUNT_ID");
    }

    QTemporaryDir dir;
};

TEST_P(BenefitImportTest, TheCheckingPassListsEveryProblemOfTheFileAndNothingIsSaved)
{
    // The codes are case-sensitive: "y" in AQ is refused here while the "Y" of the next row
    // passes, and "N" in BA passes while "n" does not.
    BenefitCells coded{emp, {{"AQ", "y"}, {"BA", "N"}, {"BD", "X"}}};
    BenefitCells amounts{other, {{"N", "12a"}, {"K", "1,0,0"}, {"AK", "fee"}, {"AQ", "Y"}, {"BA", "n"}}};
    const BenefitImportResult result = run(workbook({coded, amounts, {QStringLiteral("NOBODY"), {}}}));
    EXPECT_TRUE(result.IsError());
    // The problems come row by row and, within a row, in column order: K, N, AK, then BA. One bad
    // cell does not end the check, and the unknown employee in the third row adds no line, because
    // that is a reason to skip a row and not an error.
    EXPECT_EQ(result.Lines,
              QStringList({"Error : Invalid Value. FieldName : [Are contribution Mandatory]  Value : y\n\r The Valid value should be "
                           "either Y/N/blank",
                           "Error : Invalid Value. FieldName : [Gains from exercise of stock option]  Value : X\n\r The Valid value "
                           "should be either E/N",
                           "'1,0,0' is not a valid floating point value Field : AVRENT_EMPLOYEE at Line : 10",
                           "'12a' is not a valid floating point value Field : TEL at Line : 10",
                           "'fee' is not a valid floating point value Field : DIRECTOR_FEE at Line : 10",
                           "Error : Invalid Value. FieldName : [Employee's Income Tax Borne By Employer]  Value : n\n\r The Valid "
                           "value should be either F/P/H/N"}));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(feedback.progressTexts.first(), QStringLiteral("Validate Value In Kind record :") + emp);
    EXPECT_EQ(feedback.lastMaximum, 10);

    // A workbook with headers but no rows is a successful run that imports and skips nothing.
    const BenefitImportResult empty = run(workbook({}));
    EXPECT_TRUE(empty.IsOk());
    EXPECT_TRUE(empty.Lines.isEmpty());
    EXPECT_EQ(empty.Summary.Imported + empty.Summary.Skipped(), 0);
}

TEST_P(BenefitImportTest, AGoodFileInsertsUpdatesBothAddressesAndRecomputesWhereNoValueIsGiven)
{
    // The same employee gets an original and an amendment record. The import runs for the
    // original, so the "A" record must still show 1.00 afterwards.
    addRecord(other, "O", 1, 0);
    addRecord(other, "A", 1, 0);
    BenefitCells first = furnished(emp);
    first.cells.insert("AQ", "Y");
    first.cells.insert("AR", "N");
    first.cells.insert("AL", "Overseas fund");  // without accrued amounts: a message, the row is saved
    // BE set to 2 sends the row to the second address, stored with REC_ID "P" and REC_COUNT_ID 2.
    // It is therefore a separate insert and not a duplicate of the row before.
    BenefitCells second{emp, {{"B", "800"}, {"C", "2 Second Lane"}, {"BE", "2"}}};
    // The lower-case number still finds the employee, and BE set to 3 lands on the first address,
    // so this row updates the planted record.
    BenefitCells update{other.toLower(), {{"B", "5000"}, {"AU", "10"}, {"BE", "3"}}};
    const BenefitImportResult result = run(workbook({first, second, update, {QStringLiteral("NOBODY"), {}}}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
    EXPECT_EQ(result.Inserted, 2);
    EXPECT_EQ(result.Updated, 1);
    // The unknown employee is the fourth row, hence sheet row 9 + 3 = 12. The three imported rows
    // are the two inserts and the one update.
    EXPECT_EQ(result.Summary.Text(), QStringLiteral("3 row(s) imported, 1 row(s) skipped (1 employee not in your employee list).\n"
                                                    "Sheet row 12: employee not in your employee list"));

    EXPECT_EQ(records(), QStringList({emp + "|O|O|1|36000.00|0", emp + "|O|P|2|800.00|1", other + "|A|O|1|1.00|0",
                                      other + "|O|O|1|5000.00|1"}));
    // The string reads in order: furniture 12000.00, IS_MANDATORY T from AQ "Y", IS_CHARGED F from
    // AR "N", ID_TYPE F, revision 1, Recordid 0 and S45 N.
    EXPECT_EQ(rows("SELECT printf('%.2f', FURNITURE_VALUE) || IS_MANDATORY || IS_CHARGED || ID_TYPE || REVISION || RECORDID || "
                   "S45 FROM IRDX8A WHERE EMPCODE = :E AND REC_COUNT_ID = 1",
                   {{"E", emp}}),
              QStringList{"12000.00TFF10N"});
    // The workbook row has no hotel cell, yet HOTEL_AMT goes from 7 to 0.00: blank cells overwrite
    // what was stored. VALUE_OF_FURNITURE keeps its 55.
    EXPECT_EQ(rows("SELECT ID_TYPE || printf('|%.2f|', VALUE_OF_FURNITURE) || BENEFIT_REMARK || printf('|%.2f', HOTEL_AMT) FROM "
                   "IRDX8A WHERE EMPCODE = :E AND DOCUMENT = 'O'",
                   {{"E", other}}),
              QStringList{"T|55.00|NA|0.00"})
        << "the update writes every column of the row and leaves the furniture total";
    EXPECT_EQ(feedback.shownLines, QList<QStringList>{{"Employee# " + emp + " Accured amount cannot be blank !"}});
    EXPECT_TRUE(feedback.progressTexts.contains(QStringLiteral("Update Value In Kind record :") + emp));
    EXPECT_EQ(feedback.begun, feedback.ended);
}

TEST_P(BenefitImportTest, ARecordSubmittedThroughTheApiIsLeftAsItIs)
{
    // Recordid 5 marks the record as submitted. Its row is skipped with a progress message, and
    // the run goes on to insert the other employee's row.
    addRecord(emp, "O", 1, 5);
    const BenefitImportResult result = run(workbook({{emp, {{"B", "900"}}}, furnished(other)}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Summary.Skipped(kSkippedSubmitted), 1);
    EXPECT_EQ(result.Summary.Imported, 1);
    EXPECT_EQ(records(), QStringList({emp + "|O|O|1|1.00|0", other + "|O|O|1|36000.00|0"}));
    EXPECT_TRUE(feedback.progressTexts.contains(QStringLiteral("Fail to Update Value In Kind record :") + emp +
                                                ". There is an existing record had submit to IRAS API"));
}

TEST_P(BenefitImportTest, AmountsBeyondTheEditorsMasksAndNegativeValuesAreListed)
{
    // One bad cell per rule in a single row: sign, decimals of a day count, and digits before the
    // point. They are reported together, in column order B, I, J, M.
    const BenefitImportResult result = run(workbook({{emp, {{"B", "-5000"}, {"I", "1.5"}, {"J", "1234567890123"}, {"M", "999999999999.99"}}}}));
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Lines, QStringList({"'-5000' cannot be negative Field : RESIDENCE_VALUE at Line : 9 Sheet : Sheet",
                                         "'1.5' has more than 0 decimals Field : NO_OF_DAY at Line : 9 Sheet : Sheet",
                                         "'1234567890123' has more than 7 digits before the decimal point Field : AVRENT_EMPLOYER at "
                                         "Line : 9 Sheet : Sheet",
                                         "'999999999999.99' has more than 7 digits before the decimal point Field : PUBLICUTILITIES at "
                                         "Line : 9 Sheet : Sheet"}));
    EXPECT_TRUE(records().isEmpty());
}

// Each row alone in a workbook: refused with its listed problem, or imported. The bounds are the
// editor's (days within the year, sharers of three digits) and the files' fields (7 digits before the
// point in the Appendix 8A file, 9 in the IR8A file); no decimal is rounded away; text that reaches
// a file holds no control character.
TEST_P(BenefitImportTest, EachCellKeepsTheEditorsAndTheFilesBounds)
{
    // The cases come in pairs around a limit where there is one: 9999999.99 passes in J and
    // 10000000 does not, 999999999.99 passes in AM and 1000000000 does not. Even 10.00001 is
    // refused, since saving it would silently drop a decimal. The day limit of 365 is that of the
    // income year 2022.
    const struct {
        const char* column;
        QString cell;
        QString problem;  // empty: imported
    } cases[] = {
        {"I", "400", "'400' No of Day cannot exceed 365 Field : NO_OF_DAY at Line : 9 Sheet : Sheet"},
        {"I", "365", ""},
        {"AJ", "5000", "'5000' has more than 3 digits before the decimal point Field : NO_OF_EMP_SHARE at Line : 9 Sheet : Sheet"},
        {"AJ", "-3", "'-3' cannot be negative Field : NO_OF_EMP_SHARE at Line : 9 Sheet : Sheet"},
        {"AJ", "999", ""},
        {"J", "10000000", "'10000000' has more than 7 digits before the decimal point Field : AVRENT_EMPLOYER at Line : 9 Sheet : Sheet"},
        {"J", "9999999.99", ""},
        {"N", "833.333333", "'833.333333' has more than 2 decimals Field : TEL at Line : 9 Sheet : Sheet"},
        {"N", "10.00001", "'10.00001' has more than 2 decimals Field : TEL at Line : 9 Sheet : Sheet"},
        {"N", "10.50", ""},
        {"AM", "1000000000", "'1000000000' has more than 9 digits before the decimal point Field : ACCRUED_1 at Line : 9 Sheet : Sheet"},
        {"AM", "999999999.99", ""},
        {"C", "1 Orchard\nRoad", "'1 Orchard\nRoad' holds a control character Field : ADDR1 at Line : 9"},
        {"AL", "Overseas\tfund", "'Overseas\tfund' holds a control character Field : FUND_DESC at Line : 9"},
        {"AP", "first line\nsecond line", ""},  // a remark of the printed forms alone
        {"C", "1 \u5317\u4eac Road", "'1 \u5317\u4eac Road' holds characters outside Latin-1 Field : ADDR1 at Line : 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.cell.toStdString());
        // An accepted case leaves a record behind. Clearing it keeps the next case an insert and
        // lets a refused case be checked against an empty table.
        exec("DELETE FROM IRDX8A");
        // Column B is filled with 900 so that an accepted row shows the same 900.00 with OVERWRITE
        // 1, whichever other column is under test.
        const BenefitImportResult result = run(workbook({{emp, {{"B", "900"}, {QLatin1String(c.column), c.cell}}}}));
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
            EXPECT_EQ(records(), QStringList{emp + "|O|O|1|900.00|1"});
        } else {
            EXPECT_TRUE(result.IsError());
            EXPECT_EQ(result.Lines, QStringList{c.problem});
            EXPECT_TRUE(records().isEmpty());
        }
    }
}

TEST_P(BenefitImportTest, TheSummaryNamesEachSkippedRowWithItsReason)
{
    addRecord(other, "O", 1, 5);
    // The sheet rows are 9 to 14. A row whose one filled cell holds just spaces counts as blank.
    const BenefitImportResult result = run(workbook({{emp, {{"B", "900"}}}, {QString(), {}}, {QString(), {{"C", "  "}}},
                                                     {QStringLiteral("NOBODY"), {{"B", "1"}}}, {other, {{"B", "700"}}},
                                                     {QStringLiteral("NOONE"), {{"B", "2"}}}}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
    // Neighbouring rows with the same reason are joined ("10 to 11"), while 12 and 14 stay apart
    // because row 13 between them was skipped for another reason. The counts in brackets still add
    // up by reason: 2 + 2 + 1 = 5.
    EXPECT_EQ(result.Summary.Text(),
              QStringLiteral("1 row(s) imported, 5 row(s) skipped (2 blank, 2 employee not in your employee list, 1 record already "
                             "submitted to IRAS API).\nSheet rows 10 to 11: blank\nSheet row 12: employee not in your employee list\n"
                             "Sheet row 13: record already submitted to IRAS API\nSheet row 14: employee not in your employee list"));
}

TEST_P(BenefitImportTest, TextOutsideLatin1IsListedWithItsRowAndColumn)
{
    // The é in column D lies within Latin-1 and passes, so the refusal concerns characters beyond
    // that set and not accented letters.
    const BenefitImportResult result = run(workbook({{emp, {{"B", "100"}, {"C", QStringLiteral("1 \u5317\u4eac Road")}, {"D", QStringLiteral("Caf\u00e9 Row")}}}}));
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Lines, QStringList{QStringLiteral("'1 \u5317\u4eac Road' holds characters outside Latin-1 Field : ADDR1 at Line : 9")});
    EXPECT_TRUE(records().isEmpty());
}

TEST_P(BenefitImportTest, BlankRowsAreSkippedAndCountedAndTheRowsAfterThemImported)
{
    // Blank rows do not end the reading: the row after them, on sheet row 12, is still imported.
    const BenefitImportResult result = run(workbook({{emp, {{"B", "900"}}}, {QString(), {}}, {QString(), {{"C", "  "}}}, {other, {{"B", "700"}}}}));
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString() << result.Lines.join('|').toStdString();
    EXPECT_EQ(result.Summary.Text(), QStringLiteral("2 row(s) imported, 2 row(s) skipped (2 blank).\nSheet rows 10 to 11: blank"));
    EXPECT_EQ(records(), QStringList({emp + "|O|O|1|900.00|1", other + "|O|O|1|700.00|1"}));
}

TEST_P(BenefitImportTest, ARowWithoutEmployeeAndASecondRowOfOneRecordRefuseTheFile)
{
    // Row 10 has a value but no employee, so it is an error and not a blank row. Row 11 repeats
    // the first record, as the employee number is compared without regard to case. Row 12 names
    // the same employee but the second address, which is another record and brings no complaint.
    const BenefitImportResult result =
        run(workbook({{emp, {{"B", "900"}}}, {QString(), {{"B", "5"}}}, {emp.toLower(), {{"B", "800"}}}, {emp, {{"B", "1"}, {"BE", "2"}}}}));
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.Lines, QStringList({"Employee# missing at Line : 10",
                                         "Employee# " + emp.toLower() + " Duplicate record in the input file at Line : 11"}));
    EXPECT_TRUE(records().isEmpty());
}

TEST_P(BenefitImportTest, AStopInEitherPassLeavesTheTableAsItWas)
{
    // An existing record makes the comparison stronger: a failed run must neither leave new rows
    // behind nor change this one. It also makes the later row for this employee an update, which
    // the trigger needs.
    addRecord(other, "O", 1, 0);
    const QStringList before = records();
    // The trigger fails an update that sets the residence to 777, which gives a database error at
    // a chosen row after the first employee's insert has already run. That insert has to be rolled
    // back.
    exec("CREATE TRIGGER planted BEFORE UPDATE ON IRDX8A WHEN NEW.RESIDENCE_VALUE = 777 BEGIN SELECT RAISE(ABORT, 'planted failure'); END");
    BenefitCells taxBorne = furnished(other);
    taxBorne.cells.insert("BA", "P");
    // These faults pass the checking pass and surface while saving, so the result carries one
    // message ending in the employee and, for an unreadable value, that value. In three of the
    // cases a good row comes first, which shows that its insert is undone too.
    const struct {
        const char* name;
        QList<BenefitCells> rows;
        QString message;
    } cases[] = {
        {"a database error on the last row", {furnished(emp), {other, {{"B", "777"}, {"AP", "last"}}}},
         "planted failure\r\nEmployee # " + other},
        {"an error of the record checks", {furnished(emp), taxBorne},
         "zero amount of employment income for which tax is borne by employer not allowed!\r\nEmployee # " + other},
        {"a date that is no date", {furnished(emp), {other, {{"G", "31/02/2022"}}}},
         "'31/02/2022' is not a valid date\r\nEmployee # " + other + " Value : 31/02/2022"},
        {"a sharer count that is no number", {{emp, {{"AJ", "two"}}}}, "'two' is not a valid integer value\r\nEmployee # " + emp + " Value : two"},
    };
    for (const auto& c : cases) {
        // Fresh feedback gives each case its own begun and ended counts, so a progress window left
        // open cannot be hidden by an earlier case.
        feedback = RecordingRunFeedback();
        const BenefitImportResult result = run(workbook(c.rows));
        EXPECT_TRUE(result.IsError()) << c.name;
        EXPECT_TRUE(result.Message.endsWith(c.message)) << c.name << ": " << result.Message.toStdString();
        EXPECT_EQ(records(), before) << c.name;
        EXPECT_EQ(feedback.begun, feedback.ended) << c.name << ": the progress window is closed";
    }

    feedback = RecordingRunFeedback();
    // Steps are counted across both passes. With two rows, steps 1 and 2 belong to the checking
    // pass and 3 and 4 to the saving pass, so step 2 stops before anything is saved and step 4
    // after the first row was.
    feedback.stopAtStep = 2;
    EXPECT_TRUE(run(workbook({furnished(emp), furnished(other)})).IsCancelled()) << "a stop in the checking pass saves nothing";
    EXPECT_EQ(records(), before);
    feedback = RecordingRunFeedback();
    feedback.stopAtStep = 4;  // the second row of the saving pass
    EXPECT_TRUE(run(workbook({furnished(emp), furnished(other)})).IsCancelled()) << "a stop in the saving pass undoes its rows";
    EXPECT_EQ(records(), before);

    // A file that cannot be read must be named by its path. The employee suffix of the row errors
    // would mislead here.
    for (const QString& path : maintenance_demo::WriteUnreadableWorkbooks(workbook({furnished(emp)}), dir.path())) {
        const BenefitImportResult refused = run(path);
        EXPECT_TRUE(refused.IsError());
        EXPECT_TRUE(refused.Message.contains(path)) << refused.Message.toStdString();
        EXPECT_FALSE(refused.Message.contains(QStringLiteral("Employee #"))) << "no row was read: "
                                                                             << refused.Message.toStdString();
        EXPECT_EQ(records(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, BenefitImportTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
