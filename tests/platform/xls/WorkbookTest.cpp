#include "XlsxFixture.h"
#include "platform/xls/Workbook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xlsx_fixture;

namespace {

const QByteArray kSheet = R"(
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t xml:space="preserve">  padded  </t></is></c><c r="C1" t="s"><v>1</v></c></row>
<row r="2"><c r="A2"><v>10.12345</v></c><c r="B2" t="n"><v>1000</v></c><c r="C2"><v>1.0E3</v></c><c r="D2"><v>-0</v></c><c r="E2"><v>1E-7</v></c><c r="F2" s="4"><v>-2.5</v></c></row>
<row r="3"><c r="A3" t="b"><v>1</v></c><c r="B3" t="b"><v>0</v></c><c r="C3" s="1"/></row>
<row r="4"><c r="A4"><f>B2*2</f><v>2000</v></c><c r="B4" t="str"><f>"a"&amp;"bc"</f><v>abc</v></c><c r="C4" s="1"/><c r="D4" t="e"><v>#DIV/0!</v></c></row>
<row r="5"><c r="A5" s="1"><v>44651</v></c><c r="B5" s="2"><v>44651.75</v></c><c r="C5" s="3"><v>44651</v></c><c r="D5" s="4"><v>44651</v></c>
<c r="E5" s="1"><v>60</v></c><c r="F5" s="1"><v>59</v></c><c r="G5" s="1"><v>61</v></c><c r="H5" s="1"><v>1</v></c><c r="I5" s="1"><v>0</v></c><c r="J5"><v>44651</v></c></row>
<row r="6"><c r="A6" t="inlineStr"><is><t>31/12/2022</t></is></c><c r="B6" t="inlineStr"><is><t>not a date</t></is></c><c r="C6" t="inlineStr"><is><t>31/02/2022</t></is></c></row>
<row r="7"><c r="A7" t="inlineStr"><is><t>A &amp; B &#38; C &lt;D&gt;</t></is></c></row>
<row r="9"><c r="BE9" t="inlineStr"><is><t>far right</t></is></c></row>
<row><c><v>1</v></c><c><v>2</v></c></row>
)";

class WorkbookTest : public ::testing::Test {
protected:
    QString write(const QList<Part>& parts, const QString& name = QStringLiteral("book.xlsx"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeZip(path, parts));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(WorkbookTest, ReadsTheFirstSheetsCellsAsText)
{
    xls::Workbook book;
    ASSERT_TRUE(book.open(write(workbookParts(kSheet)))) << book.errorString().toStdString();
    const struct {
        const char* ref;
        const char* text;
    } cases[] = {
        {"A1", "Employee"}, {"B1", "  padded  "}, {"C1", "Rich Text"},
        {"A2", "10.12345"}, {"B2", "1000"}, {"C2", "1000"}, {"D2", "0"}, {"E2", "0.0000001"}, {"F2", "-2.5"},
        {"A3", "TRUE"}, {"B3", "FALSE"}, {"C3", ""},
        {"A4", "2000"}, {"B4", "abc"}, {"C4", ""}, {"D4", "#DIV/0!"},
        {"A5", "44651"}, {"B5", "44651.75"},
        {"A6", "31/12/2022"}, {"A7", "A & B & C <D>"}, {"BE9", "far right"}, {"be9", "far right"},
        {"A10", "1"}, {"B10", "2"},
        {"Z99", ""}, {"A0", ""}, {"1A", ""}, {"XFE1", ""}, {"A1048577", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(book.cellText(QString::fromLatin1(c.ref)).toStdString(), c.text) << c.ref;
    EXPECT_EQ(book.sheetName(), QStringLiteral("Benefits"));
}

TEST_F(WorkbookTest, DatesFollowTheCellFormatAndThe1900System)
{
    xls::Workbook book;
    ASSERT_TRUE(book.open(write(workbookParts(kSheet)))) << book.errorString().toStdString();
    const struct {
        const char* ref;
        QDate date;
    } cases[] = {
        {"A5", QDate(2022, 3, 31)}, {"B5", QDate(2022, 3, 31)},
        {"C5", {}}, {"D5", {}}, {"J5", {}},  // quoted "d", colour in brackets, no format
        {"E5", {}}, {"F5", QDate(1900, 2, 28)}, {"G5", QDate(1900, 3, 1)}, {"H5", QDate(1900, 1, 1)}, {"I5", {}},
        {"A6", QDate(2022, 12, 31)}, {"B6", {}}, {"C6", {}}, {"A2", {}}, {"Z99", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(book.cellDate(QString::fromLatin1(c.ref)), c.date) << c.ref;
}

TEST_F(WorkbookTest, The1904SystemCountsFromItsFirstDay)
{
    xls::Workbook book;
    ASSERT_TRUE(book.open(write(workbookParts(R"(<row r="1"><c r="A1" s="1"><v>43189</v></c><c r="B1" s="2"><v>0</v></c><c r="C1" s="1"><v>60</v></c></row>)", true))));
    EXPECT_EQ(book.cellDate(QStringLiteral("A1")), QDate(2022, 3, 31));
    EXPECT_EQ(book.cellDate(QStringLiteral("B1")), QDate(1904, 1, 1));
    EXPECT_EQ(book.cellDate(QStringLiteral("C1")), QDate(1904, 3, 1));
    EXPECT_EQ(book.cellText(QStringLiteral("A1")), QStringLiteral("43189"));
}

TEST_F(WorkbookTest, ReopeningAFileThatFailsDropsTheEarlierCells)
{
    xls::Workbook book;
    ASSERT_TRUE(book.open(write(workbookParts(kSheet))));
    EXPECT_FALSE(book.open(dir.filePath(QStringLiteral("absent.xlsx"))));
    EXPECT_EQ(book.cellText(QStringLiteral("A1")), QString());
    EXPECT_EQ(book.cellCount(), 0);
    EXPECT_EQ(book.sheetName(), QString());
}

TEST_F(WorkbookTest, AFormulaWithoutAStoredResultIsRefusedByItsPlace)
{
    xls::Workbook book;
    const QString path = write(workbookParts(R"(<row r="12"><c r="A12"><v>1</v></c><c r="AB12"><f>A12*2</f></c></row>)"));
    EXPECT_FALSE(book.open(path));
    EXPECT_TRUE(book.errorString().contains(QStringLiteral("sheet \"Benefits\", row 12, column AB has no stored result")))
        << book.errorString().toStdString();
    EXPECT_EQ(book.cellCount(), 0);
    // With its result stored, as Excel saves it, the formula reads as that result.
    ASSERT_TRUE(book.open(write(workbookParts(R"(<row r="12"><c r="AB12"><f>A12*2</f><v>2</v></c></row>)"), QStringLiteral("b.xlsx"))));
    EXPECT_EQ(book.cellText(QStringLiteral("AB12")), QStringLiteral("2"));
}

// Thousands of rows inflate to many chunks of the part, so texts, numbers and dates fall across
// their ends; cells given out of order and a cell given twice read as a map of the last ones would.
TEST_F(WorkbookTest, ALargeSheetReadsEveryCellWhereverItsChunksEnd)
{
    const int rows = 4000;
    QByteArray sheet;
    const auto text = [](int r) { return QStringLiteral("text %1 ").arg(r).repeated(1 + r % 7) + QStringLiteral("&<>"); };
    const auto escaped = [](const QString& t) { return t.toHtmlEscaped().toUtf8(); };
    for (int r = 2; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + escaped(text(r)) + "</t></is></c><c r=\"B" + n +
                 "\" t=\"s\"><v>" + QByteArray::number(r % 2) + "</v></c><c r=\"C" + n + "\"><v>" + QByteArray::number(r * 1.25) +
                 "</v></c><c r=\"D" + n + "\" s=\"1\"><v>" + QByteArray::number(44561 + r % 365) + "</v></c></row>\n";
    }
    // Row 1 last, its A1 twice: the second stands.
    sheet += R"(<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c><c r="A1" t="inlineStr"><is><t>second</t></is></c></row>)";
    sheet += R"(<row r="3"><c r="A3" t="inlineStr"><is><t>again</t></is></c></row>)";
    xls::Workbook book;
    ASSERT_TRUE(book.open(write(workbookParts(sheet)))) << book.errorString().toStdString();
    ASSERT_GT(sheetXml(sheet).size(), 8 * 65536);
    EXPECT_EQ(book.lastRow(), rows);
    EXPECT_EQ(book.cellCount(), 4 * (rows - 1) + 1);
    EXPECT_EQ(book.cellText(QStringLiteral("A1")), QStringLiteral("second"));
    EXPECT_EQ(book.cellText(QStringLiteral("A3")), QStringLiteral("again"));
    EXPECT_EQ(book.cellText(QStringLiteral("B3")), QStringLiteral("Rich Text"));
    int wrong = 0;
    for (int r = 2; r <= rows; ++r) {
        const QString n = QString::number(r);
        if (r != 3 && book.cellText(QStringLiteral("A") + n) != text(r))
            ++wrong;
        if (book.cellText(QStringLiteral("B") + n) != (r % 2 ? QStringLiteral("Rich Text") : QStringLiteral("Employee")) ||
            book.cellText(QStringLiteral("C") + n) != xls::numberText(r * 1.25) ||
            book.cellDate(QStringLiteral("D") + n) != QDate(2021, 12, 31).addDays(r % 365) || book.cellText(QStringLiteral("E") + n) != QString())
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

QString xlsFixture(const char* name)
{
    return QStringLiteral(KOVRA_XLS_DATA "/") + QString::fromLatin1(name);
}

// Written by tests/data/xls/make_fixtures.py; the same cells in both date systems.
TEST(XlsWorkbookTest, ReadsTheFixturesInBothDateSystems)
{
    for (const char* name : {"fixture1900.xls", "fixture1904.xls"}) {
        const bool date1904 = QByteArray(name).contains("1904");
        xls::Workbook book;
        ASSERT_TRUE(book.open(xlsFixture(name))) << book.errorString().toStdString();
        const struct {
            const char* ref;
            QString text;
        } cases[] = {
            {"A1", QStringLiteral("Employee")}, {"B1", QStringLiteral("  padded text  ")},
            {"A2", QStringLiteral("10.12345")}, {"B2", QStringLiteral("1000")}, {"C2", QStringLiteral("-2.5")},
            {"A3", date1904 ? QStringLiteral("43189") : QStringLiteral("44651")},
            {"B3", date1904 ? QStringLiteral("35123") : QStringLiteral("36585")},
            {"A4", QStringLiteral("31/12/2022")}, {"BE9", QStringLiteral("BE9")},
            {"A5", QString()}, {"D7", QString()},
        };
        for (const auto& c : cases)
            EXPECT_EQ(book.cellText(QString::fromLatin1(c.ref)), c.text) << name << " " << c.ref;
        EXPECT_EQ(book.cellDate(QStringLiteral("A3")), QDate(2022, 3, 31)) << name;
        EXPECT_EQ(book.cellDate(QStringLiteral("B3")), QDate(2000, 2, 29)) << name;
        EXPECT_EQ(book.cellDate(QStringLiteral("A4")), QDate(2022, 12, 31)) << name;
        EXPECT_EQ(book.cellDate(QStringLiteral("A2")), QDate()) << name;
        EXPECT_EQ(book.sheetName(), QStringLiteral("Benefits")) << name;
    }
}

TEST(CellValuesTest, SerialsAndDatesRoundTripInBothSystems)
{
    for (const bool date1904 : {false, true}) {
        for (const QDate date : {QDate(1900, 1, 1), QDate(1900, 2, 28), QDate(1900, 3, 1), QDate(1904, 1, 1), QDate(2022, 12, 31), QDate(9999, 12, 31)}) {
            if (date1904 && date.year() < 1904)
                continue;
            EXPECT_EQ(xls::serialToDate(xls::dateToSerial(date, date1904), date1904), date) << date1904 << " " << date.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_EQ(xls::serialToDate(2958466, false), QDate());
    EXPECT_EQ(xls::serialToDate(-1, true), QDate());
}

} // namespace
