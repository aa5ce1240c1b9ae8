#pragma once
// The first worksheet of an Excel 97 (.xls) or Excel 2007 (.xlsx) workbook, read once into a map of
// cells. Imports ask it for cells by name ("BE9"). Hostile files are refused before they can cost
// unbounded memory or time; the reason names the file.
#include "platform/xls/CellValues.h"

#include <QDate>
#include <QString>

namespace xls {

class Workbook {
public:
    explicit Workbook(const Limits& limits = {});

    // ".XLS" (upper-cased) goes to the Excel 97 reader, anything else to the Excel 2007 reader.
    // False with errorString() when the file is refused; the cells of an earlier file are dropped.
    bool open(const QString& fileName);
    QString errorString() const { return m_error; }
    // The name of the sheet read, as its tab shows it.
    QString sheetName() const { return m_sheetName; }

    // The cell's text: strings as stored, numbers as their shortest decimal text with ".",
    // booleans "TRUE"/"FALSE", formulas their cached value; an empty, missing or misnamed cell "".
    QString cellText(const QString& ref) const;
    // A number formatted as a date, or a text "dd/mm/yyyy"; a null date otherwise.
    QDate cellDate(const QString& ref) const;

    qsizetype cellCount() const { return m_cells.size(); }
    // The last row that holds a cell; 0 for an empty sheet. Imports read to it, past blank rows.
    int lastRow() const { return m_lastRow; }
    // No cell of the row from column 1 to lastColumn holds more than blanks.
    bool isBlankRow(int row, int lastColumn) const;

private:
    Limits m_limits;
    CellMap m_cells;
    int m_lastRow = 0;
    QString m_error;
    QString m_sheetName;
};

} // namespace xls
