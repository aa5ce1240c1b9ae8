/*
 * Makes ready what an income-tax run needs before its files are written: the output folder and
 * file names, the batches to choose from, the grids that show gaps in the employee data, the
 * nationality mapping and the emptied run tables. A grid is only a description; PrepareFixupQuery
 * turns it into a statement for the given employees and the working year, and
 * UpdateEmployeeColumns stores changed values under the columns' stored names. The nationality
 * prefill saves through SaveNationalityMapping, so its codes pass the same check as entered ones.
 * Database failures come back as text for the caller to show.
 */
#include "IncomeTaxPreparation.h"

#include "common/TextFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"
#include "shell/UserEmployees.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString DefaultOutputFolder = QStringLiteral("C:\\KOVRASYS\\QN8\\IRAS\\");

// What stands between the company code and the time stamp of each default name.
const char* const Ir8aPart = "IRAS_IR8A_";
// These parts go unescaped into the pattern of ReadDefaultName, so they must not hold characters
// with a meaning in a regular expression.
const char* const Ir8sPart = "IRAS_IR8S_";
const char* const App8aPart = "IRAS_App8A_";
const char* const SupplementPart = "IRAS_IR8ASUP_";
const char* const App8bPart = "IRAS_APP8B_";
// Each letter stands for one digit, so the length of the format, 12, is also the length of the
// stamp. The patterns that read names back rely on this; a separator or a one-letter month would
// break them.
const QString StampFormat = QStringLiteral("yyyyMMddHHmm");

// [SETTING] IRAS_OUTPUT_DIR as the program start reads its keys: names matched exactly, the first
// of duplicate keys kept, one pair of quotes dropped.
QString ReadOutputSetting()
{
    QFile file(paths::join(paths::programFolder(), QStringLiteral("KOVRA.ini")));
    // A file that cannot be opened counts as no setting, and IncomeTaxOutputFolder then takes the
    // default folder.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // A byte order mark in front of "[" would keep the first section line from being
        // recognised.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A section line without its closing bracket takes the rest of the line as its name.
            section = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops both lines without "=" and lines with nothing before it.
        if (section != QLatin1String("SETTING") || eq <= 0 || line.left(eq).trimmed() != QLatin1String("IRAS_OUTPUT_DIR"))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // The first matching key ends the search even when its value is empty; the caller then
        // uses the default folder and no later duplicate is looked at.
        return value;
    }
    return {};
}

bool EndsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

QString FolderPrefix(const QString& folder)
{
    // An empty folder stays empty, since a lone "/" would turn a relative name into one at the
    // root.
    return folder.isEmpty() || EndsWithSeparator(folder) ? folder : folder + QLatin1Char('/');
}

const QString Date1 = QStringLiteral("DATE1");
const QString NextDate = QStringLiteral("NEXT_DATE");

// Binds the two dates that the grid statements and MarkForeignAddresses share, so each statement
// given to it must name both. DATE1, the first day of the income year, is an inclusive lower limit
// for the last payment. NEXT_DATE, the first day of the assessment year, is an exclusive upper
// limit for the hire date: an employee hired on that very day is left out.
void BindYearDates(db::Query& query, const shell::WorkingContext& context)
{
    query.bind(Date1, QDate(context.IncomeYearNo(), 1, 1));
    query.bind(NextDate, QDate(context.AssessmentYear().toInt(), 1, 1));
}

// `stored` is the table's own column and is needed only when the query shows it under an alias;
// without it the field name serves for both.
GridColumn Column(const char* field, int width, const char* title, GridEditor editor = GridEditor::Plain,
                  const char* stored = nullptr)
{
    return {QString::fromLatin1(field), width, QString::fromLatin1(title), editor,
            QString::fromLatin1(stored ? stored : field)};
}

} // namespace

QString IncomeTaxOutputFolder()
{
    const QString setting = ReadOutputSetting();
    return paths::mapWindowsPath(setting.isEmpty() ? DefaultOutputFolder : setting);
}

QString CleanFileNamePart(const QString& text)
{
    QString out = text;
    // Pairs of dots go first, then the separators, so that the company code stays one part of a
    // file name and cannot act as a path: "..\X" becomes "__X". Single dots are kept.
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return out;
}

OutputNames IncomeTaxFileNames(const QString& folder, const QString& companyCode,
                               const std::function<QDateTime()>& clock)
{
    const QString start = FolderPrefix(folder) + CleanFileNamePart(companyCode);
    // The clock is read anew for each name, so names made across the turn of a minute can carry
    // different stamps. Code that looks for the files of one set must not assume equal stamps.
    const auto name = [&](const char* fixed) {
        return start + QLatin1String(fixed) + clock().toString(StampFormat) + QStringLiteral(".txt");
    };
    OutputNames names;
    names.Ir8a = name(Ir8aPart);
    names.Ir8s = name(Ir8sPart);
    names.App8a = name(App8aPart);
    names.Supplement = name(SupplementPart);
    names.App8b = name(App8bPart);
    return names;
}

namespace {

// A default name read back: what stands before its time stamp (the company code and the file's part),
// the stamp, and its ending.
struct DefaultName {
    QString code;
    QString part;
    QString stamp;
    QString ending;
};

// A default name, or an Appendix 8B chunk name made from one (upper case, "_1" to "_9" before ".TXT").
std::optional<DefaultName> ReadDefaultName(const QString& path)
{
    // Reads "ACMEIRAS_IR8A_202401311530.txt" as code "ACME", part "IRAS_IR8A_", the 12-digit stamp
    // and ".txt". The first group is greedy, so if the company code itself contains one of the
    // parts, the last one before the stamp is taken. The first arg() call fills %1 to %5 in one
    // pass, the second fills %6 with the stamp's length.
    static const QRegularExpression form(
        QStringLiteral("^(.*)(%1|%2|%3|%4|%5)([0-9]{%6})(\\.txt|_[1-9]\\.TXT)$")
            .arg(QLatin1String(Ir8aPart), QLatin1String(Ir8sPart), QLatin1String(App8aPart),
                 QLatin1String(SupplementPart), QLatin1String(App8bPart))
            .arg(StampFormat.size()));
    const QRegularExpressionMatch match = form.match(QFileInfo(path).fileName());
    if (!match.hasMatch())
        return std::nullopt;
    DefaultName name{match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
    // The pattern allows either ending after any part, but only Appendix 8B is split into chunks,
    // so "IRAS_IR8A_202401311530_1.TXT" is refused here.
    if (name.ending != QLatin1String(".txt") && name.part != QLatin1String(App8bPart))
        return std::nullopt;
    return name;
}

} // namespace

// Builds a pattern for the same name under any stamp, its own included. Code, part and ending stay
// fixed, so a chunk name ending in "_3.TXT" matches only third chunks of that company. A name not
// in the default form gives no pattern. The pattern is anchored and holds no folder, so it must be
// matched against bare file names.
std::optional<QRegularExpression> IncomeTaxNameOfOtherMinutes(const QString& path)
{
    const std::optional<DefaultName> name = ReadDefaultName(path);
    if (!name)
        return std::nullopt;
    // The company code may hold characters such as "." or "(", which must match literally, hence
    // the escaping.
    return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(name->code + name->part)
                                                                  + QStringLiteral("[0-9]{%1}").arg(StampFormat.size())
                                                                  + QRegularExpression::escape(name->ending)));
}

OutputNames GatewayFileNames(const QString& folder, const QString& companyCode)
{
    // FolderPrefix leaves "/" as it is, so code "ACME" gives "/ACME_CS_IR8A.txt" at the root and
    // "out/ACME_IRAS_IR8A.txt" for the folder "out". These names carry no time stamp, so each call
    // for the same company and folder gives the same ones.
    const bool root = folder == QLatin1String("/");
    const QString start = FolderPrefix(folder) + CleanFileNamePart(companyCode) +
                          (root ? QStringLiteral("_CS_") : QStringLiteral("_IRAS_"));
    // Filled by position: the order here must stay that of the members of OutputNames.
    return {start + QStringLiteral("IR8A.txt"), start + QStringLiteral("IR8S.txt"), start + QStringLiteral("App8A.txt"),
            start + QStringLiteral("IR8ASUP.txt"), start + QStringLiteral("APP8B.txt")};
}

bool LoadBatchItems(db::Connection& conn, const shell::WorkingContext& context, QList<BatchItem>& items, QString* error)
{
    // Set before the query, so the list offers the original batch even when no amendment exists or
    // the query fails.
    items = {{QStringLiteral("Original"), QStringLiteral("O")}};
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT DISTINCT IR8A_ADJ.REVISION"));
    shell::AppendUserEmployees(q, context, {true, false}, QStringLiteral("INNER JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO"));
    // Starts with AND because it continues the conditions that AppendUserEmployees has just added;
    // the two calls cannot change places.
    q.addLine(QStringLiteral("AND IR8A_ADJ.IRYEAR = :YEAR AND IR8A_ADJ.REVISION IS NOT NULL ORDER BY IR8A_ADJ.REVISION"));
    q.bind(QStringLiteral("YEAR"), context.IncomeYear);
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool row = !q.eof(); row; row = q.next()) {
        const int revision = q.asInt(QStringLiteral("REVISION"));
        const QString value = QString::number(revision);
        // Revision 1 shows as "Amendment" and revision 2 as "Amendment 2"; the stored value is the
        // bare number that RevisionOfBatch reads back.
        items.push_back({revision == 1 ? QStringLiteral("Amendment") : QStringLiteral("Amendment ") + value, value});
    }
    return true;
}

// The original and the first amendment both give revision 1, so the revision alone does not tell
// them apart; BatchIndOfBatch does, with "O" against "A". A text that is neither "O" nor a number
// gives 0.
int RevisionOfBatch(const QString& value)
{
    return value == QLatin1String("O") ? 1 : value.toInt();
}

QString BatchIndOfBatch(const QString& value)
{
    return value == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A");
}

// Describes the grids without touching the database. InListAt is the index in Lines before which
// PrepareFixupQuery puts the employee condition; an index equal to the number of lines puts it at
// the end. Whoever adds or removes a line must check that index. Each statement must also keep
// :DATE1 and :NEXT_DATE, because both are bound for every grid.
QList<FixupGrid> IncomeTaxFixupGrids()
{
    const GridColumn empNo = Column("EMP_NO", 12, "EMP_NO");
    const GridColumn empName = Column("EMP_NAME", 40, "EMP_NAME");
    const GridColumn newIc = Column("NEW_IC", 16, "NEW_IC");
    const QStringList keys{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("NEW_IC")};

    FixupGrid national;
    national.Caption = QStringLiteral("Nationality Code Setup");
    national.Note = QStringLiteral("Please map the IRAS Nationality code to their respective Pendra8.0 Nationality code\n\n"
                                   "TIP: You can searchthe code by typing into the dropdown box.");
    national.Lines = {
        QStringLiteral("SELECT EMP_NO,EMP_NAME,NATIONAL_CODE,POSTAL_CODE,IS_EA_OLD,ADDR1,ADDR2,ADDR3,NEW_IC,INCOME_TAX_AC_NO "),
        QStringLiteral("FROM EMPLOYEE WHERE (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >=:DATE1) and "
                       "((NATIONAL_CODE='SPR')  or (NATIONAL_CODE is null)) "),
        QStringLiteral("AND EMPLOYEE.HIRED_DATE < :NEXT_DATE ")};
    // Three lines, so the condition follows the last one.
    national.InListAt = 3;
    national.Columns = {empNo, empName, Column("NATIONAL_CODE", 9, "NATIONAL_CODE", GridEditor::NationalityLookup)};
    // This grid has no NEW_IC column, so it does not use the shared key list.
    national.ReadOnly = {QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME")};
    national.LookupBound = true;
    national.Message = QStringLiteral("Please setup the National code to continue the IRAS submission!");

    // NRIC numbers begin with "S" or "T"; the IR8A file reads both as NRIC, so neither needs a FIN. An
    // empty number is as missing as a NULL one, and an employee with neither number is listed.
    FixupGrid fin;
    fin.Caption = QStringLiteral("Update Fin Number Dialog");
    fin.Note = QStringLiteral("Please fill the Employment FIN# Number.");
    fin.Lines = {QStringLiteral("SELECT EMP_NO,EMP_NAME,NEW_IC,INCOME_TAX_AC_NO AS FIN_NO,NATIONAL_CODE FROM EMPLOYEE "),
                 QStringLiteral("WHERE (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :DATE1) "),
                 QStringLiteral("AND EMPLOYEE.HIRED_DATE < :NEXT_DATE "),
                 QStringLiteral("AND (COALESCE(TRIM(INCOME_TAX_AC_NO), '') = '' AND "
                                "COALESCE(SUBSTR(TRIM(NEW_IC),1,1), '') NOT IN ('S','T'))  ")};
    // Here a fourth line follows the condition. All tests are joined by AND, so its place among
    // them does not change the rows found.
    fin.InListAt = 3;
    // FIN_NO is only the query's alias. A change must be stored as INCOME_TAX_AC_NO, the name
    // UpdateEmployeeColumns accepts; it would refuse FIN_NO.
    fin.Columns = {empNo, empName, newIc, Column("FIN_NO", 16, "FIN_NO", GridEditor::Plain, "INCOME_TAX_AC_NO")};
    fin.ReadOnly = keys;
    fin.Message = QStringLiteral("Please make sure the Fin Numbers are updated to continue the IRAS Submission.");

    FixupGrid gender;
    gender.Caption = QStringLiteral("Update Gender Dialog");
    gender.Note = QStringLiteral("Please fill the gender.");
    gender.Lines = {QStringLiteral("SELECT EMP_NO, EMP_NAME, NEW_IC, SEX, NATIONAL_CODE FROM EMPLOYEE"),
                    QStringLiteral("WHERE (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :DATE1) "),
                    QStringLiteral("AND SEX IS NULL"), QStringLiteral("AND EMPLOYEE.HIRED_DATE < :NEXT_DATE ")};
    gender.InListAt = 4;
    // Only the title reads GENDER; the field and the stored column are both SEX.
    gender.Columns = {empNo, empName, newIc, Column("SEX", 16, "GENDER", GridEditor::Gender)};
    gender.ReadOnly = keys;
    gender.GenderVisible = true;
    gender.Message = QStringLiteral("Please fill in Gender to continue the IRAS submission!");

    FixupGrid address;
    address.Caption = QStringLiteral("Update Address Dialog");
    address.Note = QStringLiteral("Please fill the Address and Postal Code.");
    // One filled address line is enough, but the postal code is always needed: an employee with
    // ADDR1 and no POSTAL_CODE is listed, one with ADDR2 and a POSTAL_CODE is not.
    address.Lines = {
        QStringLiteral("SELECT EMP_NO, EMP_NAME, NEW_IC, ADDR1, ADDR2, ADDR3, POSTAL_CODE, NATIONAL_CODE FROM EMPLOYEE"),
        QStringLiteral("WHERE (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :DATE1) "),
        QStringLiteral("AND ((ADDR1 IS NULL AND ADDR2 IS NULL AND ADDR3 IS NULL) OR (POSTAL_CODE IS NULL))"),
        QStringLiteral("AND EMPLOYEE.HIRED_DATE < :NEXT_DATE")};
    address.InListAt = 4;
    address.Columns = {empNo,
                       empName,
                       newIc,
                       Column("ADDR1", 16, "ADDR1"),
                       Column("ADDR2", 16, "ADDR2"),
                       Column("ADDR3", 16, "ADDR3"),
                       Column("POSTAL_CODE", 16, "POSTAL_CODE")};
    address.ReadOnly = keys;
    address.Message = QStringLiteral("Please fill in Address to continue the IRAS submission!");

    return {national, fin, gender, address};
}

void PrepareFixupQuery(db::Query& query, const FixupGrid& grid, const EmployeeInList& employees,
                       const shell::WorkingContext& context)
{
    query.clear();
    // Goes one step past the last line, so that an InListAt equal to the number of lines still
    // gets its condition added.
    for (int i = 0; i <= grid.Lines.size(); ++i) {
        if (i == grid.InListAt && !employees.IsEmpty())
            query.addLine(employees.Condition);
        if (i < grid.Lines.size())
            query.addLine(grid.Lines[i]);
    }
    BindYearDates(query, context);
    // The condition's text holds placeholders whose values are in Binds, so the two must come from
    // the same EmployeeInList.
    query.bindAll(employees.Binds);
}

// Returns the number of employees newly marked, 0 when there is none, or -1 with *error when the
// update fails.
int MarkForeignAddresses(db::Connection& conn, const shell::WorkingContext& context, const EmployeeInList& employees,
                         QString* error)
{
    // Without the list the update would reach every employee that meets the remaining conditions,
    // so an empty list changes nothing.
    if (employees.IsEmpty())
        return 0;
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE EMPLOYEE SET IS_EA_OLD='F' "));
    q.addLine(QStringLiteral("WHERE (LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :DATE1) "));
    q.addLine(QStringLiteral("AND EMPLOYEE.HIRED_DATE < :NEXT_DATE"));
    // LENGTH of a NULL is NULL and its comparison is never true, so a missing postal code needs a
    // test of its own. The IS_EA_OLD condition below has its NULL test for the same reason.
    q.addLine(QStringLiteral("AND ( LENGTH(POSTAL_CODE)<>6 OR POSTAL_CODE IS NULL) "));
    // Rows already marked are not counted as changed.
    q.addLine(QStringLiteral("AND (IS_EA_OLD IS NULL OR IS_EA_OLD <> 'F') "));
    q.addLine(employees.Condition);
    BindYearDates(q, context);
    q.bindAll(employees.Binds);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return -1;
    }
    return q.rowsAffected();
}

QString ForeignAddressMessage(int count)
{
    return QString::number(count) +
           QStringLiteral(" employee(s) without a 6-digit postal code are now marked with a foreign address.");
}

bool UnmappedNationalityCodes(db::Connection& conn, QStringList& codes, QString* error)
{
    codes.clear();
    db::Query q(conn);
    // DESC is a reserved word in SQL, so the column name has to be quoted.
    q.setSql(QStringLiteral("SELECT CODE,CATEGORY,N1CLAIM,\"DESC\"  FROM CODE"));
    q.addLine(QStringLiteral("where CATEGORY='NAT'  AND N1CLAIM IS NULL"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool row = !q.eof(); row; row = q.next())
        codes << q.asString(QStringLiteral("CODE"));
    return true;
}

// False means only that the query failed. A code that is not in the table returns true with
// `saved` empty and a text in *message; a blank entry returns true with `saved` empty and adds no
// text. A caller must therefore look at `saved` or the message, not just at the result, to learn
// whether the code was accepted.
bool CheckIrasNationalityCode(db::Connection& conn, const QString& entered, QString& saved, QString* message)
{
    saved.clear();
    const QString code = TrimStr(entered);
    if (code.isEmpty())
        return true;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT IRAS_NAT_CODE FROM IRAS_NAT_2007 WHERE IRAS_NAT_CODE = :CODE"));
    q.bind(QStringLiteral("CODE"), code);
    if (!q.open()) {
        if (message)
            *message = q.lastError();
        return false;
    }
    if (q.eof()) {
        if (message)
            *message = QStringLiteral("Invalid IRAS Nationality code : ") + code;
        return true;
    }
    saved = code;
    return true;
}

// Writes whatever the check left in `saved`, so a blank or unknown entry replaces the former
// mapping with an empty one and still returns true. The reason for a refused code goes to
// *message, while *error is set only when a statement fails.
bool SaveNationalityMapping(db::Connection& conn, const QString& code, const QString& entered, QString& saved,
                            QString* message, QString* error)
{
    QString checkText;
    // checkText holds the database error when the check fails and the refusal text when it
    // succeeds, hence its two destinations.
    if (!CheckIrasNationalityCode(conn, entered, saved, &checkText)) {
        if (error)
            *error = checkText;
        return false;
    }
    if (message)
        *message = checkText;
    db::Query q(conn);
    q.setSql(QStringLiteral("UPDATE CODE SET N1CLAIM = :N1CLAIM WHERE CATEGORY = 'NAT' AND CODE = :CODE"));
    q.bind(QStringLiteral("N1CLAIM"), saved);
    q.bind(QStringLiteral("CODE"), code);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

// Fills the nationality codes that have no mapping yet from IR8ACODE; codes already mapped are not
// selected and keep theirs. A code refused by the check adds its text to *messages and the loop
// goes on, whereas a failed statement ends it at once. No transaction is opened here, so undoing
// the rows saved before a failure is up to the caller.
bool PrefillNationalityMapping(db::Connection& conn, QStringList* messages, QString* error)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT CODE.CODE, IR8ACODE.CODE AS IRASCODE FROM CODE "
                            "INNER JOIN IR8ACODE ON IR8ACODE.NATIONAL_CODE = CODE.CODE "
                            "WHERE CODE.CATEGORY = 'NAT' AND (CODE.N1CLAIM IS NULL OR TRIM(CODE.N1CLAIM) = '') "
                            "ORDER BY CODE.CATEGORY, CODE.CODE"));
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (bool row = !q.eof(); row; row = q.next()) {
        const QString irasCode = q.asString(QStringLiteral("IRASCODE"));
        // A blank source code has nothing to offer, and saving it would only write an empty
        // mapping.
        if (TrimStr(irasCode).isEmpty())
            continue;
        QString message;
        QString saved;
        if (!SaveNationalityMapping(conn, q.asString(QStringLiteral("CODE")), irasCode, saved, &message, error))
            return false;
        if (!message.isEmpty() && messages)
            *messages << message;
    }
    return true;
}

// Stores the given columns of one employee in a single UPDATE. The statement runs only after every
// column name has been checked, so one refused name means that none of the values is written.
bool UpdateEmployeeColumns(db::Connection& conn, const QString& empNo, const QVariantMap& values, QString* error)
{
    // Column names cannot be bound; only the grids' own columns ever reach the statement text.
    static const QSet<QString> editable{QStringLiteral("NATIONAL_CODE"), QStringLiteral("INCOME_TAX_AC_NO"),
                                        QStringLiteral("SEX"),           QStringLiteral("ADDR1"),
                                        QStringLiteral("ADDR2"),         QStringLiteral("ADDR3"),
                                        QStringLiteral("POSTAL_CODE")};
    if (values.isEmpty())
        return true;
    QStringList sets;
    db::Query q(conn);
    int n = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!editable.contains(it.key())) {
            if (error)
                *error = QStringLiteral("The column %1 cannot be changed here.").arg(it.key());
            return false;
        }
        // Values are bound under numbered names. The map runs in key order, so ADDR1 and SEX
        // become "ADDR1 = :V1, SEX = :V2".
        const QString name = QStringLiteral("V%1").arg(++n);
        sets << it.key() + QStringLiteral(" = :") + name;
        q.bind(name, it.value());
    }
    q.setSql(QStringLiteral("UPDATE EMPLOYEE SET ") + sets.join(QStringLiteral(", ")) +
             QStringLiteral(" WHERE EMP_NO = :EMP_NO"));
    q.bind(QStringLiteral("EMP_NO"), empNo);
    // setSql keeps the binds made before it.
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

// Empties POSTAL_CODE in all rows of IRAS_ADDR but deletes only this user's ERRORLOG rows, so the
// listings of other users stay. The second statement runs even when the first fails; the first
// error is returned, and an empty text means both succeeded.
QString ClearRunTables(db::Connection& conn, const QString& userId)
{
    QString error;
    db::Query temp(conn);
    temp.setSql(QStringLiteral("update IRAS_ADDR"));
    temp.addLine(QStringLiteral("set POSTAL_CODE = ''"));
    if (!temp.exec())
        error = temp.lastError();
    temp.setSql(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID=:USERID"));
    temp.bind(QStringLiteral("USERID"), userId);
    if (!temp.exec() && error.isEmpty())
        error = temp.lastError();
    return error;
}
