/*
 * Writes rows into a libxlsxwriter workbook on a temporary file beside the target and renames it
 * into place in close(). The constructor makes the workbook and its shared formats; the first
 * addRow() or, with no rows, close() starts a sheet, so titles, header row and columns must be set
 * before that. The first failure is kept in m_error, after which rows are ignored and close()
 * gives false.
 */
#include "platform/xls/WorkbookWriter.h"

#include "platform/xls/CellValues.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <xlsxwriter.h>

namespace xls {

// The workbook owns the sheets and formats; workbook_close() frees them with it, so these pointers
// must not be used afterwards.
struct WorkbookWriter::Book {
    QTemporaryFile file;
    QByteArray path;  // kept alive: libxlsxwriter holds the pointer until it closes
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* title = nullptr;
    lxw_format* header = nullptr;
    lxw_format* text = nullptr;
    lxw_format* number = nullptr;
    lxw_format* amount = nullptr;
    lxw_format* date = nullptr;
    lxw_format* boolean = nullptr;
    QList<lxw_worksheet*> sheets;
};

namespace {

lxw_format* arialFormat(lxw_workbook* workbook, bool bold, const char* numberFormat)
{
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, "Arial");
    if (bold)
        format_set_bold(format);
    if (numberFormat)
        format_set_num_format(format, numberFormat);
    return format;
}

// A number from a number or from its decimal text with "."; nothing for anything else.
std::optional<double> numberOf(const QVariant& value)
{
    // A bool is not among the numbers, so in a number column its text is tried, fails to parse and
    // is written as text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        break;
    }
    bool ok = false;
    // Parsed in the C locale: "1234.5" is a number, "1,234.5" is not.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// How many characters a written value takes in its cell's format.
double shownWidth(const QVariant& value, WorkbookWriter::Kind kind)
{
    switch (kind) {
    case WorkbookWriter::Kind::Amount: {
        // Adds the separators that #,##0.00 shows: 1234567.5 gives "1234567.50" with 10
        // characters, (10 - 4) / 3 = 2 commas, 12 in all, and one more for a minus sign.
        const QString digits = QString::number(std::abs(numberOf(value).value_or(0)), 'f', 2);
        return digits.size() + (digits.size() - 4) / 3 + (numberOf(value).value_or(0) < 0 ? 1 : 0);
    }
    case WorkbookWriter::Kind::Number:
        return numberText(numberOf(value).value_or(0)).size();
    case WorkbookWriter::Kind::Date:
        return 10;
    case WorkbookWriter::Kind::Boolean:
        return 5;
    case WorkbookWriter::Kind::Text:
        break;
    }
    return value.toString().size();
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString& fileName) : m_fileName(fileName), m_book(std::make_unique<Book>())
{
    const QFileInfo info(fileName);
    // The temporary file lies in the target's own directory, so that the rename in close() stays
    // within one file system.
    m_book->file.setFileTemplate(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!m_book->file.open()) {
        fail(m_book->file.errorString());
        return;
    }
    // Only the unique name is needed; libxlsxwriter opens the path itself.
    m_book->file.close();
    m_book->path = QFile::encodeName(m_book->file.fileName());
    m_book->workbook = workbook_new(m_book->path.constData());
    if (!m_book->workbook) {
        fail(QStringLiteral("the workbook could not be created"));
        return;
    }
    lxw_workbook* wb = m_book->workbook;
    m_book->title = arialFormat(wb, true, nullptr);
    m_book->header = arialFormat(wb, true, nullptr);
    m_book->text = arialFormat(wb, false, nullptr);
    m_book->number = arialFormat(wb, false, nullptr);
    m_book->amount = arialFormat(wb, false, "#,##0.00");
    m_book->date = arialFormat(wb, false, "dd/mm/yyyy");
    m_book->boolean = arialFormat(wb, false, nullptr);
}

WorkbookWriter::~WorkbookWriter()
{
    // A writer dropped without close() still has to release the workbook's memory; the target name
    // is left untouched.
    if (!m_closed && m_book->workbook)
        workbook_close(m_book->workbook);  // the temporary file goes with m_book
}

void WorkbookWriter::setSheetName(const QString& name)
{
    m_sheetName = name;
}

void WorkbookWriter::setTitleLines(const QStringList& lines)
{
    m_titleLines = lines;
}

void WorkbookWriter::setHeaderRow(int headerRow)
{
    m_headerRow = headerRow;
}

void WorkbookWriter::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
}

void WorkbookWriter::setFontSize(double points)
{
    if (!m_book->workbook)
        return;
    for (lxw_format* format : {m_book->title, m_book->header, m_book->text, m_book->number, m_book->amount,
                               m_book->date, m_book->boolean})
        format_set_font_size(format, points);
}

void WorkbookWriter::setFitToContent(bool on)
{
    m_fit = on;
}

void WorkbookWriter::fail(const QString& reason)
{
    // The first reason stays, so a later failure cannot hide the cause.
    if (m_error.isEmpty())
        m_error = QStringLiteral("Cannot write the workbook %1: %2").arg(QDir::toNativeSeparators(m_fileName), reason);
}

// Begins the next sheet: adds it, repeats the title lines and header, and resets the row counters.
// m_sheets goes up first, so "Sheet" is followed by "Sheet 2".
void WorkbookWriter::startSheet()
{
    ++m_sheets;
    const QString name = m_sheets == 1 ? m_sheetName : QStringLiteral("%1 %2").arg(m_sheetName).arg(m_sheets);
    m_book->sheet = workbook_add_worksheet(m_book->workbook, name.left(31).toUtf8().constData());
    if (!m_book->sheet) {
        fail(QStringLiteral("the sheet \"%1\" could not be added").arg(name));
        return;
    }
    lxw_worksheet* ws = m_book->sheet;
    m_book->sheets.append(ws);
    // Appended along with the sheet, so the same index finds a sheet and its widths in close().
    // Title lines are not measured.
    m_widths.append(QList<double>(m_columns.size(), 0));
    for (int c = 0; c < m_columns.size(); ++c)
        m_widths.last()[c] = m_columns[c].title.size();
    for (int i = 0; i < m_titleLines.size(); ++i)
        worksheet_write_string(ws, lxw_row_t(i), 0, m_titleLines[i].toUtf8().constData(), m_book->title);
    // Zero-based. With two title lines, a headerRow of 5 gives 4, while 0 or 1 gives 2, the row
    // just below the titles.
    const int header = std::max(m_headerRow - 1, int(m_titleLines.size()));
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column& column = m_columns[c];
        double width = column.width;
        if (width <= 0)
            width = std::max<double>(column.title.size() + 2, column.kind == Kind::Date ? 12 : 10);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        if (!column.title.isEmpty())
            worksheet_write_string(ws, lxw_row_t(header), lxw_col_t(c), column.title.toUtf8().constData(), m_book->header);
    }
    m_nextRow = header + 1;
    m_sheetRows = 0;
}

void WorkbookWriter::addRow(const QVariantList& values)
{
    if (!m_error.isEmpty() || m_closed)
        return;
    // A sheet is started only when a row needs it, so a full last sheet leaves no empty one behind
    // it.
    if (m_sheets == 0 || m_sheetRows == kRowsPerSheet)
        startSheet();
    if (!m_error.isEmpty())
        return;
    lxw_worksheet* ws = m_book->sheet;
    const auto row = lxw_row_t(m_nextRow);
    const int count = std::min<int>(values.size(), m_columns.size());
    for (int c = 0; c < count; ++c) {
        const QVariant& value = values[c];
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            continue;
        const auto col = lxw_col_t(c);
        lxw_error error = LXW_NO_ERROR;
        bool written = false;
        switch (m_columns[c].kind) {
        case Kind::Number:
        case Kind::Amount:
            // A value that is no number leaves written false and goes out as text below.
            if (const auto number = numberOf(value)) {
                error = worksheet_write_number(ws, row, col, *number,
                                               m_columns[c].kind == Kind::Amount ? m_book->amount : m_book->number);
                written = true;
            }
            break;
        case Kind::Date:
            // Years before 1900 have no serial number in Excel's 1900 system, so such a date goes
            // out as text.
            if (const QDate date = dateOf(value); date.isValid() && date.year() >= 1900) {
                lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0};
                error = worksheet_write_datetime(ws, row, col, &when, m_book->date);
                written = true;
            }
            break;
        case Kind::Boolean:
            if (value.typeId() == QMetaType::Bool) {
                error = worksheet_write_boolean(ws, row, col, value.toBool() ? 1 : 0, m_book->boolean);
                written = true;
            }
            break;
        case Kind::Text:
            break;
        }
        if (!written)
            error = worksheet_write_string(ws, row, col, value.toString().toUtf8().constData(), m_book->text);
        // Measured by the kind really written: "n/a" in an amount column counts as three
        // characters of text.
        if (m_fit)
            m_widths.last()[c] = std::max(m_widths.last()[c], shownWidth(value, written ? m_columns[c].kind : Kind::Text));
        if (error != LXW_NO_ERROR) {
            fail(QStringLiteral("row %1, column %2: %3").arg(m_rows + 1).arg(c + 1).arg(QString::fromUtf8(lxw_strerror(error))));
            return;
        }
    }
    ++m_nextRow;
    ++m_sheetRows;
    ++m_rows;
}

bool WorkbookWriter::close()
{
    if (m_closed)
        return m_error.isEmpty();
    // Without rows the file still gets its titles and header, as an import template needs.
    if (m_error.isEmpty() && m_sheets == 0)
        startSheet();
    m_closed = true;
    if (!m_book->workbook)
        return false;
    // This must come before workbook_close(), which writes the file. Two characters are added to
    // the widest text as a margin.
    if (m_fit && m_error.isEmpty()) {
        for (int s = 0; s < m_book->sheets.size(); ++s)
            for (int c = 0; c < m_widths[s].size(); ++c)
                worksheet_set_column(m_book->sheets[s], lxw_col_t(c), lxw_col_t(c), m_widths[s][c] + 2, nullptr);
    }
    // Called after an error too, since it frees the workbook; the pointer is then cleared because
    // it no longer points to anything.
    const lxw_error error = workbook_close(m_book->workbook);
    m_book->workbook = nullptr;
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(error)));
    if (!m_error.isEmpty())
        return false;
    std::error_code code;
    // An existing file of that name is replaced only here, by a finished workbook; if the rename
    // fails, the temporary file is still removed with m_book.
    std::filesystem::rename(std::filesystem::path(m_book->path.toStdString()),
                            std::filesystem::path(QFile::encodeName(m_fileName).toStdString()), code);
    if (code) {
        fail(QString::fromStdString(code.message()));
        return false;
    }
    // After the rename the temporary name no longer exists, so QTemporaryFile has nothing to
    // remove.
    m_book->file.setAutoRemove(false);
    return true;
}

} // namespace xls
