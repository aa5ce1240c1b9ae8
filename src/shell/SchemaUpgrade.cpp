/*
 * Brings a company's payroll database up to the tables, columns and indexes the program needs, and
 * rebuilds two tables' indexes on request. RunSchemaUpgrade compares the level stored in PAYPARA
 * with the known levels, creates absent tables, adds or retypes columns, then builds the indexes
 * and fills empty revisions, which need those columns, and records the new level last, so a later
 * run repeats work that did not finish. Structure work runs as administrator and the index
 * routines use a second connection of their own; afterwards the main connection returns to the
 * payroll user. Failures collect as notices in the result: some end the run, others only keep the
 * level unrecorded.
 */
#include "shell/SchemaUpgrade.h"

#include "platform/db/Admin.h"
#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "common/RunFeedback.h"
#include "shell/Credentials.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <memory>

namespace shell {

namespace {

const QString Paypara = QStringLiteral("PAYPARA");
const QString VersionColumn = QStringLiteral("IR8A_VERSION");

// The steps of one "System Update" progress on the run's feedback: it begins with the first step
// (or Show) and ends with Close or when the group of steps is left.
class UpdateSteps {
public:
    explicit UpdateSteps(RunFeedback& feedback) : feedback_(feedback) {}
    // Closing here covers the early returns of the upgrade, so a failed step cannot leave the
    // progress open. The feedback is held by reference and must outlive this object.
    ~UpdateSteps() { Close(); }
    // A copy would carry the same open flag and end one progress twice.
    UpdateSteps(const UpdateSteps&) = delete;
    UpdateSteps& operator=(const UpdateSteps&) = delete;

    // Calling this again while the progress is open does nothing, so Step can call it every time
    // without starting a second progress.
    void Show()
    {
        if (open_)
            return;
        feedback_.BeginProgress(100, QString());
        open_ = true;
    }
    void Step(const QString& text)
    {
        Show();
        // The text goes into the history as well as the progress, so the steps can still be read
        // after the progress has ended.
        UpgradeStepHistory() << text;
        feedback_.SetProgressText(text);
    }
    // Clearing the flag makes a second Close, such as the destructor's after an explicit one, a
    // no-op. A later Step would begin a new progress.
    void Close()
    {
        if (!open_)
            return;
        feedback_.EndProgress();
        open_ = false;
    }

private:
    RunFeedback& feedback_;
    bool open_ = false;
};

// Builds one column entry from Latin-1 literals. The size stays 0 for codes that carry no length,
// so col("YEAR", "C", 4) has a length and col("SUB_DATE", "TS") has none.
ProgramColumn col(const char* name, const char* code, int size = 0)
{
    return {QString::fromLatin1(name), QString::fromLatin1(code), size};
}

// The layout of newly created tables only. CreateIrasTables skips a table that exists, so a column
// added here never reaches an existing database unless RunSchemaUpgrade also gets an AddField
// entry for it. IRASAPI shows the split: its REVISION, IR8ATYPE and SUBMISSIONID columns come from
// the field lists there, right after a fresh table is created from this one.
std::vector<ProgramTable> buildProgramTables()
{
    std::vector<ProgramTable> t;
    t.push_back({QStringLiteral("IRASAPI"),
                 {col("RECORDID", "+"), col("COMPANY_CODE", "C", 12), col("YEAR", "C", 4), col("BATCH", "C", 12),
                  col("DOCUMENT_IND", "C", 2), col("DOCUMENTID", "C", 8), col("DOCUMENTDATA", "M"),
                  col("SUB_STATUS", "C", 1), col("IRAS_STATUSCODE", "C", 8), col("IRAS_MESSAGE", "M"),
                  col("USERID", "C", 8), col("SUB_DATE", "TS"), col("TOTAL", "I")},
                 {{QStringLiteral("RECORDID"), QStringLiteral("RECORDID")},
                  {QStringLiteral("BATCH"), QStringLiteral("COMPANY_CODE;YEAR;DOCUMENT_IND")}}});
    t.push_back({QStringLiteral("IRASAPI_DTL"),
                 {col("AUTO_INC", "+"), col("RECORDID", "I"), col("EMPCODE", "C", 12), col("ID", "C", 20),
                  col("ACTIVE", "C", 1)},
                 {{QStringLiteral("RECORDID"), QStringLiteral("RECORDID")},
                  {QStringLiteral("EMPCODE"), QStringLiteral("EMPCODE")},
                  {QStringLiteral("NRIC"), QStringLiteral("ID")}}});
    t.push_back({QStringLiteral("IRASAPI_LOG"),
                 {col("ID", "+"), col("STATUS", "C", 15), col("USER_ID", "C", 12), col("ARGUMENT", "M"),
                  col("RUN_DATETIME", "TS"), col("COMPLETE_DATETIME", "TS"), col("MSG", "M")},
                 {}});
    t.push_back({QStringLiteral("IRASAPI_REPORT"),
                 {col("REPORT_NAME", "C", 20), col("BATCH_NO", "Z"), col("USERID", "C", 8), col("EMPCODE", "C", 12),
                  col("EMP_NAME", "C", 100), col("NRIC", "C", 18), col("DEPARTMENT_CODE", "C", 8),
                  col("HIRED_DATE", "D"), col("TERMINATION_DATE", "D"), col("BATCH_IND", "C", 1), col("IR8A", "L"),
                  col("IR8S", "L"), col("A8A", "L"), col("A8B", "L"), col("SUB_DATE", "TS"),
                  col("SUBMIT_BY", "C", 8), col("COMPANY_CODE", "C", 12)},
                 {}});
    t.push_back({QStringLiteral("IRASAPI_SETUP"),
                 {col("CODE", "C", 20), col("PARAMETER", "C", 150)},
                 {{QStringLiteral("CODE"), QStringLiteral("CODE")}}});
    t.push_back({QStringLiteral("IRASAPI_TEMP"),
                 {col("BATCH_NO", "Z"), col("USERID", "C", 8), col("EMPCODE", "C", 12), col("NRIC", "C", 18),
                  col("BATCH_IND", "C", 1), col("IR8A", "L"), col("IR8S", "L"), col("A8A", "L"), col("A8B", "L")},
                 {{QStringLiteral("EMPCODE"), QStringLiteral("EMPCODE;USERID;BATCH_IND")},
                  {QStringLiteral("BATCH"), QStringLiteral("BATCH_NO;USERID;EMPCODE;BATCH_IND")}}});
    // The closing true marks the table as dictionary-only: CreateIrasTables passes over it on a
    // connection that is not a dictionary, and AddField then answers NoTable for its columns,
    // which does not stop the upgrade.
    t.push_back({QStringLiteral("E_IRAS"),
                 {col("EMPNO", "C", 15), col("YEAR", "C", 4), col("REPORT", "B"), col("TYPE", "C", 2),
                  col("USERID", "C", 8), col("COMPANY_CODE", "C", 8), col("SEND_DATE", "D")},
                 {{QStringLiteral("EMPNO"), QStringLiteral("EMPNO;YEAR;TYPE")},
                  {QStringLiteral("EMPNO2"), QStringLiteral("EMPNO;YEAR;TYPE;COMPANY_CODE")},
                  {QStringLiteral("COMPANY"), QStringLiteral("EMPNO;YEAR;COMPANY_CODE")}},
                 true});
    return t;
}

// The match is exact, including case. The pointer refers into the static list behind programTables
// and stays valid for the rest of the run; null means the name is not in the list.
const ProgramTable* findProgramTable(const QString& name)
{
    for (const ProgramTable& t : programTables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// Table names are put into the SQL text itself, because an identifier cannot be a bound value, so
// TableExists admits only letters, digits and underscores, with no digit first.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

// Joins the quoted columns in list order. IRASAPI_SETUP without the existence clause starts CREATE
// TABLE "IRASAPI_SETUP" ("CODE" ..., "PARAMETER" ...), each type coming from
// db::declaredTypeForCode.
QString createTableSql(const ProgramTable& table, bool ifNotExists)
{
    QStringList parts;
    for (const ProgramColumn& c : table.columns)
        parts << quoted(c.name) + QLatin1Char(' ') + db::declaredTypeForCode(c.code, c.size);
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), quoted(table.name),
             parts.join(QStringLiteral(", ")));
}

// Text for the error message only; the index itself is made by db::createIndex. For the BATCH
// index of IRASAPI it gives: Create Index BATCH on IRASAPI ( COMPANY_CODE;YEAR;DOCUMENT_IND ).
QString createIndexText(const QString& table, const ProgramIndex& index)
{
    return QStringLiteral("Create Index %1 on %2 ( %3 )").arg(index.name, table, index.expression);
}

bool hasIndex(db::Connection& conn, const QString& table, const QString& indexName)
{
    for (const db::IndexInfo& i : db::indexes(conn, table))
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One table of a group with its indexes, grants and properties, all or nothing.
bool createProgramTable(db::Connection& conn, const ProgramTable& table, UpdateSteps& window, QString* error)
{
    window.Step(QStringLiteral("Creating table - ") + table.name);
    const bool dictionary = conn.isDictionary();
    // This variable follows the work: each stage below sets it before acting, so the shared
    // failure path reports the statement that was under way. In a dictionary the table may already
    // be there, hence IF NOT EXISTS; elsewhere an existing table makes the statement fail.
    QString statement = createTableSql(table, dictionary);
    QString why;
    // Captures by reference, so it sees the latest reason and statement at the moment of the call.
    // Returning through it leaves the transaction uncommitted.
    auto fail = [&] {
        if (error)
            *error = why + QStringLiteral("\n\r") + statement;
        return false;
    };
    db::Transaction tx(conn);
    if (!tx.isOpen()) {
        why = conn.lastError();
        return fail();
    }
    db::Query q(conn);
    q.setSql(statement);
    if (!q.exec()) {
        why = q.lastError();
        return fail();
    }
    for (const ProgramIndex& index : table.indexes) {
        statement = createIndexText(table.name, index);
        // Goes with IF NOT EXISTS above: a table that was already in the dictionary may have some
        // of its indexes, and those are kept instead of being created again.
        if (dictionary && hasIndex(conn, table.name, index.name))
            continue;
        if (!db::createIndex(conn, table.name, index.name, index.expression, false, &why))
            return fail();
    }
    if (dictionary) {
        // From here the statement is message text and the db calls do the work. The fail table's
        // name is the table's own with "fail" added, so IRASAPI gets IRASAPIfail.
        statement = QStringLiteral("EXECUTE PROCEDURE sp_ModifyTableProperty( '%1', 'Table_Auto_Create', 'True', "
                                   "'APPEND_FAIL', '%1fail')").arg(table.name);
        if (!db::modifyTableProperty(conn, table.name, QStringLiteral("Table_Auto_Create"), QStringLiteral("True"),
                                     QStringLiteral("APPEND_FAIL"), table.name + QStringLiteral("fail"), &why))
            return fail();
        statement = QStringLiteral("GRANT Select ON  [%1]  TO  [PENDRA8]; ").arg(table.name);
        if (!db::GrantTableRights(conn, table.name, db::TableRights{}, QString::fromLatin1(db::PayrollUser), &why))
            return fail();
    }
    if (!tx.commit()) {
        why = conn.lastError();
        return fail();
    }
    // Reloaded only after the commit, when the new table and its grant are final, so the
    // connection's view of the rights includes them.
    conn.reloadRights();
    return true;
}

// Both parts are filled in one arg call, so a percent sign inside the clause is not taken for a
// placeholder.
QString alterStatement(const QString& table, const QString& clause)
{
    return QStringLiteral("ALTER TABLE \"%1.ADT\"\n%2").arg(table, clause);
}

// The type words of a code as the upgrade's statements name them (its error messages show them).
QString typeWords(const QString& code, int size)
{
    if (code == QLatin1String("C") || code == QLatin1String("IC") || code == QLatin1String("AS"))
        return QStringLiteral("char(%1)").arg(size);
    if (code == QLatin1String("$"))
        return QStringLiteral("curdouble");
    if (code == QLatin1String("Z"))
        return QStringLiteral("double");
    if (code == QLatin1String("I") || code == QLatin1String("AI"))
        return QStringLiteral("INTEGER");
    if (code == QLatin1String("L"))
        return QStringLiteral("Logical");
    if (code == QLatin1String("D"))
        return QStringLiteral("date");
    if (code == QLatin1String("T"))
        return QStringLiteral("TIME");
    if (code == QLatin1String("TS"))
        return QStringLiteral("TIMESTAMP");
    if (code == QLatin1String("B"))
        return QStringLiteral("BLOB");
    if (code == QLatin1String("+"))
        return QStringLiteral("AutoInc");
    return {};
}

// The clause for a column the table lacks, word for word as the upgrade's statements give it (its
// error messages show them).
QString missingColumnClause(const QString& code, const QString& field, int size)
{
    if (code == QLatin1String("C"))
        return QStringLiteral("add column %1 char(%2)").arg(field).arg(size);
    if (code == QLatin1String("L"))
        return QStringLiteral("add column %1 LOGICAL ").arg(field);
    if (code == QLatin1String("T"))
        return QStringLiteral("ADD column %1 TIME ").arg(field);
    // For AI and IC the text says alter although AddField calls this for a column that is absent
    // and adds it through db::addColumn. IC with field X and size 12 reads: alter column "X" "X"
    // char(12). The wording affects the error message, not what is run.
    if (code == QLatin1String("AI"))
        return QStringLiteral("alter column %1 %1 INTEGER ").arg(field);
    if (code == QLatin1String("IC"))
        return QStringLiteral("alter column %1 \"%1\" char(%2)").arg(field).arg(size);
    return QStringLiteral("add column %1 %2 ").arg(field, typeWords(code, size));
}

// Codes outside this list make AddField return Unchanged without touching the table. A new code
// has to be added here and given words in typeWords.
bool knownCode(const QString& code)
{
    static const QStringList codes = {QStringLiteral("C"), QStringLiteral("$"), QStringLiteral("Z"),
                                      QStringLiteral("I"), QStringLiteral("L"), QStringLiteral("D"),
                                      QStringLiteral("T"), QStringLiteral("TS"), QStringLiteral("B"),
                                      QStringLiteral("+"), QStringLiteral("AI"), QStringLiteral("IC"),
                                      QStringLiteral("AS")};
    return codes.contains(code);
}

// A separate connection to the company database for index work, logged in as ADSSYS. A dictionary
// file checks the administrator's password and free tables in a file have no users; on a server every
// company database has its administrator role with a password, whatever its kind.
std::unique_ptr<db::Connection> indexConnection(db::Connection& company, Notices& notices, QString* error)
{
    // Takes its kind, path and timeout from the company connection, so it opens the same database
    // as a different user. The caller owns it; null means it could not be opened, with the reason
    // in the error text if one was asked for.
    auto c = std::make_unique<db::Connection>(QStringLiteral("AdsIndexConnection"));
    c->setKind(company.kind());
    c->setConnectPath(company.connectPath());
    c->setBusyTimeout(company.busyTimeout());
    c->setUserName(QString::fromLatin1(db::AdminUser));
    // Free tables in a file are the one case that skips the password. Where one is needed and
    // cannot be had, the attempt stops here without trying to connect.
    if (company.isDictionary() || company.isServer()) {
        const std::optional<QString> password = GETADMINPASSWORD(company, notices);
        if (!password) {
            if (error)
                *error = QStringLiteral("The administrator password is not available.");
            return nullptr;
        }
        c->setPassword(*password);
    }
    if (!c->connect()) {
        if (error)
            *error = c->lastError();
        return nullptr;
    }
    return c;
}

// Prepares a table of a dictionary for new indexes: auto-create off while its indexes change, on
// again afterwards. The indexes themselves are replaced one by one, so only those re-created go.
void SetInit(db::Connection& conn, const QString& table, bool on)
{
    if (conn.isDictionary())
        db::modifyTableProperty(conn, table, QStringLiteral("Table_Auto_Create"),
                                on ? QStringLiteral("True") : QStringLiteral("False"));
}

// Replaces the listed indexes in order and stops at the first failure; those already replaced
// stay, since no transaction spans the list. The separate connection closes when the function
// returns, on success and failure alike. The error is handed back without a notice, so the caller
// decides how to show it.
bool runIndexRoutine(db::Connection& company, const QString& table, const std::vector<ProgramIndex>& indexes,
                     Notices& notices, QString* error)
{
    auto conn = indexConnection(company, notices, error);
    if (!conn)
        return false;
    SetInit(*conn, table, false);
    bool ok = true;
    for (const ProgramIndex& index : indexes) {
        if (!db::createIndex(*conn, table, index.name, index.expression, false, error)) {
            ok = false;
            break;
        }
    }
    // Runs after a failed index as well, which is why the loop breaks instead of returning;
    // otherwise a dictionary table would keep auto-create switched off.
    SetInit(*conn, table, true);
    return ok;
}

// Runs one statement; on error the message "<error> SQL : <statement>" is the notice and false returned.
bool runStatement(db::Connection& conn, const QString& sql, Notices& notices, QString* error)
{
    db::Query q(conn);
    q.setSql(sql);
    if (q.exec())
        return true;
    const QString text = q.lastError() + QStringLiteral(" SQL : ") + sql;
    notices.Error(text);
    if (error)
        *error = text;
    return false;
}

// One row of the upgrade's field lists, in AddField's argument order apart from the connection and
// notices. The size is text because AddField treats "0" as a request to check the type of an
// existing column.
struct FieldCall {
    const char* table;
    const char* field;
    bool encrypted;
    const char* size;
    const char* code;
};

// Touches only rows whose Revision is still null, so a repeated run changes nothing and revisions
// already given are kept. The Revision and Recordid columns must exist first.
const QString RevisionFixIr8aAdj =
    QStringLiteral("Update IR8A_ADJ Set Revision = 1 , Recordid= 0 where Revision is null");
const QString RevisionFixIrdx8a = QStringLiteral("Update IRDX8A Set Revision = 1 , Recordid= 0 where Revision is null");

} // namespace

// Built on the first call and shared from then on, which keeps the pointers from findProgramTable
// valid.
const std::vector<ProgramTable>& programTables()
{
    static const std::vector<ProgramTable> tables = buildProgramTables();
    return tables;
}

// A missing column, a failed query and an empty table all give a default Currency, with no error
// reported. The column is checked first because on an old database the query would name a column
// that is not there.
Currency ReadUpgradeLevel(db::Connection& conn)
{
    if (!db::hasColumn(conn, Paypara, VersionColumn))
        return Currency();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT IR8A_VERSION FROM PAYPARA ORDER BY ") + db::insertionOrder(conn) + QStringLiteral(" LIMIT 1"));
    if (!q.open() || q.recordCount() == 0)
        return Currency();
    return Currency::fromVariant(q.value(0));
}

bool WriteUpgradeLevel(db::Connection& conn, Currency level, QString* error)
{
    db::Query q(conn);
    // The first row, as ReadUpgradeLevel reads it.
    q.setSql(QStringLiteral("UPDATE PAYPARA SET IR8A_VERSION = :LEVEL WHERE ") + db::rowId(conn) + QStringLiteral(" = (SELECT ")
             + db::rowId(conn) + QStringLiteral(" FROM PAYPARA ORDER BY ") + db::insertionOrder(conn) + QStringLiteral(" LIMIT 1)"));
    q.bind(QStringLiteral("LEVEL"), level.toVariant());
    bool ok = q.exec();
    // On an empty PAYPARA the inner select yields no row id, so the update succeeds with 0 rows
    // changed. The insert then creates the row, using the LEVEL value bound above.
    if (ok && q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("INSERT INTO PAYPARA (IR8A_VERSION) VALUES (:LEVEL)"));
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError();
    return ok;
}

// A name that is not a plain identifier counts as missing. In a dictionary the catalogue is asked;
// elsewhere the table is opened for 0 rows, so whatever keeps it from opening also reads as
// missing.
bool TableExists(db::Connection& conn, const QString& table, bool encrypted)
{
    const QString name = db::normaliseTableName(table);
    if (!isIdentifier(name))
        return false;
    if (conn.isDictionary())
        return db::tableExists(conn, name);
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(name)));
    // The payroll encrypts more tables than the callers' flags expect; the layer gives every table
    // its password, so an encrypted table is never taken for a missing one.
    Q_UNUSED(encrypted);
    const bool ok = q.open();
    q.close();
    return ok;
}

// One list for the whole process, handed out by reference. Steps of later runs are appended to
// those of earlier ones unless a caller empties it.
QStringList& UpgradeStepHistory()
{
    static QStringList history;
    return history;
}

// Each table is its own transaction, so when the third of six fails, the first two stay and the
// next run skips them as existing. A group name other than the two known ones creates nothing and
// returns true. The connection is dropped at the start, so RunSchemaUpgrade switches to the
// administrator again before its next structure work.
bool CreateIrasTables(db::Connection& conn, const QString& group, QString* error, RunFeedback& steps)
{
    conn.disconnect();
    UpdateSteps window(steps);
    window.Show();
    QStringList names;
    if (group == GroupIrasApi2019)
        names = {QStringLiteral("IRASAPI"),        QStringLiteral("IRASAPI_DTL"),   QStringLiteral("IRASAPI_LOG"),
                 QStringLiteral("IRASAPI_REPORT"), QStringLiteral("IRASAPI_SETUP"), QStringLiteral("IRASAPI_TEMP")};
    else if (group == GroupEIras)
        names = {QStringLiteral("E_IRAS")};
    bool ok = true;
    for (const QString& name : names) {
        const ProgramTable* table = findProgramTable(name);
        if (!table || (table->dictionaryOnly && !conn.isDictionary()))
            continue;
        if (TableExists(conn, name, false))
            continue;
        if (!createProgramTable(conn, *table, window, error)) {
            ok = false;
            break;
        }
    }
    // Closed before returning so that the caller can open its own progress without nesting it in
    // this one.
    window.Close();
    return ok;
}

// Brings one column in line with a field entry. An absent column is added. An existing one is
// normally left alone whatever its type, and is compared and altered only for the codes AS and IC
// or for size "0". OpenFailed means the columns could not be read, and the upgrade stops on it;
// Failed leaves a notice and the upgrade goes on.
AddFieldResult AddField(db::Connection& conn, const QString& table, const QString& field, bool encrypted,
                        const QString& size, const QString& code, Notices& notices)
{
    QCoreApplication::processEvents();
    const QString t = db::normaliseTableName(table);
    const QString f = field.trimmed();
    const QString c = code.trimmed().toUpper();
    const int n = size.trimmed().toInt();
    if (!TableExists(conn, t, encrypted))
        return AddFieldResult::NoTable;

    const std::vector<db::ColumnInfo> columns = db::columns(conn, t);
    if (columns.empty()) {
        notices.Error(conn.lastError() + QStringLiteral(" Table Name ") + t);
        return AddFieldResult::OpenFailed;
    }
    const db::ColumnInfo* existing = nullptr;
    for (const db::ColumnInfo& info : columns)
        if (info.name.compare(f, Qt::CaseInsensitive) == 0)
            existing = &info;

    const bool compare = existing && (c == QLatin1String("AS") || c == QLatin1String("IC") || size.trimmed() == QLatin1String("0"));
    QString statement;
    QString why;
    AddFieldResult done;
    bool ok = true;
    if (compare) {
        // Codes without an alter clause are never changed.
        if (!knownCode(c) || c == QLatin1String("Z") || c == QLatin1String("+") || c == QLatin1String("AI"))
            return AddFieldResult::Unchanged;
        const db::FieldType wanted = db::fieldTypeForCode(c);
        // Data sizes are compared in the schema's units, where only strings can differ in size for one
        // type; a column of the right type is left as it is.
        const bool same = existing->type == wanted
                          && (wanted != db::FieldType::String || existing->dataSize == n);
        if (same)
            return AddFieldResult::Unchanged;
        // Message text again. BONUS with code $ gives: alter column BONUS BONUS curdouble. IC and
        // AS put the name in double quotes both times.
        const QString quote = c == QLatin1String("IC") || c == QLatin1String("AS") ? QStringLiteral("\"") : QString();
        statement = alterStatement(t, QStringLiteral("alter column %1%2%1 %1%2%1 %3")
                                          .arg(quote, f, typeWords(c, n)));
        ok = db::changeColumnType(conn, t, f, c, n, &why);
        done = AddFieldResult::Altered;
    } else if (!existing) {
        // AS applies only to a column that exists, so a missing one is left missing.
        if (!knownCode(c) || c == QLatin1String("AS"))
            return AddFieldResult::Unchanged;
        const QString addCode = c == QLatin1String("AI") ? QStringLiteral("I") : c == QLatin1String("IC") ? QStringLiteral("C") : c;
        statement = alterStatement(t, missingColumnClause(c, f, n));
        ok = db::addColumn(conn, t, f, addCode, n, &why);
        done = AddFieldResult::Added;
    } else {
        return AddFieldResult::Unchanged;
    }
    if (!ok) {
        notices.Error(why + QStringLiteral(" Table Name ") + t + QStringLiteral("\n") + QStringLiteral(" SQL ") + statement);
        return AddFieldResult::Failed;
    }
    return done;
}

// Unlike the three index functions below, this one puts its own notice on failure, so its caller
// must not report the error again. The expression uses REC_COUNT_ID, so that column has to be in
// place first.
bool CreateINDEXIRDX8A(db::Connection& company, Notices& notices)
{
    const QString expression = QStringLiteral("EMPCODE;YEAR;REC_ID;DOCUMENT;REVISION;COMPANY_CODE;REC_COUNT_ID");
    QString error;
    if (runIndexRoutine(company, QStringLiteral("IRDX8A"), {{QStringLiteral("PRIMARY"), expression}}, notices, &error))
        return true;
    notices.Error(error + QStringLiteral("\n\r") + QStringLiteral(" index : ") + expression);
    return false;
}

// Builds a separate index, PRIMARYKEY, whose expression stops at COMPANY_CODE and so does not need
// REC_COUNT_ID. ReindexCompany uses it.
bool CreateINDEXIRDX8A_CHECK(db::Connection& company, Notices& notices, QString* error)
{
    return runIndexRoutine(company, QStringLiteral("IRDX8A"),
                           {{QStringLiteral("PRIMARYKEY"), QStringLiteral("EMPCODE;YEAR;REC_ID;DOCUMENT;Revision;COMPANY_CODE")}},
                           notices, error);
}

bool CreateINDEXIR8A_ADJ_CHECK(db::Connection& company, Notices& notices, QString* error)
{
    return runIndexRoutine(company, QStringLiteral("IR8A_ADJ"),
                           {{QStringLiteral("IR8A_ADJ"), QStringLiteral("IRYEAR;EMPCODE;TYPE")},
                            {QStringLiteral("IR8A_ADJ_REVISION"), QStringLiteral("IRYEAR;EMPCODE;TYPE;BATCH_IND")}},
                           notices, error);
}

// Both expressions contain IR8ATYPE, which a fresh IRASAPI_TEMP lacks until the upgrade's first
// field list has run. The index named BATCH_IND is wider than the column of that name.
bool CreateINDEXIRASAPI_TEMP(db::Connection& company, Notices& notices, QString* error)
{
    return runIndexRoutine(company, QStringLiteral("IRASAPI_TEMP"),
                           {{QStringLiteral("IR8ATYPE"), QStringLiteral("EMPCODE;USERID;BATCH_IND;IR8ATYPE")},
                            {QStringLiteral("BATCH_IND"), QStringLiteral("BATCH_NO;USERID;EMPCODE;BATCH_IND;IR8ATYPE")}},
                           notices, error);
}

UpgradeResult RunSchemaUpgrade(db::Connection& conn, RunFeedback& steps)
{
    UpgradeResult result;
    // The way out for errors that end the upgrade. The flag tells whether the text is already
    // among the notices, so it is not shown twice. The level is read again because an earlier part
    // may have raised it.
    auto endLogon = [&](const QString& error, bool alreadyShown) {
        if (!alreadyShown)
            result.notices.Error(error);
        result.ok = false;
        result.error = error;
        result.level = ReadUpgradeLevel(conn);
        return result;
    };
    // Runs a list of AddField calls; false when the logon must end.
    bool stepsFailed = false;
    // Only an unreadable table stops the list. A failed column is remembered and the rest are
    // still tried, so one run reports all the columns that fail; a missing table is skipped
    // without a word.
    auto addFields = [&](std::initializer_list<FieldCall> calls) {
        for (const FieldCall& call : calls) {
            const AddFieldResult r = AddField(conn, QString::fromLatin1(call.table), QString::fromLatin1(call.field),
                                              call.encrypted, QString::fromLatin1(call.size), QString::fromLatin1(call.code),
                                              result.notices);
            if (r == AddFieldResult::OpenFailed)
                return false;
            if (r == AddFieldResult::Failed)
                stepsFailed = true;
        }
        return true;
    };
    QString error;

    // 1. The level column itself.
    if (!db::hasColumn(conn, Paypara, VersionColumn)) {
        if (!SwitchToAdmin(conn, result.notices, &error))
            return endLogon(error, true);
        const AddFieldResult r = AddField(conn, Paypara, VersionColumn, false, QStringLiteral("1"), QStringLiteral("$"), result.notices);
        // Anything but Added ends the run, since without this column no level can be stored. After
        // Failed, AddField has already given the detailed notice, so the text here goes only into
        // the result.
        if (r != AddFieldResult::Added)
            return endLogon(QStringLiteral("The column IR8A_VERSION could not be added to PAYPARA."), r == AddFieldResult::Failed);
    }

    // 2. E_IRAS; its errors are shown and the logon goes on.
    if (!SwitchToAdmin(conn, result.notices, &error))
        return endLogon(error, true);
    if (!CreateIrasTables(conn, GroupEIras, &error, steps))
        result.notices.Error(error);

    // 3. The level 2.4 / 2.5 work.
    Currency level = ReadUpgradeLevel(conn);
    if (level < Level25) {
        result.worked = true;
        if (!SwitchToAdmin(conn, result.notices, &error))
            return endLogon(error, true);
        if (!CreateIrasTables(conn, GroupIrasApi2019, &error, steps))
            return endLogon(error, false);
        if (!SwitchToAdmin(conn, result.notices, &error))
            return endLogon(error, true);
        // Declared after CreateIrasTables has closed its own progress; its destructor ends this
        // one at any return below.
        UpdateSteps window(steps);
        window.Step(QStringLiteral("Updating Tables column"));
        const bool more = addFields({
            {"E_IRAS", "SEND_DATE", true, "1", "D"},
            {"IR8AR", "REVISION", true, "1", "I"},
            {"IRASAPI", "REVISION", false, "1", "I"},
            {"IRASAPI", "IR8ATYPE", false, "1", "C"},
            {"IRASAPI", "SUBMISSIONID", false, "16", "C"},
            {"IR8A_ADJ", "IR8ATYPE", true, "1", "C"},
            {"IRASAPI_TEMP", "IR8ATYPE", false, "1", "C"},
            {"E_IRAS", "SEND_DATE", false, "1", "D"},
            {"EMAILPROFILE", "PORT_NO", false, "1", "I"},
            {"EMAILPROFILE", "SSLMODE", false, "30", "C"},
            {"EMAILPROFILE", "CLIENT_EMAIL", false, "100", "C"},
            {"EMAILPROFILE", "TEMPFOLDER", false, "200", "C"},
            {"IRDX8A", "COMPANY_CODE", true, "12", "C"},
            {"IRDX8A", "EXAMPT_OVERSEA_POSTING", true, "1", "C"},
            {"IRDX8A", "FUND_PAID_EMPLOYER1", true, "1", "$"},
            {"IRDX8A", "REC_COUNT_ID", true, "1", "I"},
        }) && addFields({
            {"IRASAPI_DTL", "ACTIVE", false, "1", "C"},
            {"PASS", "IRAS_EXPORT_FOLDER", true, "200", "C"},
            {"PASS", "IRAS_API", true, "1", "C"},
            {"IR8APARA", "DATEOFCOMMENCEMENT", false, "1", "C"},
            {"IR8APARA", "NRIC", false, "18", "C"},
            {"IR8APARA", "CTEL_NO", false, "20", "C"},
        });
        if (!more)
            return endLogon(QStringLiteral("The upgrade could not read a table."), true);
        // AddField skips a missing IR8APARA silently, so the table is checked before the update.
        // The column was added just above, and existing rows start out empty in it. A failure here
        // does not stop the run but keeps the level from being recorded.
        if (TableExists(conn, QStringLiteral("IR8APARA"), false)
            && !runStatement(conn,
                             QStringLiteral("UPDATE IR8APARA SET DATEOFCOMMENCEMENT = 'F' "
                                            "WHERE DATEOFCOMMENCEMENT IS NULL OR TRIM(DATEOFCOMMENCEMENT) = ''"),
                             result.notices, nullptr))
            stepsFailed = true;
        const bool rest = addFields({
            {"IRASAPI_DTL", "Type", false, "1", "C"},
            {"IRASAPI_DTL", "BONUS", false, "0", "$"},
            {"IRASAPI_DTL", "GROSSWAGE", false, "0", "$"},
            {"IRASAPI_DTL", "ENTERAMT", false, "0", "$"},
            {"IRASAPI_DTL", "TRANSAMT", false, "0", "$"},
            {"IRASAPI_DTL", "OTHERAMT", false, "0", "$"},
            {"IRASAPI_DTL", "FUNDAMT", false, "0", "$"},
            {"IRASAPI_DTL", "ISSINDA", false, "1", "C"},
            {"IRASAPI_DTL", "ISCDAC", false, "1", "C"},
            {"IRASAPI_DTL", "ISMOSQ", false, "1", "C"},
            {"IRASAPI_DTL", "ISEUCF", false, "1", "C"},
            {"IRASAPI_DTL", "ISCOMC", false, "1", "C"},
            {"IRASAPI_DTL", "NSPAMT", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITYAMT", false, "0", "$"},
            {"IRASAPI_DTL", "RETIREAMT", false, "0", "$"},
            {"IRASAPI_DTL", "PENSIONAMT", false, "0", "$"},
            {"IRASAPI_DTL", "COMMISSIONAMT", false, "0", "$"},
            {"IRASAPI_DTL", "TOTAL", false, "0", "$"},
            {"IRASAPI_DTL", "VALUEINKIND", false, "0", "$"},
            {"IRASAPI_DTL", "PAIDCPF", false, "1", "C"},
            {"IRASAPI_DTL", "DIRECTORFEE", false, "0", "$"},
            {"IRASAPI_DTL", "VARIANCE", false, "0", "$"},
            {"IRASAPI_DTL", "CPFEE", false, "0", "$"},
            {"IRASAPI_DTL", "FOOD", false, "0", "$"},
            {"IRASAPI_DTL", "PAYMENT_IN_LIEU", false, "0", "$"},
            {"IRASAPI_DTL", "LEAVEPAY", false, "0", "$"},
            {"IRASAPI_DTL", "VOLEMPEE", false, "0", "$"},
            {"IRASAPI_DTL", "VOLEMPER", false, "0", "$"},
            {"IRASAPI_DTL", "PROFIT", false, "0", "$"},
            {"IRASAPI_DTL", "PROFIT_BEFORE_2003", false, "0", "$"},
            {"IRASAPI_DTL", "PROFIT_AFTER_2003", false, "0", "$"},
            {"IRASAPI_DTL", "USERID_IR8AR", false, "8", "C"},
            {"IRASAPI_DTL", "BATCH_IND", false, "1", "C"},
            {"IRASAPI_DTL", "MOSQ", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITY1", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITY2", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITY3", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITY4", false, "0", "$"},
            {"IRASAPI_DTL", "GRATUITY5", false, "0", "$"},
            {"IRASAPI_DTL", "OTHER_FUND", false, "0", "$"},
            {"IRASAPI_DTL", "LIPD", false, "0", "$"},
            {"IRASAPI_DTL", "Revision", false, "0", "I"},
            {"IRDX8A", "REVISION", true, "0", "I"},
            {"IRDX8A", "RECORDID", true, "0", "I"},
            {"IRDX8A", "SUB_DATE", true, "0", "TS"},
            {"IR8A_ADJ", "REVISION", true, "0", "I"},
            {"IR8A_ADJ", "RECORDID", true, "0", "I"},
            {"IR8A_ADJ", "SUB_DATE", true, "0", "TS"},
            {"APPD8B", "COMPANY_CODE", false, "12", "C"},
        });
        if (!rest)
            return endLogon(QStringLiteral("The upgrade could not read a table."), true);

        // The indexes and revision updates come after both field lists because they name columns
        // added there: IR8ATYPE in the IRASAPI_TEMP indexes, REVISION and RECORDID in the updates.
        window.Step(QStringLiteral("Creating Index - IRASAPI_TEMP"));
        if (!CreateINDEXIRASAPI_TEMP(conn, result.notices, &error))
            return endLogon(error, false);
        window.Step(QStringLiteral("Creating Index - IR8A_ADJ_CHECK"));
        if (!CreateINDEXIR8A_ADJ_CHECK(conn, result.notices, &error))
            return endLogon(error, false);

        window.Step(QStringLiteral("Update IR8A_ADJ  - Revision "));
        if (!runStatement(conn, RevisionFixIr8aAdj, result.notices, &error))
            return endLogon(error, true);
        window.Step(QStringLiteral("Update IRDX8A  - Revision "));
        if (!runStatement(conn, RevisionFixIrdx8a, result.notices, &error))
            return endLogon(error, true);
        window.Close();

        // A level whose steps did not all succeed stays unrecorded, so the next logon retries them.
        if (stepsFailed) {
            result.level = ReadUpgradeLevel(conn);
            return result;
        }
        level = ReadUpgradeLevel(conn);
        // A database below 2.4 is recorded as 2.4 and one at 2.4 as 2.5. Both still satisfy the
        // next part's condition, so a single run goes on to the current level.
        if (!WriteUpgradeLevel(conn, level >= Level24 ? Level25 : Level24, &error))
            return endLogon(error, false);
    }

    // 4. The level 2.6 work.
    level = ReadUpgradeLevel(conn);
    if (level <= Level25) {
        result.worked = true;
        // This level's window opens without a step text of its own; its one step is the index.
        UpdateSteps window(steps);
        window.Show();
        // A database that arrives at exactly 2.5 has skipped the field lists above, so this column
        // is ensured again before the index that uses it.
        const AddFieldResult r =
            AddField(conn, QStringLiteral("IRDX8A"), QStringLiteral("REC_COUNT_ID"), true, QStringLiteral("1"), QStringLiteral("I"),
                     result.notices);
        if (r == AddFieldResult::OpenFailed)
            return endLogon(QStringLiteral("The upgrade could not read a table."), true);
        window.Step(QStringLiteral("Creating Index - IRDX8A"));
        const bool indexed = CreateINDEXIRDX8A(conn, result.notices);
        window.Close();
        // AddField and CreateINDEXIRDX8A have already given their notices, so nothing is added.
        // The level stays where it is and the next run enters this part again.
        if (r == AddFieldResult::Failed || !indexed) {
            result.level = ReadUpgradeLevel(conn);
            return result;
        }
        if (!WriteUpgradeLevel(conn, LevelCurrent, &error))
            return endLogon(error, false);
    }
    result.level = ReadUpgradeLevel(conn);
    // Judged from the stored value, not from the path taken, so it is also true when there was no
    // work to do.
    result.complete = result.level >= LevelCurrent;
    return result;
}

UpgradeResult UpgradeCompanyDatabase(db::Connection& conn, RunFeedback& steps)
{
    UpgradeResult result = RunSchemaUpgrade(conn, steps);
    QString error;
    // The switch comes first in the condition so that it runs even after a failed upgrade. Its
    // error is kept only if the upgrade had succeeded, leaving the earlier cause in the result.
    if (!SwitchToPayrollUser(conn, result.notices, &error) && result.ok) {
        result.ok = false;
        result.error = error;
    }
    return result;
}

// Even without confirmation the connection is dropped and pointed at the given database; only the
// index work is skipped. The result is marked ok at the very end, after the level has been
// written.
ReindexResult ReindexCompany(db::Connection& conn, const QString& companyDbPath, bool confirmed)
{
    ReindexResult result;
    conn.disconnect();
    conn.setConnectPath(companyDbPath);
    if (!confirmed)
        return result;
    Notices& notices = result.notices;
    QString error;
    // Whatever step fails, the connection goes back to the payroll user, as after the logon's upgrade.
    auto failed = [&] {
        // The switch must precede the move: its notices go into the same result, which is emptied
        // by being returned.
        SwitchToPayrollUser(conn, notices);
        return std::move(result);
    };
    if (!SwitchToAdmin(conn, notices, &error))
        return failed();
    // The second index function runs only if the first succeeded, so the error text belongs to the
    // one that failed. These two return their error without a notice, so it is added here, whereas
    // runStatement below gives its own.
    if (!CreateINDEXIR8A_ADJ_CHECK(conn, notices, &error) || !CreateINDEXIRDX8A_CHECK(conn, notices, &error)) {
        notices.Error(error);
        return failed();
    }
    if (!runStatement(conn, RevisionFixIrdx8a, notices, &error))
        return failed();
    if (!SwitchToPayrollUser(conn, notices, &error))
        return result;
    // Written after the return to the payroll user and only once both the indexes and the revision
    // update have succeeded, so a failed re-index leaves the stored level as it was.
    if (!WriteUpgradeLevel(conn, LevelReindexed, &error)) {
        notices.Error(error);
        return result;
    }
    notices.Message(QStringLiteral("Re-indexing tables completed ."));
    result.ok = true;
    return result;
}

} // namespace shell
