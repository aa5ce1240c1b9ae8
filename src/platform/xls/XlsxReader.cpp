/*
 * Turns the first worksheet of an Excel 2007 workbook into entries of a CellMap, refusing the file
 * at the first thing it cannot read. readXlsx follows the links of the package: the root
 * relationships lead to the workbook part, the workbook gives its first sheet's relationship id,
 * and the workbook's relationships turn that id into a part name. Shared strings and styles must
 * be loaded before the sheet, whose cells refer to both by index. Bytes flow from ZipPart into
 * XmlPart, which hands tokens to the read functions and to SheetReader. A failure travels up as
 * false with the reason filled in.
 */
#include "platform/xls/XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace xls {
namespace {

// The archive is only read, so it is discarded; zip_close is the call that would write changes
// back.
struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// Columns count from 1 in base 26 without a zero digit, hence the minus one before both the
// remainder and the division. 28 gives digit 1, B, and leaves 27 / 26 = 1, which puts A in front:
// AB. 702 gives Z and leaves 26, which gives Z again: ZZ. Zero or less gives an empty name.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

// A part inflated a chunk at a time, so that a large sheet is never held whole. The declared size
// may lie; the bytes actually inflated are what count against the limit.
class ZipPart {
public:
    // The limits are held by reference and must outlive the part.
    ZipPart(const QString& name, const Limits& limits) : m_name(name), m_limits(limits) {}
    ~ZipPart()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;

    const QString& name() const { return m_name; }

    bool open(zip_t* zip, QString* reason)
    {
        // Part names in an Office package compare without regard to case, so a relationship may
        // spell a name differently from its zip entry.
        const zip_int64_t index = zip_name_locate(zip, m_name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            *reason = QStringLiteral("the part %1 is missing").arg(m_name);
            return false;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &stat) != 0) {
            *reason = QStringLiteral("the part %1 is corrupt").arg(m_name);
            return false;
        }
        // An early refusal that saves inflating anything. An entry whose size is not stated passes
        // here and is left to the count in read.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(m_limits.maxPartBytes)) {
            *reason = tooLarge();
            return false;
        }
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file) {
            *reason = QStringLiteral("the part %1 cannot be opened: %2").arg(m_name, QString::fromUtf8(zip_strerror(zip)));
            return false;
        }
        return true;
    }

    // The next bytes of the part; empty at its end, where its checksum has been checked.
    bool read(QByteArray* chunk, QString* reason)
    {
        chunk->clear();
        // Reading again after the end is allowed: the handle is gone, so the chunk stays empty and
        // the call succeeds.
        if (!m_file)
            return true;
        chunk->resize(65536);
        const zip_int64_t n = zip_fread(m_file, chunk->data(), zip_uint64_t(chunk->size()));
        if (n < 0) {
            *reason = QStringLiteral("the part %1 is corrupt: %2").arg(m_name, QString::fromUtf8(zip_file_strerror(m_file)));
            return false;
        }
        chunk->truncate(qsizetype(n));
        // Counted before the chunk is handed on, so a part overruns the limit by at most one chunk
        // of 65536 bytes before it is refused.
        m_total += n;
        if (m_total > m_limits.maxPartBytes) {
            *reason = tooLarge();
            return false;
        }
        if (n > 0)
            return true;
        // Closed here and not left to the destructor, which has no way to report an error from
        // closing. Clearing m_file keeps the destructor from closing it twice.
        const int closed = zip_fclose(m_file);
        m_file = nullptr;
        if (closed != 0) {
            *reason = QStringLiteral("the part %1 is corrupt").arg(m_name);
            return false;
        }
        return true;
    }

private:
    QString tooLarge() const
    {
        return QStringLiteral("the part %1 inflates to more than %2 bytes").arg(m_name).arg(m_limits.maxPartBytes);
    }

    QString m_name;
    const Limits& m_limits;
    zip_file_t* m_file = nullptr;
    qint64 m_total = 0;
};

// A token reader over a part that refuses DTDs and entity references, so no declaration in a part can
// expand. It is fed the part as it inflates; the rest of the part after the document is still
// inflated, so that the limit and the checksum hold for all of it.
class XmlPart {
public:
    XmlPart(const QString& name, const Limits& limits) : m_part(name, limits) {}

    // A failed open is remembered, so a later next returns false without touching the part.
    bool open(zip_t* zip, QString* reason)
    {
        m_failed = !m_part.open(zip, reason);
        return !m_failed;
    }

    // Returns false both at the end of the document and on failure, so a loop over it must be
    // followed by a look at failed(). Once it has returned false it keeps doing so.
    bool next(QString* reason)
    {
        if (m_failed || m_done)
            return false;
        QXmlStreamReader::TokenType token = m_xml.readNext();
        // The reader starts without data, and running dry shows as PrematureEndOfDocumentError,
        // from which QXmlStreamReader recovers when addData brings more. Once the part is drained
        // the same error means that the document is cut short, and it falls through to the refusal
        // below.
        while (token == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_drained) {
            QByteArray chunk;
            if (!m_part.read(&chunk, reason))
                return fail();
            m_drained = chunk.isEmpty();
            m_xml.addData(chunk);
            token = m_xml.readNext();
        }
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            *reason = QStringLiteral("the part %1 declares a DTD or entities").arg(m_part.name());
            return fail();
        }
        if (m_xml.hasError()) {
            *reason = QStringLiteral("the part %1 is not well-formed XML: %2").arg(m_part.name(), m_xml.errorString());
            return fail();
        }
        if (token != QXmlStreamReader::EndDocument)
            return true;
        m_done = true;
        for (QByteArray chunk; !m_drained;) {
            if (!m_part.read(&chunk, reason))
                return fail();
            m_drained = chunk.isEmpty();
        }
        return false;
    }
    bool failed() const { return m_failed; }
    QXmlStreamReader& xml() { return m_xml; }
    // The name compared is the local one, so an element matches whatever prefix the file gives its
    // namespace.
    bool isStart(QStringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QStringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    // An absent attribute reads as an empty string, just like an empty one; SheetReader relies on
    // this for cells without r, t or s.
    QString attribute(const char* name) const { return m_xml.attributes().value(QLatin1StringView(name)).toString(); }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }

    ZipPart m_part;
    QXmlStreamReader m_xml;
    bool m_failed = false;
    bool m_done = false;
    // The part has delivered its empty last chunk, so a document still incomplete cannot be
    // completed.
    bool m_drained = false;
};

struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved to a part name
};

// The relationships of a part lie in a _rels folder beside it: xl/workbook.xml gives
// xl/_rels/workbook.xml.rels. The empty name stands for the package itself; lastIndexOf is then
// -1, both pieces are empty and the result is _rels/.rels.
QString relsNameOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A target starting with a slash counts from the package root, any other from the folder of the
// source part. For xl/workbook.xml, worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml and
// ../a.xml becomes a.xml. A step above the root is dropped, so the result has no leading slash and
// no dot segments, as zip entry names are written.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : sourcePart.left(sourcePart.lastIndexOf(u'/') + 1) + target;
    QStringList kept;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
        }
        else if (segment != QLatin1String("."))
            kept.append(segment);
    }
    return kept.join(u'/');
}

bool readRelationships(zip_t* zip, const QString& sourcePart, const Limits& limits, QList<Relationship>* rels, QString* reason)
{
    const QString name = relsNameOf(sourcePart);
    XmlPart part(name, limits);
    if (!part.open(zip, reason))
        return false;
    while (part.next(reason)) {
        // An external target is an address outside the package, which must not be resolved as if
        // it were a part name.
        if (part.isStart(u"Relationship") && part.attribute("TargetMode") != QLatin1String("External"))
            rels->append({part.attribute("Id"), part.attribute("Type"), resolveTarget(sourcePart, part.attribute("Target"))});
    }
    return !part.failed();
}

// Only the end of the type is compared, because the transitional and strict forms of the format
// put different namespaces before it. The pointer leads into rels and holds only while that list
// lives unchanged.
const Relationship* findByType(const QList<Relationship>& rels, QStringView typeSuffix)
{
    for (const Relationship& rel : rels) {
        if (rel.type.endsWith(typeSuffix))
            return &rel;
    }
    return nullptr;
}

struct WorkbookInfo {
    QString firstSheetId;
    QString firstSheetName;
    bool date1904 = false;
};

// The loop runs on after the first sheet is found, so that the whole part passes through next and
// its checks. Later sheet elements are ignored because firstSheetId is then filled.
bool readWorkbookPart(zip_t* zip, const QString& name, const Limits& limits, WorkbookInfo* info, QString* reason)
{
    XmlPart part(name, limits);
    if (!part.open(zip, reason))
        return false;
    while (part.next(reason)) {
        if (part.isStart(u"workbookPr")) {
            const QString value = part.attribute("date1904");
            // An XML boolean may be written as 1 or true. Without the attribute the workbook
            // counts its dates in the 1900 system.
            info->date1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (part.isStart(u"sheet") && info->firstSheetId.isEmpty()) {
            // r:id, whatever prefix the file gives the relationships namespace
            for (const QXmlStreamAttribute& attribute : part.xml().attributes()) {
                // An attribute without a prefix has no namespace, so a plain id is not taken for
                // the relationship id.
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    info->firstSheetId = attribute.value().toString();
            }
            info->firstSheetName = part.attribute("name");
            if (info->firstSheetId.isEmpty()) {
                *reason = QStringLiteral("the first sheet of %1 names no relationship").arg(name);
                return false;
            }
        }
    }
    if (part.failed())
        return false;
    if (info->firstSheetId.isEmpty()) {
        *reason = QStringLiteral("the workbook has no worksheet");
        return false;
    }
    return true;
}

// Appends one string per si element, so a string's position in the list is the index that cells
// use. An empty si appends an empty string too; leaving it out would shift every later index. Rich
// text comes in several runs whose t elements are joined: "Ab" and "cd" give "Abcd".
bool readSharedStrings(zip_t* zip, const QString& name, const Limits& limits, QStringList* strings, QString* reason)
{
    XmlPart part(name, limits);
    if (!part.open(zip, reason))
        return false;
    QString current;
    bool inItem = false;
    bool inText = false;
    // An rPh element holds a phonetic reading of the text; its t elements must not be mixed into
    // the string itself.
    int phoneticDepth = 0;
    while (part.next(reason)) {
        QXmlStreamReader& xml = part.xml();
        if (part.isStart(u"si")) {
            inItem = true;
            current.clear();
        } else if (part.isEnd(u"si")) {
            inItem = false;
            strings->append(current);
        } else if (part.isStart(u"rPh")) {
            ++phoneticDepth;
        } else if (part.isEnd(u"rPh")) {
            --phoneticDepth;
        } else if (part.isStart(u"t")) {
            inText = inItem && phoneticDepth == 0;
        } else if (part.isEnd(u"t")) {
            inText = false;
        } else if (xml.isCharacters() && inText) {
            // Appended, because one text can arrive as several character tokens, for instance when
            // it straddles two chunks.
            current += xml.text();
        }
    }
    return !part.failed();
}

struct Styles {
    QHash<int, QString> customFormats;
    // Indexed by the s attribute of a cell, in the order of the xf elements under cellXfs.
    QList<bool> xfIsDate;
};

bool readStyles(zip_t* zip, const QString& name, const Limits& limits, Styles* styles, QString* reason)
{
    XmlPart part(name, limits);
    if (!part.open(zip, reason))
        return false;
    QList<int> xfFormats;
    // Elements named xf also stand under cellStyleXfs. Counting those would shift the indexes that
    // cells use.
    bool inCellXfs = false;
    while (part.next(reason)) {
        if (part.isStart(u"numFmt")) {
            styles->customFormats.insert(part.attribute("numFmtId").toInt(), part.attribute("formatCode"));
        } else if (part.isStart(u"cellXfs")) {
            inCellXfs = true;
        } else if (part.isEnd(u"cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && part.isStart(u"xf")) {
            xfFormats.append(part.attribute("numFmtId").toInt());
        }
    }
    if (part.failed())
        return false;
    // Resolved only after the whole part is read, so the formats may be declared before or after
    // the xf elements that use them. An id without a custom format passes an empty code, which
    // leaves only the id to go by.
    for (const int id : xfFormats)
        styles->xfIsDate.append(isDateFormat(id, styles->customFormats.value(id)));
    return true;
}

// A state machine over the sheet's tokens. startElement notes a cell's attributes and chooses a
// buffer through m_collect, read appends characters to that buffer, and endElement hands the
// finished cell to finishCell. The position is not reset by read, so one object serves one sheet.
// The strings, styles, limits and cells passed in must outlive it.
class SheetReader {
public:
    SheetReader(const QString& title, const QStringList& strings, const Styles& styles, bool date1904, const Limits& limits,
                CellMap* cells)
        : m_title(title), m_strings(strings), m_styles(styles), m_date1904(date1904), m_limits(limits), m_cells(cells),
          m_sharedRefs(size_t(strings.size()), CellMap::TextRef{kNotAdded, 0})
    {
    }

    bool read(zip_t* zip, const QString& name, QString* reason)
    {
        XmlPart part(name, m_limits);
        if (!part.open(zip, reason))
            return false;
        while (part.next(reason)) {
            QXmlStreamReader& xml = part.xml();
            if (xml.isStartElement()) {
                if (!startElement(part, reason))
                    return false;
            } else if (xml.isEndElement()) {
                if (!endElement(part, reason))
                    return false;
            } else if (xml.isCharacters()) {
                if (m_collect == Collect::Value)
                    m_value += xml.text();
                else if (m_collect == Collect::Inline)
                    m_inline += xml.text();
            }
        }
        return !part.failed();
    }

private:
    enum class Collect { None, Value, Inline };

    bool startElement(XmlPart& part, QString* reason)
    {
        const QStringView name = part.xml().name();
        if (name == u"row") {
            const QString r = part.attribute("r");
            if (r.isEmpty()) {
                // A row without a number follows the one before it; the first such row is 1.
                ++m_row;
            } else {
                bool ok = false;
                m_row = r.toInt(&ok);
                if (!ok || m_row < 1 || m_row > kMaxRow) {
                    *reason = QStringLiteral("the row number %1 lies beyond XFD1048576").arg(r);
                    return false;
                }
            }
            m_column = 0;
        } else if (name == u"c") {
            const QString r = part.attribute("r");
            if (r.isEmpty()) {
                m_cellRow = qMax(m_row, 1);
                // A cell without a reference stands right of the previous one: after C5 comes D5.
                // The column limit is tested here because this path does not go through
                // parseCellRef.
                m_cellColumn = m_column + 1;
                if (m_cellColumn > kMaxColumn) {
                    *reason = QStringLiteral("a cell of row %1 lies beyond XFD1048576").arg(m_cellRow);
                    return false;
                }
            } else if (!parseCellRef(r, &m_cellRow, &m_cellColumn)) {
                *reason = QStringLiteral("the cell reference %1 lies beyond XFD1048576").arg(r.left(32));
                return false;
            }
            m_column = m_cellColumn;
            m_inCell = true;
            m_type = part.attribute("t");
            m_style = part.attribute("s").toInt();
            // Everything gathered for the previous cell is cleared, or an empty cell would take
            // over its neighbour's value.
            m_value.clear();
            m_inline.clear();
            m_hasValue = false;
            m_hasInline = false;
            m_hasFormula = false;
        } else if (m_inCell && name == u"f") {
            m_hasFormula = true;
        } else if (m_inCell && name == u"v") {
            m_collect = Collect::Value;
            // Set by the start tag, so an empty v still counts as a stored value.
            m_hasValue = true;
        } else if (m_inCell && name == u"is") {
            m_inInline = true;
            m_hasInline = true;
        } else if (name == u"rPh") {
            ++m_phoneticDepth;
        } else if (m_inInline && name == u"t" && m_phoneticDepth == 0) {
            m_collect = Collect::Inline;
        }
        return true;
    }

    bool endElement(XmlPart& part, QString* reason)
    {
        const QStringView name = part.xml().name();
        if (name == u"v" || name == u"t") {
            m_collect = Collect::None;
        } else if (name == u"rPh") {
            --m_phoneticDepth;
        } else if (name == u"is") {
            m_inInline = false;
        } else if (name == u"c" && m_inCell) {
            m_inCell = false;
            return finishCell(reason);
        }
        return true;
    }

    // The order of the branches matters. Inline text comes first because it sits in an is element
    // and needs no v; the cells without a v are then dealt with, so every later branch can count
    // on a stored value.
    bool finishCell(QString* reason)
    {
        Cell cell;
        const QString where = cellName(m_cellRow, m_cellColumn);
        if (m_type == u"inlineStr") {
            cell.text = m_inline;
        } else if (!m_hasValue && m_hasFormula) {
            // A file written by a program that does not calculate: reading it as empty would import 0.
            *reason = QStringLiteral("the formula in sheet \"%1\", row %2, column %3 has no stored result; open the workbook "
                                     "in Excel and save it to calculate it")
                          .arg(m_title.left(64))
                          .arg(m_cellRow)
                          .arg(columnName(m_cellColumn));
            return false;
        } else if (!m_hasValue) {
            return true;  // a formatted cell
        } else if (m_type == u"s") {
            bool ok = false;
            const qint64 index = m_value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size()) {
                *reason = QStringLiteral("cell %1 refers to shared string %2 of %3").arg(where, m_value.left(32)).arg(m_strings.size());
                return false;
            }
            // Each shared string goes into the pool once, however many cells show it.
            CellMap::TextRef& ref = m_sharedRefs[size_t(index)];
            // The offset is the mark of a string not yet added; the reference is updated in place,
            // so the next cell with this index reuses it.
            if (ref.offset == kNotAdded)
                ref = m_cells->addText(m_strings.at(qsizetype(index)));
            // A cell showing an empty string is left out of the map, as a cell without a value is.
            if (ref.length == 0)
                return true;
            return add(ref, QDate(), reason);
        } else if (m_type == u"str" || m_type == u"e") {
            cell.text = m_value;
        } else if (m_type == u"b") {
            const QString v = m_value.trimmed();
            cell.text = v == QLatin1String("1") || v == QLatin1String("true") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (m_type == u"d") {
            cell.text = m_value;
            // The first ten characters are the date: 2024-03-05T08:30:00 gives 5 March 2024, while
            // the text keeps the time. If they are no date, cell.date is invalid and the text is
            // still stored.
            cell.date = QDate::fromString(m_value.left(10), Qt::ISODate);
        } else {
            bool ok = false;
            const double number = m_value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number)) {
                *reason = QStringLiteral("cell %1 holds \"%2\" where a number belongs").arg(where, m_value.left(32));
                return false;
            }
            cell.text = numberText(number);
            // A cell without s has style 0 and so takes the first format. An index outside the
            // list leaves the cell a plain number.
            if (m_style >= 0 && m_style < m_styles.xfIsDate.size() && m_styles.xfIsDate.at(m_style))
                cell.date = serialToDate(number, m_date1904);
        }
        if (cell.text.isEmpty() && !cell.date.isValid())
            return true;
        return add(m_cells->addText(cell.text), cell.date, reason);
    }

    bool add(CellMap::TextRef text, const QDate& date, QString* reason)
    {
        // Tested before the insertion, so a sheet with exactly maxCells cells is accepted and the
        // next one refused.
        if (m_cells->size() >= m_limits.maxCells) {
            *reason = QStringLiteral("the first worksheet holds more than %1 cells").arg(m_limits.maxCells);
            return false;
        }
        m_cells->insert(cellKey(m_cellRow, m_cellColumn), text, date);
        return true;
    }

    static constexpr quint32 kNotAdded = 0xFFFFFFFFu;

    const QString m_title;
    const QStringList& m_strings;
    const Styles& m_styles;
    bool m_date1904;
    const Limits& m_limits;
    CellMap* m_cells;
    std::vector<CellMap::TextRef> m_sharedRefs;  // where each shared string stands in the pool

    int m_row = 0;
    // The column of the last cell seen in the current row, 0 at its start; a cell without a
    // reference counts on from it.
    int m_column = 0;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    bool m_inCell = false;
    bool m_inInline = false;
    int m_phoneticDepth = 0;
    QString m_type;
    int m_style = 0;
    QString m_value;
    QString m_inline;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_hasFormula = false;
    Collect m_collect = Collect::None;
};

// After a failed open there is no archive to ask for its error, so the text is built from the bare
// code.
QString zipOpenError(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("it is not a zip archive");
    case ZIP_ER_INCONS:
        return QStringLiteral("the zip archive is inconsistent");
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return QStringLiteral("the zip archive cannot be opened: %1").arg(text);
    }
    }
}

} // namespace

bool readXlsx(const QString& fileName, const Limits& limits, CellMap* cells, QString* reason, QString* sheetTitle)
{
    {
        // The inner block closes the file before libzip opens it again by name.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = file.errorString();
            return false;
        }
        // Excel wraps an encrypted package in an OLE container, as it does an Excel 97 workbook.
        if (file.read(8) == oleSignature()) {
            *reason = QStringLiteral("it is encrypted or an Excel 97 workbook, not an Excel 2007 workbook");
            return false;
        }
    }

    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the entries' own headers and
    // refuse the archive when they disagree.
    ZipHandle zip(zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        *reason = zipOpenError(code);
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    if (entries > limits.maxZipEntries) {
        *reason = QStringLiteral("the zip archive holds more than %1 entries").arg(limits.maxZipEntries);
        return false;
    }

    QList<Relationship> packageRels;
    if (!readRelationships(zip.get(), QString(), limits, &packageRels, reason))
        return false;
    const Relationship* document = findByType(packageRels, u"/officeDocument");
    if (!document) {
        *reason = QStringLiteral("the package names no workbook part");
        return false;
    }
    const QString workbookName = document->target;

    WorkbookInfo info;
    if (!readWorkbookPart(zip.get(), workbookName, limits, &info, reason))
        return false;
    QList<Relationship> workbookRels;
    if (!readRelationships(zip.get(), workbookName, limits, &workbookRels, reason))
        return false;

    QString sheetName;
    // The id is looked up among internal relationships only, so a sheet that points outside the
    // package ends in the refusal below.
    for (const Relationship& rel : workbookRels) {
        if (rel.id == info.firstSheetId)
            sheetName = rel.target;
    }
    if (sheetName.isEmpty()) {
        *reason = QStringLiteral("the relationship %1 of the first sheet is missing").arg(info.firstSheetId.left(32));
        return false;
    }

    QStringList strings;
    // Both parts are optional. Without shared strings the list is empty and a cell that refers to
    // one is refused; without styles no number is read as a date.
    if (const Relationship* rel = findByType(workbookRels, u"/sharedStrings")) {
        if (!readSharedStrings(zip.get(), rel->target, limits, &strings, reason))
            return false;
    }
    Styles styles;
    if (const Relationship* rel = findByType(workbookRels, u"/styles")) {
        if (!readStyles(zip.get(), rel->target, limits, &styles, reason))
            return false;
    }

    // Set before the sheet is read, so the title can be filled in even when the call then returns
    // false. Likewise, cells keeps what was read before a refusal.
    if (sheetTitle)
        *sheetTitle = info.firstSheetName;
    SheetReader reader(info.firstSheetName, strings, styles, info.date1904, limits, cells);
    return reader.read(zip.get(), sheetName, reason);
}

} // namespace xls
