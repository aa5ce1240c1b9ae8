/*
 * Opens a workbook by checking the file, handing it to the reader its suffix selects, and
 * answering later questions from the cells that reader stored. Nothing is read from disk after
 * open(); names such as BE9 are turned into the row and column key that the cells are stored
 * under.
 */
#include "platform/xls/Workbook.h"

#include "platform/xls/XlsReader.h"
#include "platform/xls/XlsxReader.h"

#include <QFileInfo>

namespace xls {

Workbook::Workbook(const Limits& limits) : m_limits(limits) {}

bool Workbook::open(const QString& fileName)
{
    m_cells.clear();
    m_lastRow = 0;
    m_error.clear();
    m_sheetName.clear();
    QString reason;
    const QFileInfo info(fileName);
    bool ok = false;
    if (!info.exists() || !info.isFile()) {
        reason = QStringLiteral("the file does not exist");
    } else if (info.size() == 0) {
        reason = QStringLiteral("the file is empty");
    } else if (info.size() > m_limits.maxFileBytes) {
        reason = QStringLiteral("the file is larger than %1 bytes").arg(m_limits.maxFileBytes);
    } else if (info.suffix().toUpper() == QLatin1String("XLS")) {
        ok = readXls(fileName, m_limits, &m_cells, &reason, &m_sheetName);
    } else {
        ok = readXlsx(fileName, m_limits, &m_cells, &reason, &m_sheetName);
    }
    if (!ok) {
        // readXls stores cells as it goes, so a failure midway leaves some behind; they are
        // dropped here.
        m_cells.clear();
        m_sheetName.clear();
        m_error = QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(fileName, reason);
    }
    // Sorting now lets cellCount() count a repeated cell once and spares the lookups the work.
    m_cells.finish();
    m_lastRow = m_cells.lastRow();
    return ok;
}

QString Workbook::cellText(const QString& ref) const
{
    int row = 0;
    int column = 0;
    if (!parseCellRef(ref, &row, &column))
        return {};
    return m_cells.value(cellKey(row, column)).text;
}

bool Workbook::isBlankRow(int row, int lastColumn) const
{
    for (int column = 1; column <= lastColumn; ++column) {
        const Cell cell = m_cells.value(cellKey(row, column));
        // A date counts even where the text is empty.
        if (!cell.text.trimmed().isEmpty() || cell.date.isValid())
            return false;
    }
    return true;
}

QDate Workbook::cellDate(const QString& ref) const
{
    int row = 0;
    int column = 0;
    if (!parseCellRef(ref, &row, &column))
        return {};
    const Cell cell = m_cells.value(cellKey(row, column));
    if (cell.date.isValid())
        return cell.date;
    const QString text = cell.text.trimmed();
    // The two-digit form is tried first; 5/3/2024, without leading zeros, is taken by the second,
    // as 5 March.
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return date;
}

} // namespace xls
