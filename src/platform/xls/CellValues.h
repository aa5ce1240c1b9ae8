#pragma once
// What both workbook back-ends share: the limits, the cell map and the value conversions.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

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

inline quint64 cellKey(int row, int column) { return (quint64(row) << 16) | quint64(column); }

// The cells of a sheet by key, held compactly: a sheet of 100,000 rows holds about a million cells,
// which as a hash of strings took several hundred bytes each. Entries point into one text pool and
// are kept in key order (a sheet's cells arrive in it), so a lookup is a binary search. A key given
// twice keeps its last cell, as a map would.
class CellMap {
public:
    // A text of the pool, to be given to more than one cell (a shared string) without a copy each.
    struct TextRef {
        quint32 offset = 0;
        quint32 length = 0;
    };
    TextRef addText(QStringView text);
    void insert(quint64 key, TextRef text, const QDate& date);
    void insert(quint64 key, const Cell& cell) { insert(key, addText(cell.text), cell.date); }
    // The cell of the key; an empty cell when there is none.
    Cell value(quint64 key) const;
    bool contains(quint64 key) const { return find(key) != nullptr; }
    // Brings the cells into key order, a key given twice out of order kept once; a lookup does it too.
    void finish() const;
    // The cells held; a key given twice out of order counts twice until finish().
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void clear();
    // The highest row of any cell; 0 when there is none.
    int lastRow() const { return m_lastRow; }

private:
    struct Entry {
        quint64 key;
        qint64 julianDay;  // QDate's own null value when the cell is no date
        quint32 offset;    // into m_text
        quint32 length;
    };
    const Entry* find(quint64 key) const;

    mutable std::vector<Entry> m_entries;
    mutable bool m_sorted = true;
    QString m_text;
    int m_lastRow = 0;
};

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
