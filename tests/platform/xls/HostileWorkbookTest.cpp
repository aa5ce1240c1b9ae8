/*
 * Feeds the workbook reader empty, mislabelled, malformed, oversized and randomly damaged files
 * and checks that it refuses them cleanly or reads them. Most tests build an .xlsx from the
 * fixture's parts, change one thing, write it to a temporary directory and pass it to
 * expectRefused with the expected reason. The Excel 97 side starts from a stored fixture file
 * instead. The last test asks for no particular reason, only that a refusal names the file and
 * leaves no cells.
 */
#include "XlsxFixture.h"
#include "platform/xls/Workbook.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using namespace xlsx_fixture;

namespace {

// Three cells: A1 refers to shared string 0, B1 holds a plain number and C1 a number with style 1.
// The cell limit test relies on there being more than two.
const QByteArray kSheet = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>7</v></c><c r="C1" s="1"><v>44651</v></c></row>)";

QString xlsFixture()
{
    return QStringLiteral(KOVRA_XLS_DATA "/fixture1900.xls");
}

class HostileWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Opens the file and expects a refusal that names the file and holds the reason.
    void expectRefused(const QString& file, const QString& reason, const xls::Limits& limits = {})
    {
        xls::Workbook book(limits);
        EXPECT_FALSE(book.open(file)) << file.toStdString();
        EXPECT_TRUE(book.errorString().contains(file)) << book.errorString().toStdString();
        EXPECT_TRUE(book.errorString().contains(reason)) << book.errorString().toStdString() << " lacks " << reason.toStdString();
        // A refusal may come after some cells have been read, as with a limit of 2 cells on a
        // sheet of three; even then the book must end up with none.
        EXPECT_EQ(book.cellCount(), 0);
    }

    // Each test gets its own fixture object and so its own directory, removed with it; file names
    // such as good.xlsx can therefore recur between tests.
    QTemporaryDir dir;
};

TEST_F(HostileWorkbookTest, EmptyGarbageAndSwappedFormatsAreRefused)
{
    const QString emptyXlsx = path(QStringLiteral("empty.xlsx"));
    const QString emptyXls = path(QStringLiteral("empty.xls"));
    const QString garbageXlsx = path(QStringLiteral("garbage.xlsx"));
    // The upper-case extension must still lead to the Excel 97 reader, as the reason expected
    // below shows.
    const QString garbageXls = path(QStringLiteral("garbage.XLS"));
    // A real workbook of one format under the other's extension: the reason should say what the
    // file is, not merely that it is broken.
    const QString xlsAsXlsx = path(QStringLiteral("old.xlsx"));
    const QString xlsxAsXls = path(QStringLiteral("new.xls"));
    ASSERT_TRUE(writeFile(emptyXlsx, {}) && writeFile(emptyXls, {}));
    ASSERT_TRUE(writeFile(garbageXlsx, QByteArray(3000, 'x')) && writeFile(garbageXls, QByteArray(3000, 'x')));
    ASSERT_TRUE(QFile::copy(xlsFixture(), xlsAsXlsx));
    ASSERT_TRUE(writeZip(xlsxAsXls, workbookParts(kSheet)));

    expectRefused(emptyXlsx, QStringLiteral("the file is empty"));
    expectRefused(emptyXls, QStringLiteral("the file is empty"));
    expectRefused(garbageXlsx, QStringLiteral("not a zip archive"));
    expectRefused(garbageXls, QStringLiteral("not an Excel 97 workbook"));
    expectRefused(xlsAsXlsx, QStringLiteral("encrypted or an Excel 97 workbook"));
    expectRefused(xlsxAsXls, QStringLiteral("an Excel 2007 workbook, not an Excel 97 workbook"));
    expectRefused(path(QStringLiteral("absent.xlsx")), QStringLiteral("does not exist"));
}

TEST_F(HostileWorkbookTest, BrokenPartsAreRefusedWithTheirReason)
{
    // Declaring the entities is enough for a refusal: the sheet never uses b, which would expand
    // to 4 × 10 = 40 characters. The "entity" case below does the reverse and uses b without
    // declaring it.
    const auto dtd = sheetXml(kSheet).replace("<worksheet", R"(<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><worksheet)");
    const struct {
        const char* name;
        QString part;  // replaced, or removed when data is null
        QByteArray data;
        const char* reason;
    } cases[] = {
        {"dtd", QStringLiteral("xl/worksheets/data.xml"), dtd, "the part xl/worksheets/data.xml declares a DTD or entities"},
        {"entity", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>)"), "the part xl/worksheets/data.xml is not well-formed XML"},
        {"nostyles", QStringLiteral("xl/styles.xml"), QByteArray(), "the part xl/styles.xml is missing"},
        {"nosheet", QStringLiteral("xl/worksheets/data.xml"), QByteArray(), "the part xl/worksheets/data.xml is missing"},
        {"norels", QStringLiteral("_rels/.rels"), QByteArray(), "the part _rels/.rels is missing"},
        {"string", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)"), "cell A1 refers to shared string 2 of 2"},
        {"negative", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)"), "cell A1 refers to shared string -1 of 2"},
        {"column", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), "the cell reference XFE1 lies beyond XFD1048576"},
        {"cellrow", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"), "the cell reference A1048577 lies beyond XFD1048576"},
        {"row", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1048577"><c><v>1</v></c></row>)"), "the row number 1048577 lies beyond XFD1048576"},
        {"number", QStringLiteral("xl/worksheets/data.xml"), sheetXml(R"(<row r="1"><c r="B1"><v>12abc</v></c></row>)"), "cell B1 holds \"12abc\" where a number belongs"},
        {"truncated", QStringLiteral("xl/worksheets/data.xml"), sheetXml(kSheet).left(150), "the part xl/worksheets/data.xml is not well-formed XML"},
    };
    for (const auto& c : cases) {
        QList<Part> parts = workbookParts(kSheet);
        // Null, not empty, means remove: QByteArray() is null, while an empty but non-null array
        // would replace the part with no content.
        if (c.data.isNull())
            removePart(&parts, c.part);
        else
            replacePart(&parts, c.part, c.data);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(writeZip(file, parts)) << c.name;
        SCOPED_TRACE(c.name);
        expectRefused(file, QString::fromUtf8(c.reason));
    }
}

TEST_F(HostileWorkbookTest, LimitsOnSizeEntriesPartsAndCellsHold)
{
    const QString good = path(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(writeZip(good, workbookParts(kSheet)));
    xls::Limits small;
    small.maxFileBytes = 100;
    expectRefused(good, QStringLiteral("the file is larger than 100 bytes"), small);
    expectRefused(xlsFixture(), QStringLiteral("the file is larger than 100 bytes"), small);

    xls::Limits threeCells;
    threeCells.maxCells = 2;
    expectRefused(good, QStringLiteral("the first worksheet holds more than 2 cells"), threeCells);
    expectRefused(xlsFixture(), QStringLiteral("the first worksheet holds too many cells"), threeCells);

    // Zeros compress a thousandfold: a small file whose sheet inflates past the limit.
    QList<Part> bomb = workbookParts(kSheet);
    // Spaces after the closing tag keep the XML well-formed, so only the size can cause the
    // refusal: 8 MiB of them against a limit of 4 MiB, the 4194304 bytes in the message.
    replacePart(&bomb, QStringLiteral("xl/worksheets/data.xml"), sheetXml(kSheet) + QByteArray(8 * 1024 * 1024, ' '));
    const QString bombFile = path(QStringLiteral("bomb.xlsx"));
    ASSERT_TRUE(writeZip(bombFile, bomb));
    // Confirms that the archive stayed small, so the refusal is about the inflated part and not
    // the file's own size.
    ASSERT_LT(QFile(bombFile).size(), 100 * 1024);
    xls::Limits parts;
    parts.maxPartBytes = 4 * 1024 * 1024;
    expectRefused(bombFile, QStringLiteral("the part xl/worksheets/data.xml inflates to more than 4194304 bytes"), parts);

    // The same part with sizes in its headers that claim 100 bytes: what counts is what inflates.
    QByteArray lying = readFile(bombFile);
    const QByteArray partName = "xl/worksheets/data.xml";
    int patched = 0;
    // A zip archive states a part's size twice, in its local header and in the central directory.
    // Each tuple gives the record's signature and the offsets from it of the uncompressed size and
    // the name: 22 and 30 in the first, 24 and 46 in the second.
    for (const auto& [signature, sizeAt, nameAt] : {std::tuple{QByteArray("PK\x03\x04"), 22, 30}, std::tuple{QByteArray("PK\x01\x02"), 24, 46}}) {
        for (qsizetype at = lying.indexOf(signature); at >= 0; at = lying.indexOf(signature, at + 1)) {
            if (lying.mid(at + nameAt, partName.size()) == partName) {
                // 100 as a little-endian 32-bit number. The explicit length 4 is needed because
                // the literal contains zero bytes, and replacing four bytes by four leaves every
                // other offset in the archive valid.
                lying.replace(at + sizeAt, 4, QByteArray("\x64\x00\x00\x00", 4));
                ++patched;
            }
        }
    }
    // One local header and one central directory entry; any other count would mean that the two
    // sizes were not both changed.
    ASSERT_EQ(patched, 2);
    const QString lyingFile = path(QStringLiteral("lying.xlsx"));
    ASSERT_TRUE(writeFile(lyingFile, lying));
    expectRefused(lyingFile, QStringLiteral("the part xl/worksheets/data.xml inflates to more than 4194304 bytes"), parts);

    QList<Part> crowded = workbookParts(kSheet);
    // Far above the 1000 entries allowed by default, and also above 65535, the most that the
    // 16-bit entry count in a zip end record can express.
    for (int i = 0; i < 100000; ++i)
        crowded.append({QStringLiteral("x/%1").arg(i), QByteArray()});
    const QString crowdedFile = path(QStringLiteral("crowded.xlsx"));
    ASSERT_TRUE(writeZip(crowdedFile, crowded));
    expectRefused(crowdedFile, QStringLiteral("the zip archive holds more than 1000 entries"));
}

TEST_F(HostileWorkbookTest, TheExcel97ReaderIsStoppedAtItsTimeLimit)
{
    xls::Limits noTime;
    // With no time at all even a good file must be refused. Opening the same file below with the
    // default limits shows that time was the only reason.
    noTime.xlsTimeoutMs = 0;
    expectRefused(xlsFixture(), QStringLiteral("the Excel 97 reader did not finish within 0 seconds"), noTime);
    xls::Workbook book;
    EXPECT_TRUE(book.open(xlsFixture())) << book.errorString().toStdString();
}

// Whatever a damaged file holds, the reader either reads it or refuses it with the file's name.
bool expectReadOrRefused(const QString& file)
{
    xls::Workbook book;
    if (book.open(file))
        return true;
    EXPECT_TRUE(book.errorString().contains(file)) << book.errorString().toStdString();
    EXPECT_EQ(book.cellCount(), 0);
    return false;
}

TEST_F(HostileWorkbookTest, CutAndFlippedCopiesOfGoodFilesNeverCrash)
{
    const QString goodXlsx = path(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(writeZip(goodXlsx, workbookParts(kSheet)));
    for (const QString& source : {goodXlsx, xlsFixture()}) {
        const QByteArray bytes = readFile(source);
        ASSERT_FALSE(bytes.isEmpty());
        // The copy keeps its source's extension, so the damaged bytes reach the reader for that
        // format.
        const QString copy = path(source.endsWith(QLatin1String(".xls")) ? QStringLiteral("damaged.xls") : QStringLiteral("damaged.xlsx"));
        int refused = 0;
        // Starts at 1 because an empty file has its own test. Steps of 53 bytes place the cuts all
        // through the file without trying each length.
        for (qsizetype cut = 1; cut < bytes.size(); cut += 53) {
            ASSERT_TRUE(writeFile(copy, bytes.left(cut)));
            refused += expectReadOrRefused(copy) ? 0 : 1;
        }
        // Not every cut has to be refused, but if none were, the reader would not be noticing
        // missing data at all.
        EXPECT_GT(refused, 0);
        // The fixed seed repeats the same damage on every run, so a failing round can be
        // reproduced.
        QRandomGenerator random(20221231);
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = bytes;
            // Flips one random bit of one random byte, up to four bits a round. Flips may cancel
            // out or land where they do no harm, so the result below is not counted.
            for (int flip = 0; flip < 4; ++flip)
                damaged[random.bounded(int(damaged.size()))] ^= char(1 << random.bounded(8));
            ASSERT_TRUE(writeFile(copy, damaged));
            expectReadOrRefused(copy);
        }
    }
}

} // namespace
