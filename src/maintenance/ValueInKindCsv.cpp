/*
 * Imports value-in-kind amounts from comma-separated files into the first-address records of
 * IRDX8A. Importer::run loads the table's columns, the user's employees and the facts on existing
 * records, then takes each filled line through importLine: the employee is found, the record read
 * or prepared, writeColumns puts the cells into a copy through setText, and the copy is stored.
 * The outer transaction must be open before loadRecordFacts, and a line has its own inner one. The
 * editor state is shared with the caller and moves with the lines. The rates per person and the
 * reader of IR8AREC items stand apart from the import.
 */
#include "maintenance/ValueInKindCsv.h"

#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "common/TextFunctions.h"
#include "maintenance/Appendix8AChecks.h"
#include "maintenance/Appendix8AValues.h"
#include "maintenance/BenefitRecords.h"
#include "maintenance/ImportAmounts.h"
#include "platform/db/Dialect.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/PreparedQueries.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

namespace maintenance {

namespace {

// setText looks the field up by exact name among the upper-cased column names of IRDX8A, so the
// spelling here has to be the table's, odd or not.
struct ColumnField {
    int column;  // 1-based
    const char* field;
};

// Column 1 is the employee number; the address, dates and TOTAL_BENEFIT of the detailed kind are
// handled apart from these lists.
const ColumnField BenefitColumns[] = {
    {2, "RESIDENCE_VALUE"},    {3, "AVRENT_EMPLOYEE1"},      {4, "AV/RENT_EMPLOYER"},      {5, "PUBLICUTILITIES"},
    {6, "TEL"},                {7, "PAGER"},                 {8, "SUITCASE"},              {9, "GOLFBAG"},
    {10, "CAMERA"},            {11, "SERVANT"},              {12, "DRIVER"},               {13, "UPKEEP"},
    {14, "TOTAL_BENEFIT"},     {15, "INTEREST_PAYMENT1"},    {16, "LIFE_INSURANCE1"},      {17, "FREE_HOLIDAY1"},
    {18, "EDUCATIOANL_EXPENSE1"}, {19, "NON_MONETORY_AWARD1"}, {20, "CLUD_FEE1"},          {21, "ASSET_GAIN1"},
    {22, "VEHICLE_COST1"},     {23, "CAR_BENEFIT1"},         {24, "OTHER_BENEFIT1"},       {25, "BENEFIT_REMARK"},
};

// After column 2 (RESIDENCE_VALUE), the address (3-6) and the dates (7, 8). Column 15 is not read;
// column 58 replaces column 28 in OTHER_BENEFIT1, so it comes last.
const ColumnField HotelColumns[] = {
    {9, "OCCP_DAY"},            {10, "NO_OF_DAY"},          {11, "AV/RENT_EMPLOYER"},    {12, "AVRENT_EMPLOYEE1"},
    {13, "TOTAL_OF_FURNITURE"}, {14, "VALUE_OF_FURNITURE"}, {16, "VALUE_SWIMMING"},      {17, "UNIT_SWIMMING"},
    {18, "DAY_SWIMMING"},       {19, "PUBLICUTILITIES"},    {20, "TEL"},                 {21, "PAGER"},
    {22, "SUITCASE"},           {23, "GOLFBAG"},            {24, "CAMERA"},              {25, "SERVANT"},
    {26, "DRIVER"},             {27, "UPKEEP"},             {28, "OTHER_BENEFIT1"},      {29, "TOTAL_ACCUM"},
    {30, "PERSONSELF"},         {31, "DAYSELF"},            {32, "VALUESELF"},           {33, "PERSONL3YEAROLD"},
    {34, "PERSON3TO7YEAROLD"},  {35, "PERSON8TO20YEAROLD"}, {36, "DAYL3YEAROLD"},        {37, "DAY3TO7YEAROLD"},
    {38, "DAY8TO20YEAROLD"},    {39, "VALUEL3YEAROLD"},     {40, "VALUE3TO7YEAROLD"},    {41, "VALUE8TO20YEAROLD"},
    {42, "2%BASE_SALARY"},      {43, "COST_OF_HOME"},       {44, "HOME_PASSAGE_SELF"},   {45, "HOME_PASSAGE_WIFE"},
    {46, "HOME_PASSAGE_CHILD"}, {47, "QHQ_STATUS"},         {48, "INTEREST_PAYMENT1"},   {49, "LIFE_INSURANCE1"},
    {50, "FREE_HOLIDAY1"},      {51, "EDUCATIOANL_EXPENSE1"}, {52, "NON_MONETORY_AWARD1"}, {53, "CLUD_FEE1"},
    {54, "ASSET_GAIN1"},        {55, "VEHICLE_COST1"},      {56, "CAR_BENEFIT1"},        {57, "BENEFIT_REMARK"},
    {58, "OTHER_BENEFIT1"},
};

// In the order of columns 3 to 6 of the long layout and of the address array in writeColumns,
// which are matched by index.
const char* const AddressFields[] = {"ADDR1", "ADDR2", "ADDR3", "POSTAL"};

int maxColumns(ValueInKindImportKind kind)
{
    return kind == ValueInKindImportKind::BenInKind ? 25 : 58;
}

// Day before month: 3/4/2024 is 3 April. A text in another form or a day that does not exist, such
// as 31/2/2024, gives an invalid date, which setText turns into an error.
QDate readDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

// Column numbers start at 1. A line with fewer columns reads as if the missing ones were empty,
// since value returns an empty string beyond the list's end.
QString text(const QStringList& columns, int column)
{
    return columns.value(column - 1);
}

// Serves one run: employees, record facts and prepared statements are gathered for it and extended
// line by line. It holds references to the connection, the context, the editor state and the
// feedback, which must outlive it.
class Importer {
public:
    Importer(db::Connection& connection, const shell::WorkingContext& context, ValueInKindEditorState& editor,
             ValueInKindImportKind kind, RunFeedback& feedback)
        : conn_(connection), context_(context), editor_(editor), kind_(kind), feedback_(feedback), queries_(connection)
    {
    }

    ValueInKindImportResult run(const QString& fileName);

private:
    enum class Outcome { Written, Unchanged, Failed };

    // Failed leaves its reason in failure_; the caller rolls the line back.
    Outcome importLine(const QStringList& columns, QStringList& notes);
    bool loadEmployees(QString* error);
    bool loadRecordFacts(QString* error);
    // Built from the editor's state at the moment of the call, so the company code and revision
    // must be set for the employee first; a key taken before appendNewRecords moves the revision
    // would point to other records.
    BenefitRecordKey key(const QString& empNo) const
    {
        return {empNo, context_.IncomeYear, editor_.RecordRevision, editor_.RecordCompanyCode, editor_.DocumentType};
    }
    bool appendNewRecords(const QString& empNo, BenefitRecords& records, QList<QVariantMap>& toInsert);
    bool setText(QVariantMap& record, const char* field, const QString& value);
    bool writeColumns(QVariantMap& record, const QStringList& columns, const BenefitEmployee& employee, bool listed,
                      QStringList& notes);
    bool checkFirstAddress(QVariantMap& record, const QString& empNo, QStringList& notes);
    QVariantMap newRowValues(const QVariantMap& values);
    bool fail(const QString& reason)
    {
        failure_ = reason;
        return false;
    }

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ValueInKindEditorState& editor_;
    ValueInKindImportKind kind_;
    RunFeedback& feedback_;
    db::PreparedQueries queries_;  // the statements of every row, prepared once for the run
    QHash<QString, db::ColumnInfo> fields_;
    BenefitEmployees lookup_;
    // The employees whose last payment does not lie before the income year. Only they get new
    // records, their own company code and the address taken from the employee data.
    QSet<QString> listed_;
    // The employees with a record of the year, and those this run gave one: no other has a record to
    // read (the run holds the write lock), which spares a new employee's line its read.
    QSet<QString> withRecords_;
    BenefitRevisions revisions_;  // the revision rule's facts: the run writes no adjustment row
    QHash<QString, int> index_;  // employee number -> its place in lookup_
    QString failure_;
    QString unchanged_;  // why the last line changed nothing
    QSet<size_t> newRowShapes_;  // the column sets newRowValues has left, each an INSERT kept prepared
};

ValueInKindImportResult Importer::run(const QString& fileName)
{
    ValueInKindImportResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.Status = RunStatus::Error;
        result.Message = QStringLiteral("Cannot open file %1: %2").arg(fileName, file.errorString());
        return result;
    }
    for (const db::ColumnInfo& info : db::columns(conn_, QStringLiteral("IRDX8A")))
        fields_.insert(info.name.toUpper(), info);
    QString error;
    if (fields_.isEmpty() || !loadEmployees(&error)) {
        result.Status = RunStatus::Error;
        result.Message = fields_.isEmpty() ? QStringLiteral("The table IRDX8A does not exist.") : error;
        return result;
    }

    feedback_.ClearMessages();
    const auto report = [&](const QString& line) {
        feedback_.AddMessage(line);
        result.Lines << line;
    };
    // One transaction for the run, each line a savepoint in it: a failing line is rolled back alone,
    // and a large file is not written line by line to disk.
    db::Transaction whole(conn_);
    if (!whole.isOpen() || !loadRecordFacts(&error)) {
        result.Status = RunStatus::Error;
        result.Message = whole.isOpen() ? error : conn_.lastError();
        return result;
    }
    result.Summary.Sheet = QFileInfo(fileName).fileName();
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        // A cancel only ends the loop. The commit below still runs, so the lines written up to
        // here stay saved and the result says Cancelled.
        if (!feedback_.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            break;
        }
        const QString read = in.readLine();
        // Blank lines are counted too, so the reported numbers are those a text editor shows.
        ++lineNo;
        if (read.trimmed().isEmpty()) {
            result.Summary.Skip(kSkippedBlank, lineNo);
            continue;
        }
        const ValueInKindLine line = SplitValueInKindLine(read, kind_);
        const QString empNo = text(line.Columns, 1);
        if (line.ExceedsMaxColumns)
            report(QStringLiteral("Line %1: Employee#").arg(lineNo) + empNo + QStringLiteral(" Exceeds Max Columns!"));
        feedback_.BeginProgress(kind_ == ValueInKindImportKind::BenInKind ? 10 : 58,
                                QStringLiteral("Update Value In Kind record :") + empNo);
        QStringList notes;
        Outcome outcome = Outcome::Failed;
        {
            // The block ends this transaction before the outcome is counted. A line that failed
            // leaves it uncommitted and its changes are undone, while the run's transaction goes
            // on to the next line.
            db::Transaction transaction(queries_);
            if (!transaction.isOpen())
                fail(conn_.lastError());
            else if ((outcome = importLine(line.Columns, notes)) != Outcome::Failed && !transaction.commit()) {
                fail(conn_.lastError());
                outcome = Outcome::Failed;
            }
        }
        if (outcome == Outcome::Written) {
            ++result.LinesWritten;
            ++result.Summary.Imported;
        } else if (outcome == Outcome::Failed) {
            ++result.LinesFailed;
            result.Summary.Skip(kSkippedFailed, lineNo);
            notes << failure_;
        } else {
            result.Summary.Skip(unchanged_, lineNo);
        }
        for (const QString& note : notes)
            report(QStringLiteral("Line %1, Employee# %2: ").arg(lineNo).arg(empNo) + note);
    }
    // The lines are saved only here. When this fails none of them is, so the count of written
    // lines and the summary are cleared, while the messages already collected stay.
    if (!whole.commit()) {
        result.Status = RunStatus::Error;
        result.Message = conn_.lastError();
        result.LinesWritten = 0;
        result.Summary = ImportSummary();
    }
    feedback_.EndProgress();
    feedback_.ShowMessages(ValueInKindImportTitle);
    return result;
}

bool Importer::loadEmployees(QString* error)
{
    lookup_ = ReloadEmployeeLookup(conn_, context_);
    if (!lookup_.IsOk()) {
        *error = lookup_.Message;
        return false;
    }
    // The editor's employee list leaves out those paid last before the income year; of it only the
    // numbers are needed.
    db::Query list(conn_);
    PrepareBenefitEmployeeLookup(list, context_, BenefitLookup::Paid);
    if (!list.readEach([this](const db::Row& row) {
            listed_.insert(row.toString(0));
            return true;
        })) {
        *error = list.lastError();
        return false;
    }
    for (int i = 0; i < lookup_.Employees.size(); ++i)
        index_.insert(lookup_.Employees[i].EmpNo, i);
    return true;
}

// Read inside the run's transaction, whose write lock keeps them true while the run goes.
bool Importer::loadRecordFacts(QString* error)
{
    db::Query withRecords(conn_);
    // Covers all companies, revisions and document types of the year, so a number in withRecords_
    // means that a read is worthwhile, not that a record exists under key().
    withRecords.setSql(QStringLiteral("SELECT DISTINCT EMPCODE FROM IRDX8A WHERE YEAR =:YEAR"));
    withRecords.bind(QStringLiteral("YEAR"), context_.IncomeYear);
    if (!withRecords.readEach([this](const db::Row& row) {
            withRecords_.insert(row.toString(0));
            return true;
        })) {
        *error = withRecords.lastError();
        return false;
    }
    revisions_ = ReadBenefitRevisions(conn_, context_, editor_.DocumentType);
    *error = revisions_.Message;
    return revisions_.IsOk();
}

// An employee of the list without a first-address record gets both records, with the editor's
// new-record values; the revision rule may move the editor to another revision. While it does not,
// the records read stand for what the new ones would read back, and they are written with the line's
// values (toInsert) once the line holds no error. Otherwise they are stored now and read again.
bool Importer::appendNewRecords(const QString& empNo, BenefitRecords& records, QList<QVariantMap>& toInsert)
{
    // toInsert stays empty here, which makes importLine update the stored record.
    if (records.First)
        return true;
    // Not undone when the line fails and is rolled back; a later line for the employee then merely
    // makes a read that could have been spared.
    withRecords_.insert(empNo);
    const BenefitRevision revision = revisions_.Revision(empNo, editor_.RecordCompanyCode);
    const int readRevision = editor_.RecordRevision;
    for (const BenefitAddress address : {BenefitAddress::First, BenefitAddress::Second}) {
        // A second-address record may exist without a first one and is then kept, so toInsert
        // holds one or two records, with the first address in front.
        if (address == BenefitAddress::Second && records.Second)
            continue;
        NewBenefitRecord added =
            NewBenefitRecordValues(revision, context_, empNo, editor_.DocumentType, editor_.RecordCompanyCode, address);
        if (!added.IsOk())
            return fail(added.Message);
        editor_.RecordRevision = added.RecordRevision;
        toInsert << std::move(added.Values);
    }
    // The revision has not moved, so the prepared values can be taken as the current record
    // without a round trip, and importLine inserts them once, with the line's amounts already in
    // them.
    if (revision.RecordRevision == readRevision && revision.RowRevision == readRevision) {
        records.First = toInsert.first();
        return true;
    }
    const BenefitAddress addresses[] = {BenefitAddress::First, BenefitAddress::Second};
    for (qsizetype i = 0; i < toInsert.size(); ++i) {
        // key now carries the moved revision, and toInsert pairs with addresses by index because
        // the first address is put in first.
        const RunResult stored = StoreBenefitRecord(queries_, context_, key(empNo), addresses[i], toInsert[i]);
        if (!stored.IsOk())
            return fail(stored.Message);
    }
    // Emptied because the rows are in the table now: importLine would otherwise insert them a
    // second time instead of updating.
    toInsert.clear();
    records = OpenEmployeeRecords(queries_, context_, key(empNo));
    if (!records.IsOk())
        return fail(records.Message);
    return true;
}

// The column's text goes into the field as the field reads text: empty is null, and a text that is
// no value of the field's type fails the line.
bool Importer::setText(QVariantMap& record, const char* field, const QString& value)
{
    const QString name = QLatin1String(field);
    const auto column = fields_.constFind(name);
    static const db::ColumnInfo none;
    const db::ColumnInfo& info = column == fields_.cend() ? none : *column;
    if (value.trimmed().isEmpty() && info.type != db::FieldType::String) {
        // A field the table lacks stays out of the record: nothing to clear.
        if (column != fields_.cend())
            record.insert(name, QVariant());
        return true;
    }
    switch (info.type) {
    case db::FieldType::Currency:
    case db::FieldType::Double: {
        const std::optional<Currency> amount = Currency::parse(value);
        if (!amount)
            return fail(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(value, name));
        // As the editor takes the field and the files carry it; the days also within the year's.
        QString outside = CellOutOfBound(value, *amount, BenefitAmountBound(name));
        // The day count is tested without its fraction, 12.5 as 12, against the days of the income
        // year, and only when the general bound has not refused the cell already, so the first
        // reason stands.
        if (outside.isEmpty() && name == QLatin1String("NO_OF_DAY"))
            outside = CheckDayCount(amount->raw() / Currency::Scale, DaysInYear(context_.IncomeYearNo()));
        if (!outside.isEmpty())
            return fail(QStringLiteral("'%1' %2 for field '%3'").arg(value, outside, name));
        record.insert(name, amount->toVariant());
        return true;
    }
    case db::FieldType::Integer: {
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(value, name));
        record.insert(name, number);
        return true;
    }
    case db::FieldType::Date: {
        const QDate date = readDate(value);
        if (!date.isValid())
            return fail(QStringLiteral("'%1' is not a valid date").arg(value));
        record.insert(name, date);
        return true;
    }
    default:
        if (const QString problem = FileTextProblem(value, name); !problem.isEmpty())
            return fail(QStringLiteral("'%1' %2 for field '%3'").arg(value, problem, name));
        // A text longer than the column is cut to its width without a note; when dataSize gives no
        // width the text is kept whole.
        record.insert(name, info.dataSize > 0 ? value.left(info.dataSize) : value);
        return true;
    }
}

bool Importer::checkFirstAddress(QVariantMap& record, const QString& empNo, QStringList& notes)
{
    Appendix8ACheckContext check;
    check.IncomeYear = context_.IncomeYear;
    check.MultiCompany = context_.MultiCompany;
    check.RecordYear = context_.IncomeYearNo();
    check.Original = editor_.DocumentType == QLatin1String("O");
    check.LookupEmpNo = empNo;
    QString error;
    if (!LoadSection45Facts(queries_, context_.UserId, empNo, check, &error))
        return fail(error);
    // The first finding marked as an error fails the line. Findings before it, and those of a line
    // that passes, go to the notes and are reported without stopping the import.
    for (const Appendix8AFinding& finding : CheckFirstAddressRecord(record, check)) {
        if (finding.error)
            return fail(finding.text);
        notes << finding.text;
    }
    return true;
}

Importer::Outcome Importer::importLine(const QStringList& columns, QStringList& notes)
{
    // Compared as it stands in the file, spaces included. A heading line whose first cell is no
    // employee number is skipped the same way.
    const QString empNo = text(columns, 1);
    const auto found = index_.constFind(empNo);
    if (found == index_.cend()) {
        unchanged_ = kSkippedNotYourEmployee;
        return Outcome::Unchanged;
    }
    const BenefitEmployee* employee = &lookup_.Employees[*found];
    editor_.CurrentEmpNo = empNo;
    const bool listed = listed_.contains(empNo);
    // Set before the first use of key, so that the records are looked for under the employee's own
    // company.
    if (listed)
        editor_.RecordCompanyCode = employee->CompanyCode;
    BenefitRecords records;
    if (withRecords_.contains(empNo)) {
        records = OpenEmployeeRecords(queries_, context_, key(empNo));
        if (!records.IsOk()) {
            fail(records.Message);
            return Outcome::Failed;
        }
    }
    QList<QVariantMap> toInsert;  // the new records, first address first
    // An employee outside the list gets no new records and, without a stored one, ends in the test
    // below as having no record.
    if (listed && !appendNewRecords(empNo, records, toInsert))
        return Outcome::Failed;
    if (!records.First || records.First->value(QStringLiteral("REC_ID")).toString() != QLatin1String("O")) {
        unchanged_ = kSkippedNoRecord;
        return Outcome::Unchanged;
    }
    // A positive RECORDID marks a submitted record; the line fails here, before a field is
    // touched.
    if (records.First->value(QStringLiteral("RECORDID")).toInt() > 0) {
        fail(QStringLiteral("The record was submitted through the IRAS API and is not changed."));
        return Outcome::Failed;
    }
    // A copy, so that the values as read remain in records for the comparison below.
    QVariantMap record = *records.First;
    if (!writeColumns(record, columns, *employee, listed, notes))
        return Outcome::Failed;
    if (!toInsert.isEmpty()) {
        toInsert.first() = std::move(record);
        for (const QVariantMap& values : std::as_const(toInsert))
            if (const RunResult stored = InsertBenefitRecord(queries_, newRowValues(values)); !stored.IsOk()) {
                fail(stored.Message);
                return Outcome::Failed;
            }
        return Outcome::Written;
    }
    // Only fields whose value differs are stored, so columns the file does not touch are not
    // written back. A line equal to the record leaves changes empty and still counts as written.
    QVariantMap changes;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.value() != records.First->value(it.key()))
            changes.insert(it.key(), it.value());
    const RunResult stored = StoreBenefitRecord(queries_, context_, key(empNo), BenefitAddress::First, changes);
    if (!stored.IsOk()) {
        fail(stored.Message);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// A new row leaves out the NULLs of the columns whose default is NULL: it reads back the same, and a
// line of a few amounts binds a third fewer values. Each column set is a statement of its own, so
// once a file's lines have left out a few dozen different sets, a new set is written whole.
QVariantMap Importer::newRowValues(const QVariantMap& values)
{
    constexpr qsizetype MaxShapes = 32;
    QVariantMap kept;
    size_t shape = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto column = fields_.constFind(it.key());
        // A column with another default must be sent its NULL, or the database would put the
        // default in. A name not found in the table is kept.
        if (column != fields_.cend() && column->defaultValue.isNull() && db::toSqlValue(it.value()).isNull())
            continue;
        kept.insert(kept.cend(), it.key(), it.value());
        // The map is walked in key order, so equal column sets give equal hashes.
        shape = qHashMulti(shape, it.key());
    }
    // A full set and a set already met need no further entry. After 32 different reduced sets a
    // new one is written whole, which bounds the number of prepared statements.
    if (kept.size() == values.size() || newRowShapes_.contains(shape))
        return kept;
    if (newRowShapes_.size() >= MaxShapes)
        return values;
    newRowShapes_.insert(shape);
    return kept;
}

bool Importer::writeColumns(QVariantMap& record, const QStringList& columns, const BenefitEmployee& employee, bool listed,
                            QStringList& notes)
{
    const QString address[] = {employee.Addr1, employee.Addr2, employee.Addr3, employee.PostalCode};
    const auto takeAddress = [&] {
        for (int i = 0; i < 4; ++i)
            record.insert(QLatin1String(AddressFields[i]), address[i]);
    };
    if (kind_ == ValueInKindImportKind::BenInKind) {
        if (listed) {
            // A filled RESIDENCE_VALUE, even 0, stands for a residence over the whole year: the
            // employee's address, the year's first and last day and its day count are entered. A
            // blank one clears these fields. An employee outside the list keeps them as they are.
            const bool resident = !text(columns, 2).trimmed().isEmpty();
            if (resident) {
                takeAddress();
            } else {
                for (const char* field : AddressFields)
                    record.insert(QLatin1String(field), QVariant());
            }
            record.insert(QStringLiteral("OCCP_FROM"), resident ? context_.YearStart() : QDate());
            record.insert(QStringLiteral("OCCP_TO"), resident ? context_.YearEnd() : QDate());
            record.insert(QStringLiteral("NO_OF_DAY"), resident ? QVariant(DaysInYear(context_.IncomeYearNo())) : QVariant());
        }
        // Every column of the list is written, so a blank cell clears an amount stored earlier.
        // The checks of checkFirstAddress are not run for this layout.
        for (const ColumnField& c : BenefitColumns)
            if (!setText(record, c.field, text(columns, c.column)))
                return false;
        return true;
    }
    // Set before the address, whose choice below reads this value back from the record.
    if (!setText(record, "RESIDENCE_VALUE", text(columns, 2)))
        return false;
    if (!text(columns, 3).trimmed().isEmpty()) {
        // Column 3 decides for the whole address: once it is filled, columns 4 to 6 are taken too,
        // blank ones included, so parts of two addresses do not mix.
        for (int i = 0; i < 4; ++i)
            if (!setText(record, AddressFields[i], text(columns, 3 + i)))
                return false;
    } else if (Currency::fromVariant(record.value(QStringLiteral("RESIDENCE_VALUE"))) != Currency() && listed) {
        // No address in the file but a residence value other than zero: the address from the
        // employee data is used. With neither, the stored address remains.
        takeAddress();
    }
    // Unlike the amounts, a blank date leaves the stored one in place.
    for (const auto& [column, field] : {std::pair{7, "OCCP_FROM"}, std::pair{8, "OCCP_TO"}})
        if (!text(columns, column).trimmed().isEmpty() && !setText(record, field, text(columns, column)))
            return false;
    for (const ColumnField& c : HotelColumns)
        if (!setText(record, c.field, text(columns, c.column)))
            return false;
    // No column of this layout fills the total, so a stored one could disagree with the new
    // amounts; it is emptied before the checks see the record.
    record.insert(QStringLiteral("TOTAL_BENEFIT"), QVariant());
    return checkFirstAddress(record, employee.EmpNo, notes);
}

} // namespace

std::optional<ValueInKindImportKind> ValueInKindImportKindNamed(const QString& name)
{
    if (name == QLatin1String("BenInKind"))
        return ValueInKindImportKind::BenInKind;
    if (name == QLatin1String("BenInKind2"))
        return ValueInKindImportKind::BenInKind2;
    if (name == QLatin1String("Fitting"))
        return ValueInKindImportKind::Fitting;
    return std::nullopt;
}

ValueInKindLine SplitValueInKindLine(const QString& line, ValueInKindImportKind kind)
{
    QString plain = line;
    // Quotes are dropped before the split and do not hold a cell together: "A, B" becomes two
    // columns. In the short layout they stay in the cell.
    if (kind != ValueInKindImportKind::BenInKind)
        plain.remove(QLatin1Char('"'));
    ValueInKindLine result;
    result.Columns = plain.split(QLatin1Char(','));
    const int limit = maxColumns(kind);
    if (result.Columns.size() > limit) {
        // A line of 60 columns is cut to 58 and flagged; one of 27 in the short layout is cut to
        // 25 without a flag.
        result.ExceedsMaxColumns = kind != ValueInKindImportKind::BenInKind;
        result.Columns = result.Columns.mid(0, limit);
    }
    return result;
}

ValueInKindImportResult ImportValueInKindCsv(db::Connection& connection, const shell::WorkingContext& context,
                                             ValueInKindEditorState& editor, const QString& fileName, RunFeedback& feedback)
{
    return Importer(connection, context, editor, ValueInKindImportKind::BenInKind, feedback).run(fileName);
}

ValueInKindImportResult ImportValueInKindHotelCsv(db::Connection& connection, const shell::WorkingContext& context,
                                                  ValueInKindEditorState& editor, const QString& fileName,
                                                  RunFeedback& feedback)
{
    return Importer(connection, context, editor, ValueInKindImportKind::BenInKind2, feedback).run(fileName);
}

QList<HotelRate> HotelRatesPerPerson()
{
    return {{QStringLiteral("RATEG20"), Currency::fromWhole(250)},
            {QStringLiteral("RATE8TO20"), Currency::fromWhole(100)},
            {QStringLiteral("RATE3TO7"), Currency::fromWhole(50)},
            {QStringLiteral("RATE3"), Currency::fromWhole(25)}};
}

BenefitItemsResult ReadBenefitItems(db::Connection& connection, const QString& empNo, const QString& year)
{
    BenefitItemsResult result;
    db::Query q(connection);
    // The inner select takes one rate per code, the first by ID and then by insertion order, so
    // several IR8ATBL rows for a code do not multiply the items. A code without a rate still comes
    // back, with a NULL RATE. The two arguments fill in the database's own expression for
    // insertion order.
    q.setSql(QStringLiteral("SELECT R.CODE, (SELECT T.RATE FROM IR8ATBL T WHERE T.CODE = R.CODE ORDER BY T.ID, %1 "
                            "LIMIT 1) AS RATE FROM IR8AREC R WHERE R.EMPCODE =:EMPCODE AND R.YEAR =:YEAR AND "
                            "R.REC_ID =:REC_ID ORDER BY R.CODE, %2")
                 .arg(db::insertionOrder(connection, QStringLiteral("T")), db::insertionOrder(connection, QStringLiteral("R"))));
    q.bind(QStringLiteral("EMPCODE"), empNo);
    q.bind(QStringLiteral("YEAR"), year);
    q.bind(QStringLiteral("REC_ID"), QStringLiteral("O"));
    if (!q.open()) {
        result.Status = RunStatus::Error;
        result.Message = q.lastError();
        return result;
    }
    for (bool more = q.first(); more; more = q.next())
        result.Items.append({q.asString(QStringLiteral("CODE")), q.value(QStringLiteral("RATE"))});
    return result;
}

} // namespace maintenance
