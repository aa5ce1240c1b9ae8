// Feeds each input to both workbook back-ends under the name each expects, then reads a few cells.
#include "platform/xls/Workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

QString inputPath(const char* suffix)
{
    return QDir::tempPath() + QStringLiteral("/kovra-fuzz-%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
}

void readAs(const char* suffix, const QByteArray& bytes)
{
    const QString path = inputPath(suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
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

} // namespace

// KOVRA_FUZZ_ONLY=xlsx or xls drives one back-end: the Excel 97 one forks a child per input, which
// slows the other down a hundredfold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray only = qgetenv("KOVRA_FUZZ_ONLY");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (only.isEmpty() || only == "xlsx")
        readAs("xlsx", bytes);
    if (only.isEmpty() || only == "xls")
        readAs("xls", bytes);
    return 0;
}
