#include "XlsxFixture.h"
#include "platform/xls/Workbook.h"
#include "platform/xls/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace xlsx_fixture;
using Kind = xls::WorkbookWriter::Kind;

namespace {

// The font and number format that a cell of the written workbook carries, read from its parts.
struct CellStyle {
    QString font;
    bool bold = false;
    QString numberFormat;
};

CellStyle styleOf(const QString& file, const QString& sheetPart, const QString& ref)
{
    int styleIndex = 0;
    QXmlStreamReader sheet(readZipEntry(file, sheetPart));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c" && sheet.attributes().value(QStringLiteral("r")) == ref)
            styleIndex = sheet.attributes().value(QStringLiteral("s")).toInt();
    }
    struct Font {
        QString name;
        bool bold = false;
    };
    QList<Font> fonts;
    QList<std::pair<int, int>> xfs;  // font id, number format id
    QHash<int, QString> formats;
    QXmlStreamReader styles(readZipEntry(file, QStringLiteral("xl/styles.xml")));
    QString section;
    while (!styles.atEnd()) {
        styles.readNext();
        if (!styles.isStartElement())
            continue;
        const auto name = styles.name();
        const auto attrs = styles.attributes();
        if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs" || name == u"numFmts")
            section = name.toString();
        else if (name == u"font" && section == u"fonts")
            fonts.append(Font{});
        else if (name == u"b" && section == u"fonts")
            fonts.last().bold = true;
        else if (name == u"name" && section == u"fonts")
            fonts.last().name = attrs.value(QStringLiteral("val")).toString();
        else if (name == u"numFmt")
            formats.insert(attrs.value(QStringLiteral("numFmtId")).toInt(), attrs.value(QStringLiteral("formatCode")).toString());
        else if (name == u"xf" && section == u"cellXfs")
            xfs.append(std::make_pair(attrs.value(QStringLiteral("fontId")).toInt(), attrs.value(QStringLiteral("numFmtId")).toInt()));
    }
    if (styleIndex >= xfs.size() || xfs[styleIndex].first >= fonts.size())
        return {};
    const Font& font = fonts[xfs[styleIndex].first];
    return {font.name, font.bold, formats.value(xfs[styleIndex].second)};
}

class WorkbookWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WorkbookWriterTest, RowsReadBackAsTextNumbersAndDates)
{
    const QString file = path(QStringLiteral("export.xlsx"));
    xls::WorkbookWriter writer(file);
    QList<xls::WorkbookWriter::Column> columns = {
        {QStringLiteral("Employee No"), Kind::Text, 14},
        {QStringLiteral("Gross"), Kind::Amount},
        {QStringLiteral("Count"), Kind::Number},
        {QStringLiteral("Hired"), Kind::Date},
    };
    for (int c = columns.size(); c < 57; ++c)
        columns.append({QStringLiteral("C%1").arg(c + 1)});
    writer.setColumns(columns);
    QVariantList far(57);
    far[56] = QStringLiteral("far right");
    writer.addRow({QStringLiteral("E001"), QStringLiteral("12345.6789"), 3, QDate(2022, 3, 31)});
    writer.addRow({QStringLiteral(" 007 "), 0.0, QStringLiteral("-2.5"), QStringLiteral("29/02/2000")});
    writer.addRow({QVariant(), QStringLiteral("n/a"), QString(), QStringLiteral("not a date")});
    writer.addRow(far);
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();
    EXPECT_EQ(writer.rowCount(), 4);

    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    const struct {
        const char* ref;
        const char* text;
        QDate date;
    } cases[] = {
        {"A1", "Employee No", {}}, {"B1", "Gross", {}}, {"D1", "Hired", {}}, {"BE1", "C57", {}},
        {"A2", "E001", {}}, {"B2", "12345.6789", {}}, {"C2", "3", {}}, {"D2", "44651", QDate(2022, 3, 31)},
        {"A3", " 007 ", {}}, {"B3", "0", {}}, {"C3", "-2.5", {}}, {"D3", "36585", QDate(2000, 2, 29)},
        {"A4", "", {}}, {"B4", "n/a", {}}, {"C4", "", {}}, {"D4", "not a date", {}},
        {"BE5", "far right", {}}, {"A5", "", {}}, {"A6", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(book.cellText(QString::fromLatin1(c.ref)).toStdString(), c.text) << c.ref;
        EXPECT_EQ(book.cellDate(QString::fromLatin1(c.ref)), c.date) << c.ref;
    }
}

TEST_F(WorkbookWriterTest, HeaderIsBoldArialAndRowsAreArialWithTheirFormats)
{
    const QString file = path(QStringLiteral("styles.xlsx"));
    xls::WorkbookWriter writer(file);
    writer.setColumns({{QStringLiteral("Name")}, {QStringLiteral("Amount"), Kind::Amount}, {QStringLiteral("Date"), Kind::Date}});
    writer.addRow({QStringLiteral("TAN"), QStringLiteral("1.5"), QDate(2022, 1, 1)});
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();

    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const struct {
        const char* ref;
        bool bold;
        const char* format;
    } cases[] = {
        {"A1", true, ""}, {"B1", true, ""}, {"A2", false, ""}, {"B2", false, "#,##0.00"}, {"C2", false, "dd/mm/yyyy"},
    };
    for (const auto& c : cases) {
        const CellStyle style = styleOf(file, sheet, QString::fromLatin1(c.ref));
        EXPECT_EQ(style.font, QStringLiteral("Arial")) << c.ref;
        EXPECT_EQ(style.bold, c.bold) << c.ref;
        EXPECT_EQ(style.numberFormat.toStdString(), c.format) << c.ref;
    }
    const QByteArray xml = readZipEntry(file, sheet);
    EXPECT_TRUE(xml.contains(R"(<col min="1" max="1" width=")")) << "column widths are set";
}

TEST_F(WorkbookWriterTest, FontSizeBooleansAndColumnsFittedToTheirContent)
{
    const QString file = path(QStringLiteral("fit.xlsx"));
    xls::WorkbookWriter writer(file);
    writer.setColumns({{QStringLiteral("EMPCODE")}, {QStringLiteral("MATCH"), Kind::Boolean},
                       {QStringLiteral("GROSS"), Kind::Amount}});
    writer.setFontSize(13);
    writer.setFitToContent();
    writer.addRow({QStringLiteral("A VERY LONG EMPLOYEE CODE"), true, QStringLiteral("1234567.5")});
    writer.addRow({QStringLiteral("E2"), false, QStringLiteral("-1")});
    writer.addRow({QStringLiteral("E3"), QVariant(), QVariant()});
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();

    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    EXPECT_EQ(book.cellText(QStringLiteral("B2")), QStringLiteral("TRUE"));
    EXPECT_EQ(book.cellText(QStringLiteral("B3")), QStringLiteral("FALSE"));
    EXPECT_EQ(book.cellText(QStringLiteral("B4")), QString());
    const QByteArray sheet = readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(R"(<c r="B2" s=")") && sheet.contains(R"(t="b"><v>1</v>)")) << sheet.toStdString();
    // The title, 25 characters of text and "1,234,567.50", each with two characters to spare.
    for (const char* width : {R"(<col min="1" max="1" width="27.)", R"(<col min="2" max="2" width="7.)",
                              R"(<col min="3" max="3" width="14.)"})
        EXPECT_TRUE(sheet.contains(width)) << width << "\n" << sheet.toStdString();
    const QByteArray styles = readZipEntry(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(R"(<sz val="13"/>)")) << styles.toStdString();
    EXPECT_TRUE(styleOf(file, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("A1")).bold);
}

TEST_F(WorkbookWriterTest, TitleLinesAndALowerHeaderRowLeaveTheRowsBetweenEmpty)
{
    const QString file = path(QStringLiteral("template.xlsx"));
    xls::WorkbookWriter writer(file);
    writer.setTitleLines({QStringLiteral("Import Template")});
    writer.setHeaderRow(3);
    writer.setColumns({{QStringLiteral("EMPCODE")}, {QStringLiteral("GROSSWAGE"), Kind::Amount}});
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();

    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    EXPECT_EQ(book.cellText(QStringLiteral("A1")), QStringLiteral("Import Template"));
    EXPECT_EQ(book.cellText(QStringLiteral("A2")), QString());
    EXPECT_EQ(book.cellText(QStringLiteral("A3")), QStringLiteral("EMPCODE"));
    EXPECT_EQ(book.cellText(QStringLiteral("B3")), QStringLiteral("GROSSWAGE"));
    EXPECT_EQ(book.cellText(QStringLiteral("A4")), QString());
    EXPECT_EQ(book.cellCount(), 3);
    EXPECT_TRUE(styleOf(file, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("A1")).bold);
}

TEST_F(WorkbookWriterTest, TheRowAfter65535StartsANewSheetWithTheHeader)
{
    const QString file = path(QStringLiteral("big.xlsx"));
    xls::WorkbookWriter writer(file);
    writer.setSheetName(QStringLiteral("IRAS"));
    writer.setColumns({{QStringLiteral("No"), Kind::Number}});
    for (int i = 1; i <= xls::WorkbookWriter::kRowsPerSheet + 2; ++i)
        writer.addRow({i});
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();

    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    EXPECT_EQ(book.cellText(QStringLiteral("A1")), QStringLiteral("No"));
    EXPECT_EQ(book.cellText(QStringLiteral("A65536")), QStringLiteral("65535"));
    EXPECT_EQ(book.cellText(QStringLiteral("A65537")), QString());

    const QByteArray second = readZipEntry(file, QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_TRUE(second.contains(R"(<c r="A2" s=")") && second.contains("<v>65536</v>")) << second.left(600).toStdString();
    EXPECT_TRUE(second.contains("<v>65537</v>"));
    EXPECT_TRUE(second.contains(R"(<c r="A1" )")) << "the second sheet repeats the header";
    EXPECT_TRUE(readZipEntry(file, QStringLiteral("xl/workbook.xml")).contains(R"(name="IRAS 2")"));
}

TEST_F(WorkbookWriterTest, AFailedWriteNamesTheFileAndLeavesNothingBehind)
{
    // A missing folder: nothing can be created.
    const QString missing = path(QStringLiteral("absent/IRAS.xlsx"));
    {
        xls::WorkbookWriter writer(missing);
        writer.setColumns({{QStringLiteral("A")}});
        writer.addRow({QStringLiteral("x")});
        EXPECT_FALSE(writer.close());
        EXPECT_TRUE(writer.errorString().contains(missing)) << writer.errorString().toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    }
    // A cell the format cannot hold: the earlier file of that name stays as it was.
    const QString existing = path(QStringLiteral("IRAS.xlsx"));
    ASSERT_TRUE(writeFile(existing, "earlier export"));
    {
        xls::WorkbookWriter writer(existing);
        writer.setColumns({{QStringLiteral("A")}});
        writer.addRow({QStringLiteral("fine")});
        writer.addRow({QString(40000, QLatin1Char('x'))});
        writer.addRow({QStringLiteral("after")});
        EXPECT_FALSE(writer.close());
        EXPECT_TRUE(writer.errorString().contains(existing)) << writer.errorString().toStdString();
        EXPECT_TRUE(writer.errorString().contains(QStringLiteral("row 2"))) << writer.errorString().toStdString();
    }
    EXPECT_EQ(readFile(existing), QByteArray("earlier export"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IRAS.xlsx")});
}

TEST_F(WorkbookWriterTest, AnExistingFileIsReplaced)
{
    const QString file = path(QStringLiteral("IRAS.xlsx"));
    ASSERT_TRUE(writeFile(file, "earlier export"));
    xls::WorkbookWriter writer(file);
    writer.setColumns({{QStringLiteral("A")}});
    writer.addRow({QStringLiteral("new")});
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();
    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    EXPECT_EQ(book.cellText(QStringLiteral("A2")), QStringLiteral("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IRAS.xlsx")});
}

// The reader against libxlsxwriter's own output: shared strings, a formula's cached value, a
// boolean, a custom date format and a second sheet that is not read.
TEST_F(WorkbookWriterTest, TheReaderReadsWhatLibxlsxwriterWrites)
{
    const QString file = path(QStringLiteral("lib.xlsx"));
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook* workbook = workbook_new(name.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Data");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "d mmm yyyy");
    worksheet_write_string(sheet, 0, 0, "Employee", nullptr);
    worksheet_write_number(sheet, 1, 0, 10.12345, nullptr);
    worksheet_write_formula_num(sheet, 1, 1, "=A2*2", nullptr, 20.2469);
    worksheet_write_boolean(sheet, 1, 2, 1, nullptr);
    lxw_datetime when{2022, 12, 31, 0, 0, 0};
    worksheet_write_datetime(sheet, 2, 0, &when, date);
    worksheet_write_string(sheet, 8, 56, "BE9", nullptr);
    worksheet_write_string(workbook_add_worksheet(workbook, "Other"), 0, 0, "second", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    xls::Workbook book;
    ASSERT_TRUE(book.open(file)) << book.errorString().toStdString();
    const struct {
        const char* ref;
        const char* text;
    } cases[] = {
        {"A1", "Employee"}, {"A2", "10.12345"}, {"B2", "20.2469"}, {"C2", "TRUE"}, {"A3", "44926"}, {"BE9", "BE9"}, {"B3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(book.cellText(QString::fromLatin1(c.ref)).toStdString(), c.text) << c.ref;
    EXPECT_EQ(book.cellDate(QStringLiteral("A3")), QDate(2022, 12, 31));
}

} // namespace
