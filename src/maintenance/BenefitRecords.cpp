/*
 * Reads, builds and writes the IRDX8A rows of an employee, one row per address, and looks up the
 * employees they can belong to. A record key is turned into one condition with its binds, which
 * the reading, the storing and the record sets share, so they agree on which rows are meant. New
 * values travel as maps from column name to value: the record defaults and the address helpers
 * produce them, and StoreBenefitRecord or InsertBenefitRecord hands them to writeRecord. Functions
 * that take PreparedQueries let a run over many employees reuse its statements; their connection
 * overloads wrap a single call.
 */
#include "maintenance/BenefitRecords.h"

#include "maintenance/Appendix8AValues.h"
#include "platform/db/Dialect.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/RecordSet.h"
#include "shell/UserEmployees.h"

namespace maintenance {

namespace {

// Empty and null company codes are one key; an empty bound text arrives as NULL.
const QString kCompanyMatch = QStringLiteral("COALESCE(COMPANY_CODE, '') = COALESCE(:COMPANY_CODE, '')");

// The key's rows of the addresses that `addresses` (a condition on REC_COUNT_ID) admits.
BenefitRecordFilter recordCondition(const shell::WorkingContext& context, const BenefitRecordKey& key, const QString& addresses)
{
    BenefitRecordFilter filter;
    // The address condition is appended behind AND, so one that contains OR must bring its own
    // parentheses. Without them, "REC_COUNT_ID = 1 OR REC_COUNT_ID IS NULL" would admit the rows
    // without REC_COUNT_ID of other employees and years too.
    filter.Condition = QStringLiteral("DOCUMENT=:DOCUMENT AND YEAR=:YEAR AND EMPCODE=:EMP_NO AND Revision=:Revision AND ") + addresses;
    filter.Binds = {{QStringLiteral("DOCUMENT"), key.Document},
                    {QStringLiteral("YEAR"), key.Year},
                    {QStringLiteral("EMP_NO"), key.EmpNo},
                    {QStringLiteral("Revision"), key.Revision}};
    if (context.MultiCompany) {
        filter.Condition += QStringLiteral(" AND ") + kCompanyMatch;
        filter.Binds.insert(QStringLiteral("COMPANY_CODE"), key.Company);
    }
    return filter;
}

// The placeholder of the value at that place: the same columns give the same text, which stays
// prepared.
QString placeholder(qsizetype index)
{
    // V0 to V255 are built once, on the first call, and shared afterwards; place 256 and those
    // beyond get a name of the same form built on the spot.
    static const QStringList names = [] {
        QStringList all;
        for (int i = 0; i < 256; ++i)
            all << QStringLiteral("V%1").arg(i);
        return all;
    }();
    return index < names.size() ? names[index] : QStringLiteral("V%1").arg(index);
}

// An INSERT of the values when `rowid` is null, else an UPDATE of that row. A run writes many rows:
// the text is built in one pass.
RunResult writeRecord(db::PreparedQueries& queries, const QVariantMap& values, const QVariant& rowid)
{
    // Without values there would be no column to name and the SQL would be malformed, so an empty
    // map counts as done and writes no row.
    if (values.isEmpty())
        return RunResult::Success();
    const bool insert = rowid.isNull();
    QString sql = insert ? QStringLiteral("INSERT INTO IRDX8A (") : QStringLiteral("UPDATE IRDX8A SET ");
    QString params = QStringLiteral(") VALUES (");
    sql.reserve(values.size() * 32);
    params.reserve(values.size() * 6);
    qsizetype n = 0;
    // The map is walked in key order here and again when binding, so place n means the same column
    // both times: ADDR1 and YEAR give "ADDR1" = :V0 and "YEAR" = :V1. The map must not change in
    // between.
    for (auto it = values.begin(); it != values.end(); ++it, ++n) {
        if (n > 0) {
            sql += QLatin1String(", ");
            params += QLatin1String(", ");
        }
        // The quotes are needed for names such as AV/RENT_EMPLOYER, whose slash would otherwise be
        // read as a division. Such a name could not serve as a placeholder either, hence the
        // numbered ones. The key goes into the text as it is, so it must be a column name.
        sql += QLatin1Char('"');
        sql += it.key();
        sql += QLatin1Char('"');
        if (insert) {
            params += QLatin1Char(':');
            params += placeholder(n);
        } else {
            sql += QLatin1String(" = :");
            sql += placeholder(n);
        }
    }
    if (insert)
        sql += params + QLatin1Char(')');
    else
        sql += QStringLiteral(" WHERE ") + db::rowId(queries.connection()) + QStringLiteral(" = :ROW_ID");
    db::Query& q = queries.query(sql);
    n = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++n)
        q.bind(placeholder(n), it.value());
    if (!insert)
        q.bind(QStringLiteral("ROW_ID"), rowid);
    return q.exec() ? RunResult::Success() : RunResult::Failure(q.lastError());
}

} // namespace

// This puts the text and binds together and leaves opening the query to the caller. The optional
// conditions follow AppendUserEmployees because they begin with AND.
void PrepareBenefitEmployeeLookup(db::Query& query, const shell::WorkingContext& context, BenefitLookup lookup,
                                  const QString& document, const QString& company)
{
    query.clear();
    // ReloadEmployeeLookup reads these columns by position, 0 for EMP_NO to 15 for NEW_IC. A
    // column added, removed or moved here must be changed there in the same way.
    query.addLine(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.LAST_PAYMENT_DATE, "
                                 "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE, EMPSERV.COMPANY AS COMPANY_CODE, "
                                 "EMPLOYEE.PAY_GROUP, EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, "
                                 "EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE, EMPSERV.OCCUPATION AS OCCUPATION, "
                                 "EMPLOYEE.NATIONAL_CODE, EMPLOYEE.PASSPORT_NO, EMPLOYEE.NEW_IC"));
    shell::UserEmployeeFilters filters;
    filters.selection = lookup == BenefitLookup::New || lookup == BenefitLookup::Edit;
    shell::AppendUserEmployees(query, context, filters);
    // Employees whose last payment lies before the start of the year are left out, while those
    // without a last payment date stay. YEAR is bound here for the subqueries that New and Edit
    // add below.
    if (lookup != BenefitLookup::All) {
        query.addLine(QStringLiteral("AND (EMPLOYEE.LAST_PAYMENT_DATE >=:LAST_PAYMENT_DATE OR EMPLOYEE.LAST_PAYMENT_DATE IS NULL) "));
        query.bind(QStringLiteral("LAST_PAYMENT_DATE"), context.YearStart());
        query.bind(QStringLiteral("YEAR"), context.IncomeYear);
    }
    if (lookup == BenefitLookup::New) {
        // For document "O" one record of the year rules the employee out, submitted or not. For
        // another document an unsubmitted record does, so an employee whose amendment was
        // submitted is offered again. COMPANY_CODE inside the subquery means the column of IRDX8A,
        // since the inner table's names come first.
        QString exclusion = QStringLiteral("AND EMPLOYEE.EMP_NO NOT IN (SELECT EMPCODE FROM IRDX8A WHERE YEAR =:YEAR and DOCUMENT=:DOCUMENT");
        if (document != QLatin1String("O"))
            exclusion += QStringLiteral(" and Recordid=0");
        if (context.MultiCompany)
            exclusion += QStringLiteral(" and ") + kCompanyMatch;
        query.addLine(exclusion + QStringLiteral(" )"));
        query.bind(QStringLiteral("DOCUMENT"), document);
        if (context.MultiCompany)
            query.bind(QStringLiteral("COMPANY_CODE"), company);
    } else if (lookup == BenefitLookup::Edit) {
        // One record of the year is enough here, whatever its document or company; those two
        // parameters play no part for Edit.
        query.addLine(QStringLiteral("AND EMPLOYEE.EMP_NO IN (SELECT EMPCODE FROM IRDX8A WHERE YEAR =:YEAR )"));
    }
    query.addLine(QStringLiteral("ORDER BY EMPLOYEE.EMP_NO"));
}

// The search runs from the start of the list and compares exactly, including case. The pointer
// leads into Employees, so it holds only while this object lives and its list is left unchanged;
// an unknown number gives null.
const BenefitEmployee* BenefitEmployees::Find(const QString& empNo) const
{
    for (const BenefitEmployee& e : Employees)
        if (e.EmpNo == empNo)
            return &e;
    return nullptr;
}

BenefitEmployees ReloadEmployeeLookup(db::Connection& connection, const shell::WorkingContext& context,
                                      BenefitLookup lookup, const QString& document, const QString& company)
{
    BenefitEmployees result;
    db::Query q(connection);
    PrepareBenefitEmployeeLookup(q, context, lookup, document, company);
    // An import looks up every employee of the user: the rows are read without a variant per value.
    const bool read = q.readEach([&](const db::Row& row) {
        BenefitEmployee e;
        e.EmpNo = row.toString(0);
        e.EmpName = row.toString(1);
        e.LastPaymentDate = row.toDate(2);
        e.TerminationDate = row.toDate(3);
        e.HiredDate = row.toDate(4);
        e.CompanyCode = row.toString(5);
        e.PayGroup = row.toString(6);
        e.DepartmentCode = row.toString(7);
        e.Addr1 = row.toString(8);
        e.Addr2 = row.toString(9);
        e.Addr3 = row.toString(10);
        e.PostalCode = row.toString(11);
        e.Occupation = row.toString(12);
        e.NationalCode = row.toString(13);
        e.PassportNo = row.toString(14);
        e.NewIc = row.toString(15);
        result.Employees.append(std::move(e));
        return true;
    });
    // Rows read before the error are dropped, so the caller does not take a partial list for the
    // user's employees.
    if (!read) {
        result.Status = RunStatus::Error;
        result.Message = q.lastError();
        result.Employees.clear();
    }
    return result;
}

BenefitRecordFilter BenefitRecordCondition(const shell::WorkingContext& context, const BenefitRecordKey& key,
                                           BenefitAddress address)
{
    // A row without REC_COUNT_ID belongs to the first address. Testing for 1 alone would miss it,
    // and StoreBenefitRecord would then insert a second row beside it.
    return recordCondition(context, key,
                           address == BenefitAddress::First ? QStringLiteral("(REC_COUNT_ID = 1 OR REC_COUNT_ID IS NULL)")
                                                            : QStringLiteral("REC_COUNT_ID = 2"));
}

BenefitRecords OpenEmployeeRecords(db::Connection& connection, const shell::WorkingContext& context,
                                   const BenefitRecordKey& key)
{
    // The statements last for this call alone, which is enough because the result holds the values
    // themselves.
    db::PreparedQueries once(connection);
    return OpenEmployeeRecords(once, context, key);
}

BenefitRecords OpenEmployeeRecords(db::PreparedQueries& queries, const shell::WorkingContext& context,
                                   const BenefitRecordKey& key)
{
    // Both addresses in one read: the first row of each address in the order of the table's key (an
    // older first record without REC_COUNT_ID and a newer one may both be there), as for the engine.
    const BenefitRecordFilter both =
        recordCondition(context, key, QStringLiteral("(REC_COUNT_ID IN (1, 2) OR REC_COUNT_ID IS NULL)"));
    // The flag comes first so that column 0 tells the address and the table's own columns start at
    // 1. COALESCE puts a missing REC_COUNT_ID before 1. With rows NULL, 1 and 2 under REC_ID O, O
    // and P, the NULL row becomes First, row 1 is passed over and row 2 becomes Second.
    db::Query& q = queries.query(QStringLiteral("SELECT CASE WHEN REC_COUNT_ID = 2 THEN 1 ELSE 0 END AS KOVRA_SECOND_, * FROM IRDX8A WHERE ") +
                                 both.Condition +
                                 QStringLiteral(" ORDER BY REC_ID, COALESCE(REC_COUNT_ID, 0), ") +
                                 db::insertionOrder(queries.connection()));
    q.bindAll(both.Binds);
    BenefitRecords records;
    QStringList columns;
    const bool read = q.readEach([&](const db::Row& row) {
        std::optional<QVariantMap>& record = row.toInt64(0) == 1 ? records.Second : records.First;
        if (!record) {
            // The names are taken once, from the first row kept. Upper case makes them match the
            // keys of NewBenefitRecordValues: the column spelled Revision in the SQL is REVISION
            // in both maps.
            if (columns.isEmpty())
                for (const QString& field : q.fieldNames())
                    columns << field.toUpper();
            QVariantMap values;
            // Column 0 is the flag and not part of the table; left in the map, it would make a
            // later write of these values fail.
            for (int i = 1; i < columns.size(); ++i)
                values.insert(columns[i], row.value(i));
            record = std::move(values);
        }
        // Reading ends once both addresses are found. An address without a row leaves its optional
        // empty, which is not an error.
        return !records.First || !records.Second;
    });
    if (!read)
        return {RunResult::Failure(q.lastError()), std::nullopt, std::nullopt};
    return records;
}

BenefitCount CountUnsubmittedBenefitRecords(db::Connection& connection, const shell::WorkingContext& context,
                                            const QString& empNo, const QString& document, const QString& company)
{
    db::Query q(connection);
    // The company is compared here whether or not MultiCompany is set, unlike in recordCondition.
    // The count is of rows, so an unsubmitted record with two addresses gives 2.
    q.setSql(QStringLiteral("SELECT Count(*) as NoOfRecord FROM IRDX8A WHERE ") + kCompanyMatch +
             QStringLiteral(" AND EMPCODE =:EMPCODE AND YEAR =:YEAR and DOCUMENT=:DOCUMENT and Recordid = 0"));
    q.bind(QStringLiteral("COMPANY_CODE"), company);
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    q.bind(QStringLiteral("DOCUMENT"), document);
    if (!q.open() || !q.first())
        return {RunResult::Failure(q.lastError()), 0};
    return {RunResult::Success(), q.asInt(QStringLiteral("NoOfRecord"))};
}

NewBenefitRecord NewBenefitRecordValues(db::Connection& connection, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address)
{
    db::PreparedQueries once(connection);
    return NewBenefitRecordValues(once, context, empNo, document, company, address);
}

NewBenefitRecord NewBenefitRecordValues(db::PreparedQueries& queries, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address)
{
    // A blank employee number is caught before a revision is looked up for it. The default
    // revision passed here is not consulted, because the called overload tests the number first
    // and returns its message.
    if (empNo.trimmed().isEmpty())
        return NewBenefitRecordValues(BenefitRevision(), context, empNo, document, company, address);
    return NewBenefitRecordValues(NewBenefitRevision(queries, context, empNo, document, company), context, empNo, document,
                                  company, address);
}

// This overload does not touch the database, so a caller that has the revision can build both
// addresses from it without a second lookup.
NewBenefitRecord NewBenefitRecordValues(const BenefitRevision& revision, const shell::WorkingContext& context,
                                        const QString& empNo, const QString& document, const QString& company,
                                        BenefitAddress address)
{
    NewBenefitRecord record;
    if (empNo.trimmed().isEmpty()) {
        record.Status = RunStatus::Error;
        record.Message = QStringLiteral("Please select an Employee No.");
        return record;
    }
    if (!revision.IsOk()) {
        record.Status = revision.Status;
        record.Message = revision.Message;
        return record;
    }
    // Two revisions are in play: RecordRevision goes back to the caller beside the values, while
    // RowRevision is what the row's REVISION column receives.
    record.RecordRevision = revision.RecordRevision;
    const bool first = address == BenefitAddress::First;
    // REC_ID tells the address and not the document: the first address of an amendment has REC_ID
    // "O" with DOCUMENT "A", its second address "P" with REC_COUNT_ID 2. RECORDID 0 makes the row
    // count as unsubmitted.
    record.Values = {{QStringLiteral("EMPCODE"), empNo},
                     {QStringLiteral("YEAR"), context.IncomeYear},
                     {QStringLiteral("REC_ID"), first ? QStringLiteral("O") : QStringLiteral("P")},
                     {QStringLiteral("DOCUMENT"), document},
                     {QStringLiteral("REVISION"), revision.RowRevision},
                     {QStringLiteral("COMPANY_CODE"), company},
                     {QStringLiteral("REC_COUNT_ID"), first ? 1 : 2},
                     {QStringLiteral("RECORDID"), 0}};
    // The second row carries just its key columns; the defaults below belong to the record as a
    // whole and are kept on the first address.
    if (!first)
        return record;
    const QVariantMap defaults = {
        {QStringLiteral("IS_MANDATORY"), QStringLiteral("F")}, {QStringLiteral("IS_CHARGED"), QStringLiteral("F")},
        {QStringLiteral("S45"), QStringLiteral("N")},          {QStringLiteral("ID_TYPE"), QStringLiteral("F")},
        {QStringLiteral("RECORD_INDICATOR"), QStringLiteral("F")}, {QStringLiteral("OTHER_CONTRIBUTE"), QString()},
        {QStringLiteral("RETRENCH_APPROVED"), QString()},      {QStringLiteral("INCOME_TAX"), QStringLiteral("N")},
    };
    record.Values.insert(defaults);
    for (const char* column : {"GRATUITY_REMARK", "DETAIL_SHARE", "REMARK", "RETIRE_NAME", "BENEFIT_REMARK",
                               "LUMPSUM_DESC1", "LUMPSUM_DESC2", "TAX_REMARK"})
        record.Values.insert(QLatin1String(column), QStringLiteral("NA"));
    return record;
}

RunResult StoreBenefitRecord(db::Connection& connection, const shell::WorkingContext& context,
                             const BenefitRecordKey& key, BenefitAddress address, const QVariantMap& values)
{
    db::PreparedQueries once(connection);
    return StoreBenefitRecord(once, context, key, address, values);
}

// Updates the first row of the address, or inserts one when there is none. The key serves the
// search alone and is not added to the values, so for a new row they must contain the key columns,
// as those from NewBenefitRecordValues do. In an update, columns absent from the map keep their
// content.
RunResult StoreBenefitRecord(db::PreparedQueries& queries, const shell::WorkingContext& context,
                             const BenefitRecordKey& key, BenefitAddress address, const QVariantMap& values)
{
    db::Connection& connection = queries.connection();
    const BenefitRecordFilter filter = BenefitRecordCondition(context, key, address);
    // The first of the address's rows, or NULL when it has none.
    db::Query& first = queries.query(QStringLiteral("SELECT (SELECT ") + db::rowId(connection) + QStringLiteral(" FROM IRDX8A WHERE ") +
                                     filter.Condition + QStringLiteral(" ORDER BY ") + db::insertionOrder(connection) +
                                     QStringLiteral(" LIMIT 1) AS R"));
    first.bindAll(filter.Binds);
    QVariant rowid;
    // The callback returns false to stop after the single row, which does not count as a failure;
    // the return below is for a statement that failed.
    if (!first.readEach([&rowid](const db::Row& row) {
            rowid = row.value(0);
            return false;
        }))
        return RunResult::Failure(first.lastError());
    return writeRecord(queries, values, rowid);
}

// No search for an existing row takes place, so the caller must know that the address has none;
// otherwise a duplicate row arises.
RunResult InsertBenefitRecord(db::PreparedQueries& queries, const QVariantMap& values)
{
    return writeRecord(queries, values, QVariant());
}

int DaysInYear(int year)
{
    return QDate::isLeapYear(year) ? 366 : 365;
}

std::optional<int> OccupationDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    // Both end days count: 1 January to 31 December 2023 is 364 days apart and gives 365, and a
    // single day gives 1. If the end lies before the start the result is 0 or negative, so the
    // order of the dates is for the caller to check.
    return static_cast<int>(from.daysTo(to)) + 1;
}

QString CheckDayCount(qint64 days, int daysInYear)
{
    // An empty text means the count is accepted. The limit itself passes: with 365 days in the
    // year, 365 is accepted and 366 gets the message. There is no lower bound here.
    return days > daysInYear ? QStringLiteral("No of Day cannot exceed %1").arg(daysInYear) : QString();
}

QVariantMap AddressFromEmployee(const BenefitEmployee& employee, int incomeYear)
{
    // A hire or termination date counts only if it falls in the income year; otherwise the year's
    // first or last day stands in. For 2023, someone hired on 10 March 2023 and not terminated
    // gets 10 March to 31 December, 297 days.
    const QDate from = employee.HiredDate.isValid() && employee.HiredDate.year() == incomeYear ? employee.HiredDate
                                                                                               : QDate(incomeYear, 1, 1);
    const QDate to = employee.TerminationDate.isValid() && employee.TerminationDate.year() == incomeYear
                         ? employee.TerminationDate
                         : QDate(incomeYear, 12, 31);
    // OccupationDays can be dereferenced without a test because both dates are valid by now,
    // provided incomeYear is a year QDate accepts; 0 is not.
    return {{QStringLiteral("ADDR1"), employee.Addr1},
            {QStringLiteral("ADDR2"), employee.Addr2},
            {QStringLiteral("ADDR3"), employee.Addr3},
            {QStringLiteral("POSTAL"), employee.PostalCode},
            {QStringLiteral("NO_OF_EMP_SHARE"), 1},
            {QStringLiteral("OCCP_FROM"), from},
            {QStringLiteral("OCCP_TO"), to},
            {QStringLiteral("NO_OF_DAY"), *OccupationDays(from, to)}};
}

QVariantMap ClearedAddress(BenefitAddress address)
{
    // The text columns are cleared to an empty text at the first address and to NULL at the
    // second. The cleared columns must be present in the map, since a column left out would keep
    // its old value when the row is updated.
    const QVariant line = address == BenefitAddress::First ? QVariant(QString()) : QVariant();
    QVariantMap values;
    for (const char* column : {"ADDR1", "ADDR2", "ADDR3", "POSTAL"})
        values.insert(QLatin1String(column), line);
    for (const char* column : {"OCCP_FROM", "OCCP_TO", "NO_OF_DAY", "NO_OF_EMP_SHARE"})
        values.insert(QLatin1String(column), QVariant());
    return values;
}

QVariantMap ClearedResidence(BenefitAddress address)
{
    QVariantMap values = ClearedAddress(address);
    for (const char* column : {"AV/RENT_EMPLOYER", "FURNITURE_VALUE", "FURNITURE_RENT", "AVRENT_EMPLOYEE1", "RESIDENCE_VALUE"})
        values.insert(QLatin1String(column), QVariant());
    // Unlike the amounts, the indicator is cleared to an empty text, at both addresses.
    values.insert(QStringLiteral("FURNITURE_INDICATOR"), QString());
    return values;
}

// Running this again leaves the same result: the renames set fixed texts and the insert is skipped
// once D-5 exists. The steps run in order and the first failure ends them.
RunResult UpdateBenefitItemReference(db::Connection& connection)
{
    db::Query q(connection);
    const QString id = db::rowId(connection);
    // When several rows share a code, the one with the lowest ID is renamed, and the insertion
    // order settles a tie. For an unknown code the subquery yields NULL, which equals no row, so
    // nothing changes and no error arises. DESC is quoted because it is an SQL keyword.
    const QString renameSql = QStringLiteral("UPDATE IR8ATBL SET \"DESC\" = :DESC WHERE %1 = (SELECT %1 FROM IR8ATBL WHERE CODE = :CODE "
                                             "ORDER BY ID, %2 LIMIT 1)")
                                  .arg(id, db::insertionOrder(connection));
    const auto renameFirst = [&q, &renameSql](const char* code, const char* desc) {
        q.setSql(renameSql);
        q.bind(QStringLiteral("DESC"), QString::fromLatin1(desc));
        q.bind(QStringLiteral("CODE"), QString::fromLatin1(code));
        return q.exec();
    };
    if (!renameFirst("G-1", "Swimming Pool"))
        return RunResult::Failure(q.lastError());
    q.setSql(QStringLiteral("INSERT INTO IR8ATBL (CODE, ID, \"DESC\", RATE) SELECT 'D-5', 5, 'Air Purifier', 10 "
                            "WHERE NOT EXISTS (SELECT 1 FROM IR8ATBL WHERE CODE = 'D-5')"));
    if (!q.exec() || !renameFirst("E-3", "surveillance system"))
        return RunResult::Failure(q.lastError());
    return RunResult::Success();
}

bool OpenBenefitRecord(db::RecordSet& set, const shell::WorkingContext& context, const BenefitRecordKey& key,
                       BenefitAddress address)
{
    const BenefitRecordFilter filter = BenefitRecordCondition(context, key, address);
    // The set may still be open on another record, so it is closed before its filter and key are
    // replaced.
    set.close();
    set.table().setFilter(filter.Condition, filter.Binds);
    set.table().setRecordKey(filter.Condition, filter.Binds);
    set.table().setIndexFields(QStringLiteral("EMPCODE;YEAR;REC_ID;DOCUMENT;Revision;COMPANY_CODE"));
    return set.open();
}

RecordsSaveResult SaveBenefitRecords(db::Connection& connection, const shell::WorkingContext& context, const BenefitSave& save)
{
    // An amendment whose first address is not being edited takes the plain path, and its
    // adjustment is left as it is. The test reads First at once, so First must not be null for a
    // document other than "O".
    const bool amendment = save.Document != QLatin1String("O") && save.First->isEditing();
    if (!amendment)
        return SaveRecords(connection, {save.First, save.Second});
    // The total counts the records as they are about to be stored.
    QList<QVariantMap> records;
    for (const db::RecordSet* set : {save.First, save.Second})
        if (set->isOpen() && (set->recordCount() > 0 || set->isEditing()))
            records.append(RecordValues(*set));
    const Currency total = ComputeValueInKindTotal(records, save.HasHomeLeaveColumn);
    // The adjustment is handed over as a step of the save. It holds references to locals of this
    // function, the total among them, so it must run before SaveRecords returns.
    return SaveRecords(connection, {save.First, save.Second}, [&] {
        return PostValueInKindAdjustment(connection, context, save.EmpNo, save.Revision, save.Company, total);
    });
}

} // namespace maintenance
