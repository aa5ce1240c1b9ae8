#pragma once
// A small Excel 2007 workbook writer for exports and import templates: optional title lines, a header
// row of column names in bold Arial, data rows in Arial. A sheet holds at most 65,535 data rows (what
// older spreadsheet programs open); the next row starts a new sheet with the same title and header.
// The file appears only when close() succeeds: it is written beside its name first and then renamed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace xls {

class WorkbookWriter {
public:
    enum class Kind {
        Text,    // any value as its text
        Number,  // a number in the general format
        Amount,  // a number shown with two decimals
        Date,    // a date cell shown dd/mm/yyyy, from a QDate or a text dd/mm/yyyy
        Boolean, // a TRUE/FALSE cell from a bool
    };

    struct Column {
        QString title;
        Kind kind = Kind::Text;
        double width = 0;  // in characters; 0 fits the title
    };

    static constexpr int kRowsPerSheet = 65535;

    explicit WorkbookWriter(const QString& fileName);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Before the first row. Title lines fill the first rows in bold; the header row is the one after
    // them unless headerRow (from 1) puts it lower, leaving the rows between empty.
    void setSheetName(const QString& name);
    void setTitleLines(const QStringList& lines);
    void setHeaderRow(int headerRow);
    void setColumns(const QList<Column>& columns);
    // The font size of every cell, in points (Excel's 11 unless set).
    void setFontSize(double points);
    // Each column of each sheet as wide as its title or its widest value, set when the file is closed.
    void setFitToContent(bool on = true);

    // One data row; a null value or empty text leaves its cell empty. Number and amount cells take a
    // number or its decimal text with "." (an amount's exact text); a value that does not fit its
    // column's kind is written as text rather than lost. Values beyond the columns are dropped.
    void addRow(const QVariantList& values);
    int rowCount() const { return m_rows; }

    // Writes the file. False with errorString() (naming the file) when anything failed; then no file
    // of that name was created or changed.
    [[nodiscard]] bool close();
    QString errorString() const { return m_error; }

private:
    struct Book;
    void startSheet();
    void fail(const QString& reason);

    QString m_fileName;
    QString m_sheetName = QStringLiteral("Sheet");
    QStringList m_titleLines;
    int m_headerRow = 0;
    QList<Column> m_columns;
    std::unique_ptr<Book> m_book;
    int m_rows = 0;
    int m_sheetRows = 0;
    int m_sheets = 0;
    int m_nextRow = 0;  // zero-based row of the next data row on the current sheet
    bool m_fit = false;
    QList<QList<double>> m_widths;  // per sheet, per column: the widest text so far, in characters
    bool m_closed = false;
    QString m_error;
};

} // namespace xls
