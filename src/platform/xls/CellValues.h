#pragma once
// What both workbook back-ends share: the limits, the cell map and the value conversions.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>

namespace xls {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;  // XFD

// Import workbooks hold a few thousand rows; these bounds stay far above them.
struct Limits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    int maxZipEntries = 1000;
    qint64 maxPartBytes = 256LL * 1024 * 1024;
    qint64 maxCells = 2000000;
    int xlsTimeoutMs = 30000;  // the Excel 97 reader runs in a child process killed after this
};

struct Cell {
    QString text;
    QDate date;  // set when the cell is a date
};

using CellMap = QHash<quint64, Cell>;

inline quint64 cellKey(int row, int column) { return (quint64(row) << 16) | quint64(column); }

// The signature of an OLE compound file: the container of Excel 97 workbooks and of encrypted ones.
inline QByteArray oleSignature() { return QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }

// "BE9" -> row 9, column 57 (both from 1). False for anything beyond XFD1048576 or malformed.
bool parseCellRef(QStringView ref, int* row, int* column);

// Shortest round-trip decimal text, never an exponent, "-0" as "0".
QString numberText(double value);

// Excel's serial day number in the 1900 system (day 60 is the fictitious 29 February 1900, which
// gives no date) or the 1904 system. The time of day is dropped.
QDate serialToDate(double serial, bool date1904);
double dateToSerial(const QDate& date, bool date1904);

// Built-in formats 14-22 and 45-47, or a custom code with d, m or y outside quotes and brackets.
bool isDateFormat(int numFmtId, const QString& customCode);

} // namespace xls
