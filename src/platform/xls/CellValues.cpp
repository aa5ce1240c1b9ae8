/*
 * Converts cell names, numbers and serial dates between their workbook form and Qt values, and
 * holds a sheet's cells in a vector sorted by key. Texts go into one pool first, and cells then
 * refer to them by offset and length. Inserting only appends and notes when the order is broken;
 * the sorting waits for finish(), which lookups call themselves, so a const lookup may rearrange
 * the vector.
 */
#include "platform/xls/CellValues.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace xls {

// Reads at most four letters, then digits only: BE9 gives 2 * 26 + 5 = 57 and row 9. *row and
// *column are written only on success.
bool parseCellRef(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && i < 4) {
        const QChar c = ref.at(i);
        if (c >= u'A' && c <= u'Z')
            col = col * 26 + (c.unicode() - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            col = col * 26 + (c.unicode() - u'a' + 1);
        else
            break;
        ++i;
    }
    if (i == 0 || col > kMaxColumn)
        return false;
    const QStringView digits = ref.mid(i);
    // Seven digits at most keep r far from int overflow; refusing a leading zero also rules out
    // row 0.
    if (digits.isEmpty() || digits.size() > 7 || digits.at(0) == u'0')
        return false;
    int r = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        r = r * 10 + (c.unicode() - u'0');
    }
    if (r > kMaxRow)
        return false;
    *row = r;
    *column = col;
    return true;
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace {
// The last serial Excel shows as a date: 31 December 9999 in the 1900 system.
constexpr double kLastSerial = 2958465.0;
}

QDate serialToDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial + 1)
        return {};
    const qint64 days = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    // Serial 59 is 28 February 1900 counted from 31 December 1899, and serial 61 is 1 March
    // counted from one day earlier; the shift absorbs the fictitious day 60.
    if (days == 0 || days == 60)
        return {};
    if (days < 60)
        return QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

double dateToSerial(const QDate& date, bool date1904)
{
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(date));
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    return double(date < QDate(1900, 3, 1) ? days - 1 : days);
}

bool isDateFormat(int numFmtId, const QString& customCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return true;
    if (customCode.isEmpty())
        return false;
    for (qsizetype i = 0; i < customCode.size(); ++i) {
        const QChar c = customCode.at(i);
        if (c == u'"') {
            const qsizetype end = customCode.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'[') {
            // Skipping to the closing bracket keeps the d of [Red] from making a number format a
            // date.
            const qsizetype end = customCode.indexOf(u']', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character is a literal, a space's width or a fill
        } else {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'm' || lower == u'y')
                return true;
        }
    }
    return false;
}

CellMap::TextRef CellMap::addText(QStringView text)
{
    const TextRef ref{quint32(m_text.size()), quint32(text.size())};
    m_text.append(text);
    return ref;
}

void CellMap::insert(quint64 key, TextRef text, const QDate& date)
{
    const Entry entry{key, date.toJulianDay(), text.offset, text.length};
    // A repeat of the last key is replaced here; one that comes later, out of order, is left for
    // finish().
    if (!m_entries.empty() && m_entries.back().key == key)
        m_entries.back() = entry;
    else {
        if (!m_entries.empty() && m_entries.back().key > key)
            m_sorted = false;
        m_entries.push_back(entry);
    }
    m_lastRow = qMax(m_lastRow, int(key >> 16));
}

void CellMap::finish() const
{
    if (m_sorted)
        return;
    // The sort is stable, so equal keys keep the order they were given in and the loop below can
    // let the later one overwrite: 5, 3, 5 sorts to 3, 5, 5 and keeps the second 5.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Of equal keys the last given stays.
    auto out = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (out != m_entries.begin() && (out - 1)->key == it->key)
            *(out - 1) = *it;
        else
            *out++ = *it;
    }
    m_entries.erase(out, m_entries.end());
    m_sorted = true;
}

const CellMap::Entry* CellMap::find(quint64 key) const
{
    finish();
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, [](const Entry& e, quint64 k) { return e.key < k; });
    return it != m_entries.end() && it->key == key ? &*it : nullptr;
}

Cell CellMap::value(quint64 key) const
{
    const Entry* entry = find(key);
    if (!entry)
        return {};
    return {m_text.mid(entry->offset, entry->length), QDate::fromJulianDay(entry->julianDay)};
}

void CellMap::clear()
{
    // Entries hold offsets into m_text, so both go together; a TextRef from before is no longer
    // usable.
    m_entries = {};
    m_sorted = true;
    m_text = QString();
    m_lastRow = 0;
}

} // namespace xls
