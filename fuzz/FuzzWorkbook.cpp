// Feeds each input to both workbook back-ends under the name each expects, then reads a few cells.
#include "platform/xls/Workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

QString inputPath(const char* suffix)
{
    return QDir::tempPath() + QStringLiteral("/kovra-fuzz-%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
}

void readFile(const QString& path)
{
    xls::Limits limits;
    limits.maxPartBytes = 16 * 1024 * 1024;
    limits.xlsTimeoutMs = 5000;
    xls::Workbook book(limits);
    if (book.open(path)) {
        for (const char* ref : {"A1", "B9", "BE9", "XFD1048576"}) {
            (void)book.cellText(QString::fromLatin1(ref));
            (void)book.cellDate(QString::fromLatin1(ref));
        }
    } else if (!book.errorString().contains(path)) {
        __builtin_trap();  // every refusal names the file
    }
    QFile::remove(path);
}

void readAs(const char* suffix, const QByteArray& bytes)
{
    const QString path = inputPath(suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
    readFile(path);
}

// Mutated zips rarely pass the CRC check, so the XML code would hardly be reached: this mode wraps
// the input as the first sheet of an otherwise sound workbook.
void readAsSheet(const QByteArray& sheet)
{
    static const char* const rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray parts[][2] = {
        {"_rels/.rels", QByteArray("<Relationships><Relationship Id=\"rId1\" Type=\"") + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", QByteArray("<workbook xmlns:r=\"") + rel + "\"><workbookPr date1904=\"1\"/><sheets><sheet r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", QByteArray("<Relationships><Relationship Id=\"rId2\" Type=\"") + rel + "/worksheet\" Target=\"worksheets/data.xml\"/>"
            + "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            + "<Relationship Id=\"rId4\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst><si><t>one</t></si><si><r><t>two</t></r><rPh><t>x</t></rPh></si></sst>"},
        {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"d/m/yy\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/data.xml", sheet},
    };
    const QString path = inputPath("xlsx");
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return;
    for (const auto& part : parts) {
        zip_source_t* source = zip_source_buffer(zip, part[1].constData(), zip_uint64_t(part[1].size()), 0);
        if (!source || zip_file_add(zip, part[0].constData(), source, 0) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return;
        }
    }
    if (zip_close(zip) == 0)
        readFile(path);
}

} // namespace

// KOVRA_FUZZ_ONLY=xlsx or xls drives one back-end (the Excel 97 one forks a child per input, which
// slows the other down a hundredfold); =sheet reads each input as a sheet's XML.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray only = qgetenv("KOVRA_FUZZ_ONLY");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (only == "sheet") {
        readAsSheet(bytes);
        return 0;
    }
    if (only.isEmpty() || only == "xlsx")
        readAs("xlsx", bytes);
    if (only.isEmpty() || only == "xls")
        readAs("xls", bytes);
    return 0;
}
