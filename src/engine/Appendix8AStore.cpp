/*
 * Reads and writes the rows of the table IRDX8A for one year, document, revision and company, held
 * in key_. The finders get an employee's rows through rowsOf, which serves them from memory after
 * KeepRows and otherwise reads them from the database, so the same conditions are tested in code
 * either way. Writes go to the database first and then into the kept row, which keeps the two in
 * step as long as the table is changed through this store. Open only fetches the column names; the
 * finders do not depend on it.
 */
#include "Appendix8AStore.h"

#include "platform/db/Admin.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

const QString ROWID = QStringLiteral("ROWID_");

bool execute(db::Query& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

// These two stand in for COALESCE in SQL: a NULL text reads as empty and a NULL number as 0, so a
// missing REVISION matches revision 0.
QString coalescedText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
qint64 coalescedNumber(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

// SQLite's order of values: NULL, then numbers, then text.
int compareValues(const QVariant& a, const QVariant& b)
{
    const auto rank = [](const QVariant& v) {
        if (v.isNull())
            return 0;
        const int type = v.typeId();
        return type == QMetaType::QString || type == QMetaType::QByteArray ? 2 : 1;
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Numbers are compared as numbers, so a REC_COUNT_ID of 2 comes before 10; as text it would
    // come after.
    if (ra == 1) {
        const double da = a.toDouble();
        const double db = b.toDouble();
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    return ra == 2 ? a.toString().compare(b.toString()) : 0;
}

// A value that would be written over an equal one: the write is left out.
bool sameValue(const QVariant& stored, const QVariant& value)
{
    if (stored.isNull() || value.isNull())
        return stored.isNull() && value.isNull() && stored.isValid() == value.isValid();
    const bool storedText = stored.typeId() == QMetaType::QString;
    const bool valueText = value.typeId() == QMetaType::QString;
    // A text and a number do not count as equal, even "5" and 5, so a change of the stored type is
    // written.
    if (storedText != valueText)
        return false;
    return storedText ? stored.toString() == value.toString() : stored.toDouble() == value.toDouble();
}

} // namespace

// The order of the table's key (REC_ID, DOCUMENT, REVISION, COMPANY_CODE, REC_COUNT_ID), then row id:
// the order an employee's rows are read in.
bool Appendix8AStore::InKeyOrder(const KeptRow& a, const KeptRow& b)
{
    // The first column that differs decides; a row whose REVISION is NULL comes before one with 0.
    // Equal keys fall back to the row id, so no two rows of the table tie.
    for (const char* column : {"REC_ID", "DOCUMENT", "REVISION", "COMPANY_CODE", "REC_COUNT_ID"}) {
        const QString c = QString::fromLatin1(column);
        if (const int order = compareValues(a.values.value(c), b.values.value(c)))
            return order < 0;
    }
    return a.rowId < b.rowId;
}

QString QuotedColumn(const QString& column)
{
    // The replacement works in place, so it gets a copy; a column named A"B becomes "A""B".
    QString name = column;
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Appendix8AStore::Appendix8AStore(db::Connection& conn, Appendix8AKey key) : conn_(conn), key_(std::move(key)), statements_(conn) {}

Appendix8AStore::~Appendix8AStore() = default;

bool Appendix8AStore::Open(QString* error)
{
    columns_.clear();
    QString why;
    const QStringList names = db::columnNames(conn_, QStringLiteral("IRDX8A"), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    for (const QString& name : names)
        columns_.insert(name.toUpper());
    if (columns_.isEmpty()) {
        if (error)
            *error = QStringLiteral("The table IRDX8A does not exist.");
        return false;
    }
    return true;
}

// An empty empNo reads the whole year for KeepRows; any other reads one employee. The rows go into
// the map by EMPCODE and each employee's list is sorted afterwards, since the SELECT asks for no
// order.
bool Appendix8AStore::readRows(const QString& empNo, QHash<QString, std::vector<KeptRow>>& rows, QString* error) const
{
    db::Query q(conn_);
    // The row id is selected first so that it is value 0 below and the column loop can start at 1.
    q.addLine(QStringLiteral("SELECT ") + db::rowId(conn_) + QStringLiteral(" AS ROWID_, * FROM IRDX8A WHERE YEAR = :YEAR"));
    q.bind(QStringLiteral("YEAR"), key_.year);
    if (!empNo.isEmpty()) {
        q.addLine(QStringLiteral("AND EMPCODE = :EMPCODE"));
        q.bind(QStringLiteral("EMPCODE"), empNo);
    }
    // Read row by row: a year's rows are held once, as kept rows.
    QStringList names;
    int empCode = -1;
    const bool read = q.openEach([&] {
        if (names.isEmpty()) {
            for (const QString& f : q.fieldNames())
                names << f.toUpper();
            empCode = static_cast<int>(names.indexOf(QStringLiteral("EMPCODE")));
        }
        KeptRow row;
        row.rowId = q.value(0).toLongLong();
        // A NULL column is left out: it reads as 0 or empty all the same, and most columns of a row are NULL.
        for (int i = 1; i < names.size(); ++i) {
            const QVariant value = q.value(i);
            if (!value.isNull())
                row.values.insert(names[i], value);
        }
        rows[q.value(empCode).toString()].push_back(std::move(row));
        return true;
    });
    if (!read) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (std::vector<KeptRow>& employeeRows : rows)
        std::sort(employeeRows.begin(), employeeRows.end(), InKeyOrder);
    return true;
}

bool Appendix8AStore::KeepRows(QString* error)
{
    rows_.clear();
    // The flag stays off until the read has succeeded, so after a failure the finders go back to
    // reading the table instead of using a partial set.
    kept_ = false;
    if (!readRows({}, rows_, error))
        return false;
    kept_ = true;
    return true;
}

// A null pointer means the read failed, an empty list that the employee has no rows. The result
// points into rows_ or at the caller's scratch, so scratch must outlive its use and rows_ must not
// be added to meanwhile.
std::vector<Appendix8AStore::KeptRow>* Appendix8AStore::rowsOf(const QString& empNo, std::vector<KeptRow>& scratch,
                                                               QString* error) const
{
    scratch.clear();
    // An empty number is bound as NULL, which matches no row.
    if (empNo.isEmpty())
        return &scratch;
    if (kept_) {
        const auto it = rows_.find(empNo);
        return it == rows_.end() ? &scratch : &*it;
    }
    QHash<QString, std::vector<KeptRow>> read;
    if (!readRows(empNo, read, error))
        return nullptr;
    scratch = read.take(empNo);
    return &scratch;
}

bool Appendix8AStore::isRecord(const QVariantMap& v, const QString& recId, const QString& document) const
{
    return v.value(QStringLiteral("REC_ID")).toString() == recId &&
           coalescedText(v.value(QStringLiteral("DOCUMENT"))) == document &&
           coalescedNumber(v.value(QStringLiteral("REVISION"))) == key_.revision;
}

bool Appendix8AStore::ofCompany(const QVariantMap& v) const
{
    // The company is compared as SQL does: a blank company matches no row.
    const QVariant company = v.value(QStringLiteral("COMPANY_CODE"));
    return !key_.multiCompany || (!key_.companyCode.isEmpty() && !company.isNull() && company.toString() == key_.companyCode);
}

Appendix8AStore::KeptRow* Appendix8AStore::lowestCount(std::vector<KeptRow>& rows, const QString& recId,
                                                       const QString& document, bool ofCompanyOnly) const
{
    KeptRow* first = nullptr;
    for (KeptRow& row : rows) {
        if (!isRecord(row.values, recId, document) || (ofCompanyOnly && !ofCompany(row.values)))
            continue;
        // Only a strictly lower count takes over, so among equal counts the first in key order
        // stays. A NULL count reads as 0 and so wins over 1.
        if (!first || coalescedNumber(row.values.value(QStringLiteral("REC_COUNT_ID"))) <
                          coalescedNumber(first->values.value(QStringLiteral("REC_COUNT_ID"))))
            first = &row;
    }
    return first;
}

Appendix8AStore::KeptRow* Appendix8AStore::mainRow(std::vector<KeptRow>& rows) const
{
    return lowestCount(rows, QStringLiteral("O"), key_.document, true);
}

// Nothing is returned both for a failed read and for a missing row; a caller that must tell them
// apart looks at error, as AddToMain does.
std::optional<Appendix8ARow> Appendix8AStore::FindMain(const QString& empNo, QString* error) const
{
    std::vector<KeptRow> scratch;
    std::vector<KeptRow>* rows = rowsOf(empNo, scratch, error);
    const KeptRow* row = rows ? mainRow(*rows) : nullptr;
    return row ? std::optional(Appendix8ARow(row->values)) : std::nullopt;
}

std::optional<Appendix8ARow> Appendix8AStore::FindRecord(const QString& empNo, const QString& recId,
                                                         const QString& document, QString* error) const
{
    std::vector<KeptRow> scratch;
    std::vector<KeptRow>* rows = rowsOf(empNo, scratch, error);
    const KeptRow* first = rows && !recId.isEmpty() ? lowestCount(*rows, recId, document, false) : nullptr;
    return first ? std::optional(Appendix8ARow(first->values)) : std::nullopt;
}

std::optional<Appendix8ARow> Appendix8AStore::FindRow(const QString& empNo, const QString& recId, int recCountId,
                                                      const QString& document, QString* error) const
{
    std::vector<KeptRow> scratch;
    const std::vector<KeptRow>* rows = rowsOf(empNo, scratch, error);
    if (!rows || recId.isEmpty())
        return std::nullopt;
    const KeptRow* first = nullptr;
    for (const KeptRow& row : *rows) {
        if (!isRecord(row.values, recId, document) ||
            coalescedNumber(row.values.value(QStringLiteral("REC_COUNT_ID"))) != recCountId || !ofCompany(row.values))
            continue;
        // When several rows carry the same count, the lowest row id wins here, not the key order.
        if (!first || row.rowId < first->rowId)
            first = &row;
    }
    if (!first)
        return std::nullopt;
    Appendix8ARow found(first->values);
    // The id goes along with the values because UpdateRow addresses a row by it.
    found.Set(ROWID, first->rowId);
    return found;
}

// Inserts without looking for an existing main row, so the caller has to ask first, as AddToMain
// does with FindMain.
bool Appendix8AStore::AppendMain(const QString& empNo, QString* error)
{
    // A row stored without a company could not be found again, since ofCompany matches no blank
    // company.
    if (key_.multiCompany && key_.companyCode.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("CompanyCode is blank!. Please select the company to generate the IRAS record.");
        return false;
    }
    QString columns = QStringLiteral("EMPCODE, YEAR, REC_ID, DOCUMENT, REC_COUNT_ID, REVISION, RECORDID");
    QString values = QStringLiteral(":EMPCODE, :YEAR, 'O', :DOCUMENT, 1, :REVISION, 0");
    if (key_.multiCompany) {
        columns += QStringLiteral(", COMPANY_CODE");
        values += QStringLiteral(", :COMPANY_CODE");
    }
    db::Query& insert =
        statements_.query(QStringLiteral("INSERT INTO IRDX8A (") + columns + QStringLiteral(") VALUES (") + values + QLatin1Char(')'));
    insert.bind(QStringLiteral("EMPCODE"), empNo);
    insert.bind(QStringLiteral("YEAR"), key_.year);
    insert.bind(QStringLiteral("DOCUMENT"), key_.document);
    insert.bind(QStringLiteral("REVISION"), key_.revision);
    if (key_.multiCompany)
        insert.bind(QStringLiteral("COMPANY_CODE"), key_.companyCode);
    if (!execute(insert, error))
        return false;
    if (!kept_)
        return true;

    // Read back as stored: the table's defaults fill the other columns.
    db::Query& added = statements_.query(QStringLiteral("SELECT * FROM IRDX8A WHERE ") + db::rowId(conn_) + QStringLiteral(" = :ID"));
    added.bind(QStringLiteral("ID"), insert.lastInsertId());
    if (!added.open()) {
        if (error)
            *error = added.lastError();
        return false;
    }
    KeptRow row;
    row.rowId = insert.lastInsertId().toLongLong();
    for (int i = 0; i < added.fieldNames().size(); ++i) {
        if (!added.value(i).isNull())
            row.values.insert(added.fieldNames()[i].toUpper(), added.value(i));
    }
    // The lookup starts a list for an employee who had none; upper_bound then finds the place that
    // keeps the list in key order, on which lowestCount relies for ties.
    std::vector<KeptRow>& employeeRows = rows_[empNo];
    employeeRows.insert(std::upper_bound(employeeRows.begin(), employeeRows.end(), row, InKeyOrder), std::move(row));
    return true;
}

// Writes only the columns whose value differs from the kept one. A column absent from the kept row
// was NULL or not read, so it is written in any case.
bool Appendix8AStore::update(KeptRow& row, const QVariantMap& values, QString* error)
{
    QStringList sets;
    QVariantMap changed;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString column = it.key().toUpper();
        const auto stored = row.values.constFind(column);
        if (stored != row.values.cend() && sameValue(*stored, it.value()))
            continue;
        // The placeholders are numbered by the columns taken so far: of three values with the
        // second unchanged, the first and third become V0 and V1.
        sets << QuotedColumn(it.key()) + QStringLiteral(" = :V%1").arg(changed.size());
        changed.insert(QStringLiteral("V%1").arg(changed.size()), it.value());
    }
    if (sets.isEmpty())
        return true;
    db::Query& q =
        statements_.query(QStringLiteral("UPDATE IRDX8A SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                  + db::rowId(conn_) + QStringLiteral(" = :ROWID_"));
    q.bindAll(changed);
    q.bind(ROWID, row.rowId);
    if (!execute(q, error))
        return false;
    // The kept row follows only after the statement succeeded; a failed update leaves it as it
    // was.
    for (auto it = values.begin(); it != values.end(); ++it)
        row.values.insert(it.key().toUpper(), it.value());
    return true;
}

bool Appendix8AStore::UpdateMain(const QString& empNo, const QVariantMap& values, QString* error)
{
    if (values.isEmpty())
        return true;
    std::vector<KeptRow> scratch;
    std::vector<KeptRow>* rows = rowsOf(empNo, scratch, error);
    if (!rows)
        return false;
    // Only the first main row in key order is the employee's; a second one (REC_COUNT_ID 2) is left.
    KeptRow* row = mainRow(*rows);
    // An employee without a main row is no error: nothing is written and the result is true.
    return !row || update(*row, values, error);
}

bool Appendix8AStore::UpdateRow(qint64 rowId, const QVariantMap& values, QString* error)
{
    if (kept_) {
        // The map is keyed by employee, so a row id has to be searched for through the lists; an
        // id not among the kept rows is passed over with true.
        for (std::vector<KeptRow>& employeeRows : rows_) {
            for (KeptRow& row : employeeRows) {
                if (row.rowId == rowId)
                    return update(row, values, error);
            }
        }
        return true;
    }
    KeptRow unread;
    unread.rowId = rowId;
    return update(unread, values, error);
}

bool Appendix8AStore::AddToMain(const QString& empNo, const QString& column, Currency amount, QString* error)
{
    // The text of a failed read is kept apart from error, which may be null or hold an earlier
    // text; only this tells a failed read from a missing row.
    QString readError;
    std::optional<Appendix8ARow> main = FindMain(empNo, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    if (!main) {
        if (!AppendMain(empNo, error))
            return false;
        // The new row counts from zero: adding 50 writes 50, while a main row with 300 in the
        // column gets 350.
        main = Appendix8ARow();
    }
    return UpdateMain(empNo, {{column, (main->Amount(column) + amount).toVariant()}}, error);
}

bool Appendix8AStore::DocumentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const
{
    rows.clear();
    std::vector<KeptRow> scratch;
    const std::vector<KeptRow>* kept = rowsOf(empNo, scratch, error);
    if (!kept)
        return false;
    for (const KeptRow& row : *kept) {
        const QVariantMap& v = row.values;
        // REC_ID and REVISION are not tested, so the document's rows of all kinds and revisions
        // are returned in key order; a NULL DOCUMENT counts as an empty one.
        if (coalescedText(v.value(QStringLiteral("DOCUMENT"))) != key_.document || !ofCompany(v))
            continue;
        rows.emplace_back(v);
    }
    return true;
}

bool Appendix8AStore::AmendmentRows(const QString& empNo, std::vector<Appendix8ARow>& rows, QString* error) const
{
    rows.clear();
    std::vector<KeptRow> scratch;
    const std::vector<KeptRow>* kept = rowsOf(empNo, scratch, error);
    if (!kept)
        return false;
    // Outside multi-company mode only rows with a blank company match here, whereas ofCompany
    // would let all through.
    const QString company = key_.multiCompany ? key_.companyCode : QString();
    for (const KeptRow& row : *kept) {
        const QVariantMap& v = row.values;
        // The document is fixed to A, whatever the store's own is, and the revision is not tested.
        if (v.value(QStringLiteral("REC_ID")).toString() != QLatin1String("O") ||
            v.value(QStringLiteral("DOCUMENT")).isNull() || v.value(QStringLiteral("DOCUMENT")).toString() != QLatin1String("A") ||
            coalescedText(v.value(QStringLiteral("COMPANY_CODE"))) != company)
            continue;
        rows.emplace_back(v);
    }
    return true;
}

