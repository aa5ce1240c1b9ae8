// The value-in-kind CSV imports over the demo company: the column maps of both kinds, the address
// that column 2 switches, quotes, too many columns, lines that fail alone, a submitted record, a
// header line, a stop after the first line, a file that cannot be read; and the untitled page's
// hotel rates and benefit-item rates.
#include "MaintenanceDemo.h"
#include "common/Currency.h"
#include "maintenance/ValueInKindCsv.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

using maintenance::ValueInKindImportKind;

// Compares the number of columns, the first and the last one, which together show where a line was
// cut and whether its quotes were kept.
TEST(ValueInKindLines, EachKindCutsItsOwnWay)
{
    // Sixty columns in which each value after the first is its own position, so the last value
    // kept tells where the cut fell: 25 for one kind, 58 for the other.
    const QString sixty = [] {
        QStringList c{QStringLiteral("\"E001\"")};
        for (int i = 2; i <= 60; ++i)
            c << QString::number(i);
        return c.join(QLatin1Char(','));
    }();
    const struct {
        const char* name;
        QString line;
        ValueInKindImportKind kind;
        int columns;
        QString first;
        QString last;
        bool exceeds;
    } cases[] = {
        {"quotes stay in the simple kind", "\"E001\",\"3000\",,", ValueInKindImportKind::BenInKind, 4, "\"E001\"", "", false},
        {"quotes go in the detailed kind", "\"E001\",\"3000\"", ValueInKindImportKind::BenInKind2, 2, "E001", "3000", false},
        {"the simple kind keeps 25 columns without a word", sixty, ValueInKindImportKind::BenInKind, 25, "\"E001\"", "25", false},
        {"the detailed kind keeps 58 and says so", sixty, ValueInKindImportKind::BenInKind2, 58, "E001", "58", true},
        {"a comma inside quotes still cuts", "E001,\"1,5\"", ValueInKindImportKind::BenInKind2, 3, "E001", "5", false},
        {"an empty line is one empty column", "", ValueInKindImportKind::BenInKind, 1, "", "", false},
    };
    for (const auto& c : cases) {
        const maintenance::ValueInKindLine line = maintenance::SplitValueInKindLine(c.line, c.kind);
        EXPECT_EQ(line.Columns.size(), c.columns) << c.name;
        EXPECT_EQ(line.Columns.value(0), c.first) << c.name;
        // On an empty line this reads index 0, the single empty column. A list without columns
        // would also give an empty text here, and only the count check above tells the two apart.
        EXPECT_EQ(line.Columns.value(line.Columns.size() - 1), c.last) << c.name;
        EXPECT_EQ(line.ExceedsMaxColumns, c.exceeds) << c.name;
    }
}

TEST(ValueInKindMenu, TheItemsNameTheirKinds)
{
    EXPECT_EQ(maintenance::ValueInKindImportKindNamed("BenInKind"), ValueInKindImportKind::BenInKind);
    EXPECT_EQ(maintenance::ValueInKindImportKindNamed("BenInKind2"), ValueInKindImportKind::BenInKind2);
    EXPECT_EQ(maintenance::ValueInKindImportKindNamed("Fitting"), ValueInKindImportKind::Fitting);
    // The names are matched with their case: a small first letter gives no kind at all rather than
    // the nearest one.
    EXPECT_FALSE(maintenance::ValueInKindImportKindNamed("benInKind").has_value());
}

TEST(ValueInKindPage, TheHotelRatesAreFixed)
{
    QStringList rates;
    // Joins field and rate into one text without decimals, so a single list comparison covers the
    // names, the rates and their order.
    for (const maintenance::HotelRate& rate : maintenance::HotelRatesPerPerson())
        rates << rate.Field + QLatin1Char('=') + rate.Rate.toString(0);
    EXPECT_EQ(rates, (QStringList{"RATEG20=250", "RATE8TO20=100", "RATE3TO7=50", "RATE3=25"}));
}

// Starts each test with no benefit records and no adjustments, and with two employees whose
// address is known. Tests add the records they need, import a file written from a list of lines,
// and read the outcome back as one text joined with bars.
class ValueInKindCsvTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the statements below would run on a demo company that is not ready.
        if (HasFatalFailure())
            return;
        // Both tables are emptied entirely, because several tests compare all rows of IRDX8A and
        // not just those of their own employee.
        for (const char* table : {"IRDX8A", "IR8A_ADJ"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)).toLatin1().constData());
        // Without a last payment date both employees are in the editor's list; tests that want one
        // outside it set a date in 2021. The employee number is part of ADDR1, so an address taken
        // from the wrong employee shows up in the comparison.
        for (const QString& e : {emp, other})
            exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = NULL, ADDR1 = :E || ' ORCHARD RD', ADDR2 = '#05-01', "
                 "ADDR3 = 'SINGAPORE', POSTAL_CODE = '238801' WHERE EMP_NO = :E",
                 {{"E", e}});
        ASSERT_TRUE(dir.isValid());
    }

    // The first-address original of revision 1, with the given columns.
    void addRecord(const QString& empNo, const QVariantMap& values = {})
    {
        QVariantMap row{{"EMPCODE", empNo}, {"YEAR", "2022"}, {"REC_ID", "O"}, {"DOCUMENT", "O"}, {"Revision", 1},
                        {"Recordid", 0}, {"REC_COUNT_ID", 1}};
        // Inserting under an existing key replaces its value, so a caller can override the
        // defaults as well as add columns, as with a Recordid of 4.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row.insert(it.key(), it.value());
        QStringList columns, params;
        QVariantMap binds;
        int i = 0;
        for (auto it = row.cbegin(); it != row.cend(); ++it, ++i) {
            // The names are quoted because some, such as AV/RENT_EMPLOYER and 2%BASE_SALARY, are
            // not plain SQL identifiers. For the same reason the parameters are numbered P0, P1
            // and so on instead of being named after their columns.
            columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
            params << QStringLiteral(":P%1").arg(i);
            binds.insert(QStringLiteral("P%1").arg(i), it.value());
        }
        testing_support::exec(*conn,
                              QStringLiteral("INSERT INTO IRDX8A (%1) VALUES (%2)").arg(columns.join(','), params.join(',')),
                              binds);
    }

    QString csv(const QStringList& lines)
    {
        // The counter gives each file of a test its own name. The first is import1.csv, which the
        // expected summary texts repeat.
        const QString path = dir.filePath(QStringLiteral("import%1.csv").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object closes, and so flushes, when it goes out of scope on return; the caller
        // therefore gets the path of a complete file.
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return path;
    }

    // The named columns of the employee's first-address original: amounts with two decimals, dates
    // as stored, "null" for nothing.
    QString record(const QString& empNo, const QStringList& fields)
    {
        db::Query q(*conn);
        // Neither year nor revision is part of the condition and only the first row is read, so a
        // test should keep a single original record for each employee it asks about.
        q.setSql(QStringLiteral("SELECT * FROM IRDX8A WHERE EMPCODE = :E AND REC_ID = 'O'"));
        q.bind(QStringLiteral("E"), empNo);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        // A text of its own keeps a missing record apart from one whose columns are all null.
        if (!q.first())
            return QStringLiteral("no record");
        QStringList out;
        for (const QString& field : fields) {
            const QVariant v = q.value(field);
            // Only columns that arrive as doubles get two decimals; others keep their own text.
            // That is why one expected result can hold both 88.00 and 2.
            out << (v.isNull() ? QStringLiteral("null")
                    : v.typeId() == QMetaType::Double ? Currency::fromVariant(v).toString(2)
                                                       : v.toString());
        }
        return out.join(QLatin1Char('|'));
    }

    // Passes the fixture's own editor state, so a second import in the same test starts from the
    // employee, document type and revision that the first one left.
    maintenance::ValueInKindImportResult importCsv(const QStringList& lines)
    {
        return maintenance::ImportValueInKindCsv(*conn, context, editor, csv(lines), feedback);
    }
    maintenance::ValueInKindImportResult importHotel(const QStringList& lines)
    {
        return maintenance::ImportValueInKindHotelCsv(*conn, context, editor, csv(lines), feedback);
    }

    // A detailed line with the given columns set (1-based), the rest empty.
    QString hotelLine(const QString& empNo, const std::map<int, QString>& columns, int count = 58)
    {
        // The count sets the length of the line whatever is filled in: 25 suits the simple kind,
        // 58 the detailed one, and 60 goes past the limit. A column number above the count would
        // index outside the list.
        QStringList c(count);
        c[0] = empNo;
        for (const auto& [column, value] : columns)
            c[column - 1] = value;
        return c.join(QLatin1Char(','));
    }

    // The directory and the CSV files in it are removed with the fixture, after each test.
    QTemporaryDir dir;
    int files = 0;
    // Read and changed by the import: it takes the document type from here and leaves the current
    // employee, the revision and the company code behind.
    maintenance::ValueInKindEditorState editor;
};

// These columns are compared together because the simple kind fills or clears them as a group,
// depending on column 2.
const QStringList AddressAndDays{"ADDR1", "ADDR2", "ADDR3", "POSTAL", "OCCP_FROM", "OCCP_TO", "NO_OF_DAY"};

// One line has a residence value and gets the employee's address and the whole year; the other
// leaves column 2 empty and loses the address, dates and days it had.
TEST_P(ValueInKindCsvTest, ColumnTwoSwitchesTheAddressAndTheOtherAmountsBecomeNull)
{
    // TEL and DRIVER lie beyond the four columns of the line, so their stored 55 and 66 show that
    // a short line clears the amounts it does not reach.
    addRecord(emp, {{"TEL", 55}, {"DRIVER", 66}});
    addRecord(other, {{"ADDR1", "OLD"}, {"OCCP_FROM", "2022-02-01"}, {"NO_OF_DAY", 10}, {"AVRENT_EMPLOYEE1", 7}});
    const maintenance::ValueInKindImportResult result =
        importCsv({emp + ",3000,100,24000", other + ",,0"});
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LinesWritten, 2);
    EXPECT_TRUE(feedback.lines.isEmpty()) << feedback.lines.join('/').toStdString();

    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "AVRENT_EMPLOYEE1", "AV/RENT_EMPLOYER", "TEL", "DRIVER", "BENEFIT_REMARK"}),
              "3000.00|100.00|24000.00|null|null|null");
    EXPECT_EQ(record(emp, AddressAndDays),
              emp + " ORCHARD RD|#05-01|SINGAPORE|238801|2022-01-01|2022-12-31|365.00");
    EXPECT_EQ(record(other, AddressAndDays), "null|null|null|null|null|null|null");
    // An empty column and a zero are different: column 2 was empty and gives null, column 3 held 0
    // and is stored as an amount.
    EXPECT_EQ(record(other, {"RESIDENCE_VALUE", "AVRENT_EMPLOYEE1"}), "null|0.00");
    EXPECT_EQ(editor.CurrentEmpNo, other) << "the editor stays on the last line's employee";
    EXPECT_EQ(feedback.progressTexts, (QStringList{"Update Value In Kind record :" + emp, "Update Value In Kind record :" + other}));
    EXPECT_EQ(feedback.lastMaximum, 10);
}

// Of five lines one is written. The four others are skipped for three different reasons, 1 + 2 +
// 1, and the two neighbouring blank lines are reported as one range.
TEST_P(ValueInKindCsvTest, TheSummaryCountsWrittenLinesAndSaysWhyTheOthersWereSkipped)
{
    addRecord(emp, {});
    addRecord(other, {});
    const maintenance::ValueInKindImportResult result = importCsv({"Employee,Residence", emp + ",3000", "", "  ", other + ",-5000"});
    // A failed line does not make the import itself fail; that result is kept for the run as a
    // whole.
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.Summary.Text(), QStringLiteral("1 row(s) imported, 4 row(s) skipped (1 employee not in your employee list, "
                                                    "2 blank, 1 failed, see the message list).\n"
                                                    "import1.csv row 1: employee not in your employee list\n"
                                                    "import1.csv rows 3 to 4: blank\n"
                                                    "import1.csv row 5: failed, see the message list"));
    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE"}), "3000.00");
    // Line numbers count the header and the blank lines, so the number is the line's place in the
    // file. The unknown employee and the blank lines add no message here, only to the summary.
    EXPECT_EQ(result.Lines, QStringList{"Line 5, Employee# " + other + ": '-5000' cannot be negative for field 'RESIDENCE_VALUE'"});
    EXPECT_EQ(record(other, {"RESIDENCE_VALUE"}), "null");
}

// One line a file: refused with its note when a value is beyond what the editor takes and the
// Appendix 8A file carries (7 digits before the point), has a decimal that would be rounded away,
// exceeds the year's days, or is text for the file with a control character.
TEST_P(ValueInKindCsvTest, EachValueKeepsTheEditorsAndTheFilesBounds)
{
    // The limits are tested from both sides: 9999999.99 has seven digits before the point and is
    // written, 10000000 has eight and is refused. The 400 days exceed 365 because 2022 is not a
    // leap year. A tab is refused in an address but accepted in the remark.
    const struct {
        bool hotel;
        std::map<int, QString> columns;
        QString note;  // empty: written
    } cases[] = {
        {false, {{2, "10000000"}}, "'10000000' has more than 7 digits before the decimal point for field 'RESIDENCE_VALUE'"},
        {false, {{4, "9999999.99"}}, ""},
        {false, {{6, "833.333333"}}, "'833.333333' has more than 2 decimals for field 'TEL'"},
        {false, {{6, "10.00001"}}, "'10.00001' has more than 2 decimals for field 'TEL'"},
        {false, {{25, "first\tsecond"}}, ""},  // a remark that reaches no file
        {true, {{2, "2500"}, {3, "1\tHOTEL RD"}, {10, "365"}}, "'1\tHOTEL RD' holds a control character for field 'ADDR1'"},
        {true, {{2, "2500"}, {10, "400"}}, "'400' No of Day cannot exceed 365 for field 'NO_OF_DAY'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        // Each case starts from a fresh record, because the cases that are written would otherwise
        // leave their values for the next one.
        exec("DELETE FROM IRDX8A");
        addRecord(emp, {{"FURNITURE_RENT", 1000}, {"NO_OF_EMP_SHARE", 1}});
        const QString line = hotelLine(emp, c.columns, c.hotel ? 58 : 25);
        const maintenance::ValueInKindImportResult result = c.hotel ? importHotel({line}) : importCsv({line});
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        if (c.note.isEmpty()) {
            EXPECT_EQ(result.LinesWritten, 1) << result.Lines.join('|').toStdString();
        } else {
            EXPECT_EQ(result.LinesWritten, 0);
            // The whole list is compared, so a line that drew a second note besides the expected
            // one would fail the test too.
            EXPECT_EQ(result.Lines, QStringList{"Line 1, Employee# " + emp + ": " + c.note});
        }
    }
}

TEST_P(ValueInKindCsvTest, AnEmployeeOfTheListWithoutRecordsGetsBothWithTheEditorsNewRecordValues)
{
    // The company code of the new records must come from this row, which is why it gets a value
    // that the expected rows can be checked for.
    exec("UPDATE EMPSERV SET COMPANY = 'CO7' WHERE EMP_NO = :E", {{"E", emp}});
    // The last payment lies one day before the income year, which takes this employee out of the
    // list. With no record to change either, its line writes nothing.
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-12-31' WHERE EMP_NO = :E", {{"E", other}});
    // Revision 1 of the amendment is thereby already submitted, so the new records have to move on
    // to revision 2.
    exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', 'A', 1, 8)",
         {{"E", emp}});
    editor.DocumentType = QStringLiteral("A");
    const maintenance::ValueInKindImportResult result = importCsv({emp + ",3000,100,24000", other + ",500"});
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LinesWritten, 1);
    EXPECT_EQ(rows("SELECT REC_ID || '|' || REC_COUNT_ID || '|' || DOCUMENT || '|' || Revision || '|' || Recordid || '|' || "
                   "COMPANY_CODE || '|' || COALESCE(REMARK, 'null') FROM IRDX8A ORDER BY REC_COUNT_ID"),
              (QStringList{"O|1|A|2|0|CO7|NA", "P|2|A|2|0|CO7|null"}))
        << "the amendment after a submitted revision 1 is revision 2; the employee left before the year gets none";
    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "NO_OF_DAY", "ADDR1"}), "3000.00|365.00|" + emp + " ORCHARD RD");
    // The editor follows the records that were made: it now stands on revision 2, not on the one
    // it had before the import.
    EXPECT_EQ(editor.RecordRevision, 2);
    EXPECT_EQ(editor.RecordCompanyCode, "CO7");
}

// New records are written with their line's values, or not at all when the line fails, whether the
// revision rule keeps the editor's revision or moves it; a second line of the employee then changes
// the records the first one wrote.
TEST_P(ValueInKindCsvTest, NewRecordsAreWrittenWithTheirLineOrNotAtAll)
{
    const struct {
        const char* name;
        const char* document;
        bool submittedRevision1;  // an adjustment row of revision 1 submitted: the new records take revision 2
        const char* revision;
    } cases[] = {
        {"original", "O", false, "1"},
        {"amendment after a submitted revision", "A", true, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM IRDX8A");
        exec("DELETE FROM IR8A_ADJ");
        if (c.submittedRevision1)
            exec("INSERT INTO IR8A_ADJ (EMPCODE, IRYEAR, TYPE, BATCH_IND, Revision, Recordid) VALUES (:E, '2022', 'C', 'A', 1, 8)",
                 {{"E", emp}});
        // The import leaves its revision and employee in the editor, and without a fresh state the
        // amendment case would start from what the original case left.
        editor = maintenance::ValueInKindEditorState();
        editor.DocumentType = QString::fromLatin1(c.document);
        // The second line fails at column 2. The third has numbers up to column 23 and text in
        // column 24, still within the 25 that are kept, so a late failure must leave no record
        // behind either.
        const maintenance::ValueInKindImportResult result =
            importCsv({emp + ",3000,100,24000", other + ",abc", other + ",700,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,too many"});
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(result.LinesWritten, 1);
        EXPECT_EQ(result.LinesFailed, 2);
        // The query is not limited to one employee, so a record left over from either failed line
        // would appear here as an extra row.
        EXPECT_EQ(rows("SELECT EMPCODE || '|' || REC_ID || '|' || REC_COUNT_ID || '|' || DOCUMENT || '|' || Revision || '|' || "
                       "Recordid || '|' || COALESCE(REMARK, 'null') FROM IRDX8A ORDER BY EMPCODE, REC_COUNT_ID"),
                  (QStringList{emp + "|O|1|" + c.document + "|" + c.revision + "|0|NA",
                               emp + "|P|2|" + c.document + "|" + c.revision + "|0|null"}));
        // S45 is not set by the line; its N comes from the values that a new record starts with.
        EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "AVRENT_EMPLOYEE1", "AV/RENT_EMPLOYER", "NO_OF_DAY", "ADDR1", "S45"}),
                  "3000.00|100.00|24000.00|365.00|" + emp + " ORCHARD RD|N");

        // Two records before and two after show that this line changed the existing ones. Its
        // empty column 2 clears the address and days, while REMARK keeps the NA it was made with.
        ASSERT_TRUE(importCsv({emp + ",,5"}).IsOk());
        EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A"), QStringList{"2"});
        EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "AVRENT_EMPLOYEE1", "AV/RENT_EMPLOYER", "NO_OF_DAY", "ADDR1", "REMARK"}),
                  "null|5.00|null|null|null|NA");
    }
}

// Within one file: a later line of an employee whose records an earlier line wrote changes them,
// and one after a failed line of an employee without records writes them.
TEST_P(ValueInKindCsvTest, ALaterLineOfTheSameFileFindsTheRecordsAnEarlierLineWrote)
{
    const struct {
        const char* name;
        QStringList lines;
        int written;
        const char* values;  // RESIDENCE_VALUE, AVRENT_EMPLOYEE1, AV/RENT_EMPLOYER, NO_OF_DAY
    } cases[] = {
        {"written, then changed", {emp + ",3000,100,24000", emp + ",,5"}, 2, "null|5.00|null|null"},
        {"failed, then written", {emp + ",abc", emp + ",700"}, 1, "700.00|null|null|365.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM IRDX8A");
        editor = maintenance::ValueInKindEditorState();
        const maintenance::ValueInKindImportResult result = importCsv(c.lines);
        ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
        EXPECT_EQ(result.LinesWritten, c.written);
        // Both cases end with exactly one pair of records: no second pair from the later line, and
        // none missing after the failed one.
        EXPECT_EQ(rows("SELECT REC_ID || '|' || REC_COUNT_ID FROM IRDX8A ORDER BY REC_COUNT_ID"), (QStringList{"O|1", "P|2"}));
        EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "AVRENT_EMPLOYEE1", "AV/RENT_EMPLOYER", "NO_OF_DAY"}), c.values);
    }
}

// New records of lines that leave different columns empty: each column holds its line's amount and
// every other one is empty, as the new record's own values are kept.
TEST_P(ValueInKindCsvTest, NewRecordsHoldTheirLinesAmountsWhicheverColumnsAreEmpty)
{
    const QStringList employees = rows("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO");
    const QStringList amounts{"AVRENT_EMPLOYEE1", "AV/RENT_EMPLOYER", "PUBLICUTILITIES", "TEL", "PAGER", "SUITCASE", "GOLFBAG",
                              "CAMERA", "SERVANT", "DRIVER", "UPKEEP"};  // columns 3 to 13
    QStringList lines;
    // Capped at 33 lines. As 11 columns and 3 line shapes have no common factor, 33 employees meet
    // each pairing of column and shape once.
    const int count = int(std::min<qsizetype>(employees.size(), 3 * amounts.size()));
    for (int i = 0; i < count; ++i) {
        QStringList c(14);
        c[0] = employees[i];
        // For i = 4 this puts 5 into index 6, column 7, which is PAGER.
        c[2 + i % amounts.size()] = QString::number(i + 1);
        // Every third line also holds a zero five columns further on, wrapping round: for i = 4
        // that is index 11, DRIVER. The shift of five never meets the amount's own column.
        if (i % 3 == 1)
            c[2 + (i + 5) % amounts.size()] = QStringLiteral("0");
        // Another third of the lines ends right after its amount, so the columns behind it are
        // absent rather than empty: for i = 2 the line has 5 columns.
        lines << (i % 3 == 2 ? c.mid(0, 3 + i % amounts.size()) : c).join(QLatin1Char(','));
    }
    const maintenance::ValueInKindImportResult result = importCsv(lines);
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    // Employees without a record are passed over below, so without this check a run that wrote
    // nothing would succeed.
    ASSERT_GT(result.LinesWritten, 2);
    for (int i = 0; i < count; ++i) {
        if (record(employees[i], {"EMPCODE"}) == QLatin1String("no record"))
            continue;  // not in the editor's list
        SCOPED_TRACE(employees[i].toStdString());
        QStringList expected;
        // Repeats the rule that built the line: the amount, the extra zero for its third of the
        // lines, and null for the rest.
        for (int a = 0; a < amounts.size(); ++a)
            expected << (a == i % amounts.size()                          ? QString::number(i + 1) + QStringLiteral(".00")
                         : i % 3 == 1 && a == (i + 5) % amounts.size() ? QStringLiteral("0.00")
                                                                        : QStringLiteral("null"));
        EXPECT_EQ(record(employees[i], amounts), expected.join(QLatin1Char('|')));
        // Column 2 is empty on all lines, hence no address and no days; F, N and NA are starting
        // values of a new record that the import must leave alone.
        EXPECT_EQ(record(employees[i], {"RESIDENCE_VALUE", "ADDR1", "NO_OF_DAY", "IS_MANDATORY", "S45", "INCOME_TAX", "REMARK",
                                        "BENEFIT_REMARK", "OTHER_CONTRIBUTE", "RETRENCH_APPROVED"}),
                  "null|null|null|F|N|N|NA|null|null|null");
    }
}

TEST_P(ValueInKindCsvTest, ALeapYearHas366Days)
{
    context.IncomeYear = QStringLiteral("2024");
    // Inserted by hand because addRecord writes the year 2022 unless told otherwise, and the
    // import looks for the record in the context's year.
    exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, Recordid, REC_COUNT_ID) VALUES (:E, '2024', 'O', 'O', 1, 0, 1)",
         {{"E", emp}});
    ASSERT_TRUE(importCsv({emp + ",1"}).IsOk());
    EXPECT_EQ(record(emp, {"OCCP_FROM", "OCCP_TO", "NO_OF_DAY"}), "2024-01-01|2024-12-31|366.00");
}

// The simple kind leaves quotes in place, so a quoted 3000 is no number and fails its line. The
// header is neither written nor failed, and the line after the failure is still imported.
TEST_P(ValueInKindCsvTest, AFailingLineChangesNothingOfItsEmployeeAndTheRunGoesOn)
{
    addRecord(emp, {{"TEL", 55}});
    addRecord(other);
    const maintenance::ValueInKindImportResult result =
        importCsv({"EMP_NO,RESIDENCE,RENT", emp + ",\"3000\",100", other + ",1200,,,,,,,,,,,,,,,,,,,,,,,A remark,ignored"});
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LinesWritten, 1);
    EXPECT_EQ(result.LinesFailed, 1);
    // TEL keeps its 55 although a line that succeeds would have cleared it: nothing of the failed
    // line reaches the record, not even the clearing.
    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "TEL", "ADDR1"}), "null|55.00|null");
    // The remark is the last column the simple kind keeps; the text behind it is dropped without a
    // message.
    EXPECT_EQ(record(other, {"RESIDENCE_VALUE", "BENEFIT_REMARK", "ADDR1"}), "1200.00|A remark|" + other + " ORCHARD RD");
    const QStringList expected{"Line 2, Employee# " + emp +
                               ": '\"3000\"' is not a valid floating point value for field 'RESIDENCE_VALUE'"};
    EXPECT_EQ(feedback.shownLines, QList<QStringList>{expected}) << "shown once, at the end";
    EXPECT_EQ(feedback.shownTitles, QStringList{maintenance::ValueInKindImportTitle});
    EXPECT_EQ(result.Lines, expected);
}

TEST_P(ValueInKindCsvTest, AnEmployeeOutsideTheListKeepsItsAddress)
{
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2021-06-30' WHERE EMP_NO = :E", {{"E", other}});
    addRecord(other, {{"ADDR1", "KEPT"}});
    // The first employee is outside the list but has a record, so the amount is stored without an
    // address or dates. The second has neither, and no record is made for it.
    ASSERT_TRUE(importCsv({other + ",500", "NOBODY,700"}).IsOk());
    EXPECT_EQ(record(other, {"RESIDENCE_VALUE", "ADDR1", "OCCP_FROM"}), "500.00|KEPT|null")
        << "the lookup holds the employee, the list does not";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM IRDX8A"), QStringList{"1"});
    // The unknown number on the last line does not move the editor, which stays on the employee
    // before it.
    EXPECT_EQ(editor.CurrentEmpNo, other);
}

TEST_P(ValueInKindCsvTest, TheDetailedKindTakesItsFiftyEightColumns)
{
    // TOTAL_BENEFIT and OCCP_TO are filled beforehand because the import treats them differently:
    // the first is cleared, the second survives its empty column.
    addRecord(emp, {{"FURNITURE_RENT", 1000}, {"NO_OF_EMP_SHARE", 1}, {"TOTAL_BENEFIT", 9}, {"OCCP_TO", "2022-11-30"}});
    // Columns 28 and 58 go to the same field, OTHER_BENEFIT1, and the later one wins: 88, not 11.
    // Dates are written day first, and text in column 15 does no harm.
    std::map<int, QString> columns{{2, "\"2500\""}, {3, "1 HOTEL RD"}, {6, "\"123456\""}, {7, "01/03/2022"}, {10, "275"},
                                   {15, "not read"}, {28, "11"}, {30, "2"}, {42, "450.50"}, {47, "Y"}, {57, "\"hotel stay\""},
                                   {58, "88"}};
    // Two columns more than the 58 kept. The excess is reported, but the line is still written.
    QString line = hotelLine(emp, columns, 60);
    const maintenance::ValueInKindImportResult result = importHotel({line});
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LinesWritten, 1);
    EXPECT_EQ(feedback.lines.value(0), "Line 1: Employee#" + emp + " Exceeds Max Columns!");
    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "ADDR1", "ADDR2", "POSTAL", "OCCP_FROM", "OCCP_TO", "NO_OF_DAY"}),
              "2500.00|1 HOTEL RD|null|123456|2022-03-01|2022-11-30|275.00")
        << "an empty date column leaves the date";
    EXPECT_EQ(record(emp, {"OTHER_BENEFIT1", "PERSONSELF", "2%BASE_SALARY", "QHQ_STATUS", "BENEFIT_REMARK", "TOTAL_BENEFIT"}),
              "88.00|2|450.50|Y|hotel stay|null")
        << "column 58 replaces 28";
    EXPECT_EQ(feedback.lastMaximum, 58);
}

// Neither line carries an address. The residence value of 2500 brings in the employee's own one,
// while a value of 0 leaves the stored address as it was.
TEST_P(ValueInKindCsvTest, TheDetailedKindFillsTheEmployeesAddressForAResidence)
{
    addRecord(emp, {{"FURNITURE_RENT", 1000}, {"NO_OF_EMP_SHARE", 1}, {"OCCP_FROM", "2022-01-01"}, {"OCCP_TO", "2022-12-31"},
                    {"NO_OF_DAY", 365}});
    addRecord(other, {{"ADDR1", "KEPT"}, {"FURNITURE_RENT", 1000}, {"OCCP_FROM", "2022-01-01"}, {"OCCP_TO", "2022-12-31"},
                      {"NO_OF_DAY", 365}});
    ASSERT_TRUE(importHotel({hotelLine(emp, {{2, "2500"}, {10, "365"}}), hotelLine(other, {{2, "0"}, {10, "365"}})}).IsOk());
    EXPECT_EQ(record(emp, {"ADDR1", "POSTAL"}), emp + " ORCHARD RD|238801");
    EXPECT_EQ(record(other, {"ADDR1", "RESIDENCE_VALUE"}), "KEPT|0.00");
    EXPECT_TRUE(feedback.lines.isEmpty()) << feedback.lines.join('/').toStdString();
}

TEST_P(ValueInKindCsvTest, TheDetailedKindChecksTheRecordAndReportsWhatItRefuses)
{
    // Three records, each refused for another reason: missing details, an earlier submission,
    // shown by its Recordid of 4, and a date that is not written day first.
    addRecord(emp, {{"TEL", 1}});
    addRecord(other, {{"TEL", 1}, {"Recordid", 4}});
    const QString third = rows("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO").value(2);
    ASSERT_FALSE(third.isEmpty());
    // SetUp clears this date only for the two usual employees, so the third needs the same to
    // count as being in the list.
    exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = NULL WHERE EMP_NO = :E", {{"E", third}});
    addRecord(third, {{"TEL", 1}});
    const maintenance::ValueInKindImportResult result = importHotel({
        "Employee,Residence,Address",
        hotelLine(emp, {{11, "24000"}, {20, "5"}}),
        hotelLine(other, {{20, "5"}}),
        hotelLine(third, {{7, "2022-03-01"}, {20, "5"}}),
    });
    ASSERT_TRUE(result.IsOk()) << result.Message.toStdString();
    EXPECT_EQ(result.LinesWritten, 0);
    // Three lines fail but four messages follow, because the check of a record reports all it
    // finds: the first employee gets two. The header adds to neither.
    EXPECT_EQ(result.LinesFailed, 3);
    EXPECT_EQ(result.Lines, (QStringList{
                                "Line 2, Employee# " + emp + ": Employee# " + emp + " Address 1 cannot be blank !",
                                "Line 2, Employee# " + emp + ": Employee# " + emp +
                                    " Please select Furniture Type to Partially/Fully Furnished",
                                "Line 3, Employee# " + other + ": The record was submitted through the IRAS API and is not changed.",
                                "Line 4, Employee# " + third + ": '2022-03-01' is not a valid date",
                            }));
    // Column 20 would have set TEL to 5 on each line. The 1 still stored shows that a refused line
    // leaves even its valid values unwritten.
    for (const QString& e : {emp, other, third})
        EXPECT_EQ(record(e, {"TEL", "AV/RENT_EMPLOYER"}), "1.00|null") << e.toStdString();
}

TEST_P(ValueInKindCsvTest, AStopAfterTheFirstLineKeepsThatLine)
{
    const QString third = rows("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO").value(2);
    for (const QString& e : {emp, other, third})
        addRecord(e);
    // The stop comes at the second step, when the first line has been written and the other two
    // have not.
    feedback.stopAtStep = 2;
    const maintenance::ValueInKindImportResult result =
        importHotel({hotelLine(emp, {{20, "5"}}), hotelLine(other, {{20, "6"}}), hotelLine(third, {{20, "7"}})});
    EXPECT_TRUE(result.IsCancelled());
    EXPECT_EQ(result.LinesWritten, 1);
    // All three records exist from the start, so it is the filled TEL, and not the number of rows,
    // that tells which lines were imported.
    EXPECT_EQ(rows("SELECT EMPCODE FROM IRDX8A WHERE TEL IS NOT NULL"), QStringList{emp});
    EXPECT_EQ(feedback.ended, 1) << "the progress window closes";
}

TEST_P(ValueInKindCsvTest, AFileThatCannotBeReadWritesNothing)
{
    addRecord(emp);
    const maintenance::ValueInKindImportResult result =
        maintenance::ImportValueInKindCsv(*conn, context, editor, dir.filePath(QStringLiteral("missing.csv")), feedback);
    EXPECT_TRUE(result.IsError());
    EXPECT_TRUE(result.Message.contains(QStringLiteral("missing.csv"))) << result.Message.toStdString();
    EXPECT_EQ(record(emp, {"RESIDENCE_VALUE", "ADDR1"}), "null|null");
    // The file is opened before the progress window, so a failure to read it leaves no window to
    // close.
    EXPECT_EQ(feedback.begun, 0);
}

TEST_P(ValueInKindCsvTest, ABenefitItemShowsTheRateOfTheFirstRowOfItsCode)
{
    exec("DELETE FROM IR8AREC");
    exec("DELETE FROM IR8ATBL");
    // Code A-1 has two rows and the one with the higher ID is inserted first, so the expected rate
    // of 25 shows that the ID decides and not the order of insertion.
    exec("INSERT INTO IR8ATBL (CODE, ID, \"DESC\", RATE) VALUES ('D-5', 5, 'Air Purifier', 10), ('A-1', 2, 'Bed', 30), "
         "('A-1', 1, 'Bed', 25)");
    // Z-9 has no row in the rate table and must still be listed, with a null rate. The rows of
    // REC_ID P and of 2021 must not appear.
    exec("INSERT INTO IR8AREC (EMPCODE, YEAR, REC_ID, CODE) VALUES (:E, '2022', 'O', 'D-5'), (:E, '2022', 'O', 'A-1'), "
         "(:E, '2022', 'O', 'Z-9'), (:E, '2022', 'P', 'D-5'), (:E, '2021', 'O', 'D-5')",
         {{"E", emp}});
    const maintenance::BenefitItemsResult items = maintenance::ReadBenefitItems(*conn, emp, QStringLiteral("2022"));
    ASSERT_TRUE(items.IsOk()) << items.Message.toStdString();
    QStringList shown;
    for (const maintenance::BenefitItem& item : items.Items)
        shown << item.Code + QLatin1Char('=') + (item.Rate.isNull() ? QStringLiteral("null") : Currency::fromVariant(item.Rate).toString(2));
    // The items come back ordered by code, although D-5 was inserted first.
    EXPECT_EQ(shown, (QStringList{"A-1=25.00", "D-5=10.00", "Z-9=null"}));
}

// Runs each TEST_P above once for each kind of demo company. The plain tests at the top use no
// company and run just once.
INSTANTIATE_TEST_SUITE_P(BothKinds, ValueInKindCsvTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
