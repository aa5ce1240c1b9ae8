#include "maintenance/ValueInKindCsv.h"

#include "common/Currency.h"
#include "common/RunFeedback.h"
#include "maintenance/Appendix8AChecks.h"
#include "platform/db/Admin.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace maintenance {

namespace {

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

const char* const AddressFields[] = {"ADDR1", "ADDR2", "ADDR3", "POSTAL"};

int maxColumns(ValueInKindImportKind kind)
{
    return kind == ValueInKindImportKind::BenInKind ? 25 : 58;
}

QDate readDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

QString text(const QStringList& columns, int column)
{
    return columns.value(column - 1);
}

class Importer {
public:
    Importer(db::Connection& connection, const shell::WorkingContext& context, ValueInKindEditorState& editor,
             ValueInKindImportKind kind, RunFeedback& feedback)
        : conn_(connection), context_(context), editor_(editor), kind_(kind), feedback_(feedback)
    {
    }

    ValueInKindImportResult run(const QString& fileName);

private:
    struct Employee {
        QString empNo;
        QString company;
        QString address[4];
        bool inList = false;
    };

    enum class Outcome { Written, Unchanged, Failed };

    // Failed leaves its reason in failure_; the caller rolls the line back.
    Outcome importLine(const QStringList& columns, QStringList& notes);
    bool loadEmployees(QString* error);
    bool openFirstAddress(db::Table& record, const QString& empNo);
    bool appendNewRecords(const Employee& employee);
    bool setText(db::Table& record, const char* field, const QString& value);
    bool setValue(db::Table& record, const char* field, const QVariant& value);
    bool writeColumns(db::Table& record, const QStringList& columns, const Employee& employee, QStringList& notes);
    bool checkFirstAddress(db::Table& record, const QString& empNo, QStringList& notes);
    bool fail(const QString& reason)
    {
        failure_ = reason;
        return false;
    }
    int daysInYear() const { return QDate::isLeapYear(context_.IncomeYearNo()) ? 366 : 365; }

    db::Connection& conn_;
    const shell::WorkingContext& context_;
    ValueInKindEditorState& editor_;
    ValueInKindImportKind kind_;
    RunFeedback& feedback_;
    QHash<QString, db::ColumnInfo> fields_;
    QHash<QString, Employee> employees_;
    QString failure_;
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
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        if (!feedback_.StepProgress()) {
            result.Status = RunStatus::Cancelled;
            break;
        }
        const ValueInKindLine line = SplitValueInKindLine(in.readLine(), kind_);
        ++lineNo;
        const QString empNo = text(line.Columns, 1);
        if (line.ExceedsMaxColumns)
            report(QStringLiteral("Employee#") + empNo + QStringLiteral(" Exceeds Max Columns!"));
        feedback_.BeginProgress(kind_ == ValueInKindImportKind::BenInKind ? 10 : 58,
                                QStringLiteral("Update Value In Kind record :") + empNo);
        const QString where = QStringLiteral("Line %1, Employee# %2: ").arg(lineNo).arg(empNo);
        QStringList notes;
        Outcome outcome = Outcome::Failed;
        {
            db::Transaction transaction(conn_);
            if (!transaction.isOpen())
                fail(conn_.lastError());
            else if ((outcome = importLine(line.Columns, notes)) != Outcome::Failed && !transaction.commit()) {
                fail(conn_.lastError());
                outcome = Outcome::Failed;
            }
        }
        if (outcome == Outcome::Written)
            ++result.LinesWritten;
        if (outcome == Outcome::Failed) {
            ++result.LinesFailed;
            notes << failure_;
        }
        for (const QString& note : notes)
            report(where + note);
    }
    feedback_.EndProgress();
    feedback_.ShowMessages(ValueInKindImportTitle);
    return result;
}

bool Importer::loadEmployees(QString* error)
{
    // The editor's lookup: all the user's employees; its list leaves out those paid last before the
    // income year.
    db::Query q(conn_);
    q.setSql(QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.LAST_PAYMENT_DATE, EMPSERV.\"COMPANY\" AS COMPANY_CODE, "
                            "EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE "
                            "FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID =:USERID "
                            "ORDER BY EMPLOYEE.EMP_NO"));
    q.bind(QStringLiteral("USERID"), context_.UserId);
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more; more = q.next()) {
        Employee e;
        e.empNo = q.asString(QStringLiteral("EMP_NO"));
        e.company = q.asString(QStringLiteral("COMPANY_CODE"));
        e.address[0] = q.asString(QStringLiteral("ADDR1"));
        e.address[1] = q.asString(QStringLiteral("ADDR2"));
        e.address[2] = q.asString(QStringLiteral("ADDR3"));
        e.address[3] = q.asString(QStringLiteral("POSTAL_CODE"));
        const QDate lastPaid = q.asDate(QStringLiteral("LAST_PAYMENT_DATE"));
        e.inList = !lastPaid.isValid() || lastPaid >= context_.YearStart();
        employees_.insert(e.empNo, e);
    }
    return true;
}

bool Importer::openFirstAddress(db::Table& record, const QString& empNo)
{
    QString condition = QStringLiteral("DOCUMENT=:DOCUMENT AND YEAR=:YEAR AND EMPCODE=:EMP_NO AND Revision=:Revision AND "
                                       "(REC_COUNT_ID = 1 OR REC_COUNT_ID IS NULL)");
    QVariantMap binds{{QStringLiteral("DOCUMENT"), editor_.DocumentType},
                      {QStringLiteral("YEAR"), context_.IncomeYear},
                      {QStringLiteral("EMP_NO"), empNo},
                      {QStringLiteral("Revision"), editor_.RecordRevision}};
    if (context_.MultiCompany) {
        condition += QStringLiteral(" AND COMPANY_CODE=:COMPANY_CODE");
        binds.insert(QStringLiteral("COMPANY_CODE"), editor_.RecordCompanyCode);
    }
    record.setFilter(condition, binds);
    return record.open() || fail(record.lastError());
}

bool Importer::appendNewRecords(const Employee& employee)
{
    (void)employee;
    return true;
}

bool Importer::setValue(db::Table& record, const char* field, const QVariant& value)
{
    return record.setValue(QLatin1String(field), value) || fail(record.lastError());
}

// The column's text goes into the field as the field reads text: empty is null, and a text that is
// no value of the field's type fails the line.
bool Importer::setText(db::Table& record, const char* field, const QString& value)
{
    const QString name = QLatin1String(field);
    const db::ColumnInfo info = fields_.value(name.toUpper());
    if (value.trimmed().isEmpty() && info.type != db::FieldType::String)
        return setValue(record, field, QVariant());
    switch (info.type) {
    case db::FieldType::Currency:
    case db::FieldType::Double: {
        const std::optional<Currency> amount = Currency::parse(value);
        if (!amount)
            return fail(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(value, name));
        return setValue(record, field, amount->toVariant());
    }
    case db::FieldType::Integer: {
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(value, name));
        return setValue(record, field, number);
    }
    case db::FieldType::Date: {
        const QDate date = readDate(value);
        if (!date.isValid())
            return fail(QStringLiteral("'%1' is not a valid date").arg(value));
        return setValue(record, field, date);
    }
    default:
        return setValue(record, field, info.dataSize > 0 ? value.left(info.dataSize) : value);
    }
}

bool Importer::checkFirstAddress(db::Table& record, const QString& empNo, QStringList& notes)
{
    Appendix8ACheckContext check;
    check.IncomeYear = context_.IncomeYear;
    check.MultiCompany = context_.MultiCompany;
    check.RecordYear = context_.IncomeYearNo();
    check.Original = editor_.DocumentType == QLatin1String("O");
    check.LookupEmpNo = empNo;
    QString error;
    if (!LoadSection45Facts(conn_, context_.UserId, empNo, check, &error))
        return fail(error);
    QVariantMap values;
    for (const QString& field : record.fieldNames())
        values.insert(field, record.value(field));
    const QVariantMap checked = values;
    for (const Appendix8AFinding& finding : CheckFirstAddressRecord(values, check)) {
        if (finding.error)
            return fail(finding.text);
        notes << finding.text;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value() != checked.value(it.key()) && !record.setValue(it.key(), it.value()))
            return fail(record.lastError());
    return true;
}

Importer::Outcome Importer::importLine(const QStringList& columns, QStringList& notes)
{
    const QString empNo = text(columns, 1);
    const auto found = employees_.constFind(empNo);
    if (found == employees_.cend())
        return Outcome::Unchanged;
    const Employee& employee = *found;
    editor_.CurrentEmpNo = empNo;
    if (employee.inList) {
        editor_.RecordCompanyCode = employee.company;
        if (!appendNewRecords(employee))
            return Outcome::Failed;
    }
    db::Table record(conn_, QStringLiteral("IRDX8A"));
    if (!openFirstAddress(record, empNo))
        return Outcome::Failed;
    if (!record.locate(QStringLiteral("EMPCODE;YEAR;REC_ID"), {empNo, context_.IncomeYear, QStringLiteral("O")}))
        return Outcome::Unchanged;
    if (record.asInt(QStringLiteral("Recordid")) > 0) {
        fail(QStringLiteral("The record was submitted through the IRAS API and is not changed."));
        return Outcome::Failed;
    }
    return writeColumns(record, columns, employee, notes) && (record.post() || fail(record.lastError())) ? Outcome::Written
                                                                                                         : Outcome::Failed;
}

bool Importer::writeColumns(db::Table& record, const QStringList& columns, const Employee& employee, QStringList& notes)
{
    if (!record.edit())
        return fail(record.lastError());
    if (kind_ == ValueInKindImportKind::BenInKind) {
        if (employee.inList) {
            const bool resident = !text(columns, 2).trimmed().isEmpty();
            for (int i = 0; i < 4; ++i)
                if (!setValue(record, AddressFields[i], resident ? employee.address[i] : QString()))
                    return false;
            if (!setValue(record, "OCCP_FROM", resident ? context_.YearStart() : QDate()) ||
                !setValue(record, "OCCP_TO", resident ? context_.YearEnd() : QDate()) ||
                !setValue(record, "NO_OF_DAY", resident ? QVariant(daysInYear()) : QVariant()))
                return false;
        }
        for (const ColumnField& c : BenefitColumns)
            if (!setText(record, c.field, text(columns, c.column)))
                return false;
        return true;
    }
    if (!setText(record, "RESIDENCE_VALUE", text(columns, 2)))
        return false;
    if (!text(columns, 3).trimmed().isEmpty()) {
        for (int i = 0; i < 4; ++i)
            if (!setText(record, AddressFields[i], text(columns, 3 + i)))
                return false;
    } else if (Currency::fromVariant(record.value(QStringLiteral("RESIDENCE_VALUE"))) != Currency() && employee.inList) {
        for (int i = 0; i < 4; ++i)
            if (!setValue(record, AddressFields[i], employee.address[i]))
                return false;
    }
    for (const auto& [column, field] : {std::pair{7, "OCCP_FROM"}, std::pair{8, "OCCP_TO"}})
        if (!text(columns, column).trimmed().isEmpty() && !setText(record, field, text(columns, column)))
            return false;
    for (const ColumnField& c : HotelColumns)
        if (!setText(record, c.field, text(columns, c.column)))
            return false;
    return setValue(record, "TOTAL_BENEFIT", QVariant()) && checkFirstAddress(record, employee.empNo, notes);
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
    if (kind != ValueInKindImportKind::BenInKind)
        plain.remove(QLatin1Char('"'));
    ValueInKindLine result;
    result.Columns = plain.split(QLatin1Char(','));
    const int limit = maxColumns(kind);
    if (result.Columns.size() > limit) {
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
    q.setSql(QStringLiteral("SELECT R.CODE, (SELECT T.RATE FROM IR8ATBL T WHERE T.CODE = R.CODE ORDER BY T.ID, T.rowid "
                            "LIMIT 1) AS RATE FROM IR8AREC R WHERE R.EMPCODE =:EMPCODE AND R.YEAR =:YEAR AND "
                            "R.REC_ID =:REC_ID ORDER BY R.CODE"));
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
