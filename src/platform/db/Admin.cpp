/*
 * Creates company databases and then manages users, rights, encryption marks, columns, indexes and
 * table properties through a Connection, on either SQLite or a PostgreSQL server. The functions
 * that take a Connection first open it if needed, bring table names to one form, and branch on
 * isServer() where the two engines need different SQL. One-letter type codes become declared
 * types, which are kept with the column and later read back into FieldType values and sizes.
 * Changes report failure by returning false with a message in the optional error string, while the
 * lookups without an error argument just return empty results.
 */
#include "platform/db/Admin.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/ServerSql.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace db {

namespace {

// Shared by the whole process to number the temporary Qt connections. It is atomic, so two threads
// creating databases at once still get different connection names.
std::atomic<int> adminCounter{0};

// Callers that do not want the message pass null, so every error in here goes through this
// function instead of writing to the pointer directly.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Makes an SQL identifier of any text by wrapping it in double quotes and doubling those inside:
// a"b becomes "a""b". It is for names only; values go through binds.
QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The salt goes in as its hex text, in front of the password, and the joined text is hashed as
// UTF-8. A check of a stored hash must join the two in the same order and form, or no password
// will match. The result is 64 lower-case hex digits.
QString passwordHash(const QString& salt, const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // The count is in 32-bit words, not bytes: 4 words of 4 bytes fill exactly the 16 bytes left
    // uninitialised above. Change the two numbers together. The salt comes out as 32 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

// Runs one statement through the layer; the connection's lastError and `error` get the message.
bool run(Connection& conn, const QString& sql, const QVariantMap& binds, QString* error)
{
    Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    if (!q.exec()) {
        setError(error, q.lastError());
        return false;
    }
    return true;
}

// Connects on first use, so callers may pass a Connection that has only been configured. When
// connecting fails, the connection's own message is handed on.
bool needConnection(Connection& conn, QString* error)
{
    if (conn.isConnected() || conn.connect())
        return true;
    setError(error, conn.lastError());
    return false;
}

// Opens the free-table gate for the layer's own schema work for one scope.
class LayerOperation {
public:
    explicit LayerOperation(Connection& c) : c_(c) { c_.setLayerOperation(true); }
    // The gate is closed outright rather than put back to its earlier state, so these objects must
    // not be nested on one connection: the inner one would close the gate while the outer scope
    // still needs it.
    ~LayerOperation() { c_.setLayerOperation(false); }
    LayerOperation(const LayerOperation&) = delete;
    LayerOperation& operator=(const LayerOperation&) = delete;

private:
    Connection& c_;
};

// The first word of a column definition (its name, unquoted) and where the rest starts.
QString leadingName(const QString& def, int* restStart)
{
    int i = 0;
    while (i < def.size() && def[i].isSpace())
        ++i;
    QString name;
    // A quoted name may hold spaces, so it runs to its closing mark: for "Pay Rate" DOUBLE the
    // name is Pay Rate and the rest starts right after the second quote. SQLite accepts backticks
    // and square brackets as quotes too, and only the bracket has a different closing character.
    if (i < def.size() && (def[i] == QLatin1Char('"') || def[i] == QLatin1Char('`') || def[i] == QLatin1Char('['))) {
        const QChar close = def[i] == QLatin1Char('[') ? QLatin1Char(']') : def[i];
        int j = def.indexOf(close, i + 1);
        // With no closing mark the name takes all the remaining text. The rest then starts beyond
        // the end, where mid() gives an empty string.
        if (j < 0)
            j = static_cast<int>(def.size());
        name = def.mid(i + 1, j - i - 1);
        i = j + 1;
    } else {
        const int start = i;
        // Stopping at a bracket as well as at a space lets CHECK(x > 0) yield CHECK, which
        // isTableConstraint() can then recognise.
        while (i < def.size() && !def[i].isSpace() && def[i] != QLatin1Char('('))
            ++i;
        name = def.mid(start, i - start);
    }
    if (restStart)
        *restStart = i;
    return name;
}

// Tells a table constraint from a column definition by its first word, as both stand in the same
// comma-separated list of a CREATE TABLE statement.
bool isTableConstraint(const QString& firstWord)
{
    static const QStringList words = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                      QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
    return words.contains(firstWord.toUpper());
}

// The column definition with its declared type replaced; the constraints after the type are kept.
QString replaceType(const QString& def, const QString& newType)
{
    int rest = 0;
    const QString name = leadingName(def, &rest);
    static const QRegularExpression constraint(
        QStringLiteral("\\b(CONSTRAINT|PRIMARY|NOT|NULL|UNIQUE|CHECK|DEFAULT|COLLATE|REFERENCES|GENERATED|AS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString tail = def.mid(rest);
    // The first constraint keyword marks the end of the old type, which may be several words or
    // absent. With DOUBLE as the new type, Amount CHAR(10) NOT NULL DEFAULT 0 becomes "Amount"
    // DOUBLE NOT NULL DEFAULT 0. Without such a keyword the whole tail counts as type and is
    // dropped.
    const QRegularExpressionMatch m = constraint.match(tail);
    const QString constraints = m.hasMatch() ? tail.mid(m.capturedStart()) : QString();
    return quoted(name) + QLatin1Char(' ') + newType + (constraints.isEmpty() ? QString() : QLatin1Char(' ') + constraints);
}

// The expression that copies a column's values into its new type.
QString castFor(const QString& column, FieldType type)
{
    const QString c = quoted(column);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QStringLiteral("CAST(%1 AS TEXT)").arg(c);
    case FieldType::Currency:
    case FieldType::Double:
        return QStringLiteral("CAST(%1 AS REAL)").arg(c);
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(c);
    case FieldType::Logical:
        // NULL is tested first so that an unknown value does not turn into false. Otherwise ' y '
        // gives 1 after trimming and capitalising, and text outside the list, such as 'N' or an
        // empty string, gives 0. The single arg() fills both places marked %1.
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN UPPER(TRIM(CAST(%1 AS TEXT))) IN ('1','T','Y','TRUE') "
                              "THEN 1 ELSE 0 END").arg(c);
    default:
        // Dates, times, timestamps, blobs and unknown types are copied as they are stored, without
        // conversion.
        return c;
    }
}

// Returns the CREATE TABLE text that SQLite keeps for a table, matching the name in any case. A
// missing table and a failed query both give an empty string, which rebuildTable() reports as a
// table that does not exist.
QString tableSql(Connection& conn, const QString& table)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :T COLLATE NOCASE"));
    q.bind(QStringLiteral("T"), table);
    return q.open() && q.recordCount() > 0 ? q.asString(QStringLiteral("sql")) : QString();
}

// ChangeType rewrites the definition of an existing column; AddAutoInc adds a new counter column
// and leaves the others as they are.
enum class RebuildKind { ChangeType, AddAutoInc };

// SQLite's ALTER TABLE can neither change a column's type nor add a primary key column. This
// function therefore edits the stored CREATE TABLE text, creates a second table from it, copies
// the rows, drops the old table and gives the new one its name. The statements that change
// anything run in one transaction, and each return before the commit leaves it uncommitted.
bool rebuildTable(Connection& conn, const QString& table, const QString& columnName, const QString& code, int size,
                  RebuildKind kind, QString* error)
{
    const QString sql = tableSql(conn, table);
    // The first opening and the last closing bracket enclose the column list, since types and
    // checks inside it may have brackets of their own.
    const int open = sql.indexOf(QLatin1Char('('));
    const int close = sql.lastIndexOf(QLatin1Char(')'));
    if (sql.isEmpty() || open < 0 || close <= open) {
        setError(error, QStringLiteral("The table %1 does not exist.").arg(table));
        return false;
    }
    const QString declared = declaredTypeForCode(code, size);
    QStringList parts = splitTopLevel(sql.mid(open + 1, close - open - 1));
    QStringList oldColumns;
    bool found = false;
    for (QString& part : parts) {
        const QString name = leadingName(part, nullptr);
        if (isTableConstraint(name))
            continue;
        // Only the columns that exist before the change are gathered. A new counter column is
        // therefore not named in the INSERT below, and SQLite fills it with numbers itself.
        oldColumns << name;
        if (kind == RebuildKind::ChangeType && name.compare(columnName, Qt::CaseInsensitive) == 0) {
            // For a counter the old constraints are dropped with the type, because the declared
            // text already brings PRIMARY KEY AUTOINCREMENT and a kept PRIMARY KEY would then
            // stand there twice. This exact comparison relies on changeColumnType() passing the
            // code trimmed.
            part = code == QLatin1String("+") ? quoted(name) + QLatin1Char(' ') + declared : replaceType(part, declared);
            found = true;
        }
    }
    if (kind == RebuildKind::ChangeType && !found) {
        setError(error, QStringLiteral("The table %1 has no column %2.").arg(table, columnName));
        return false;
    }
    if (kind == RebuildKind::AddAutoInc) {
        // SQL wants column definitions ahead of table constraints, so the counter goes in before
        // the first constraint, or at the end when there is none.
        int firstConstraint = 0;
        while (firstConstraint < parts.size() && !isTableConstraint(leadingName(parts[firstConstraint], nullptr)))
            ++firstConstraint;
        parts.insert(firstConstraint, quoted(columnName) + QLatin1Char(' ') + declared);
    }

    // Declared before the transaction, so it is destroyed after it: the gate stays open until the
    // transaction object is gone, on early returns too.
    LayerOperation gate(conn);
    Query saved(conn);
    // Dropping the table also drops its indexes and triggers, so their statements are read
    // beforehand. Indexes that SQLite made itself for UNIQUE or PRIMARY KEY have no sql text and
    // are left out; the new CREATE TABLE makes them again. Sorting by type puts indexes before
    // triggers.
    saved.setSql(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = :T COLLATE NOCASE "
                                "AND type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY type, name"));
    saved.bind(QStringLiteral("T"), table);
    if (!saved.open()) {
        setError(error, saved.lastError());
        return false;
    }
    QStringList recreate;
    for (saved.first(); !saved.eof(); saved.next())
        recreate << saved.asString(QStringLiteral("sql"));

    const QString temp = table + QStringLiteral("__KOVRA_REBUILD");
    QStringList copyTargets, copyExprs;
    const FieldType newType = fieldTypeForCode(code);
    for (const QString& c : oldColumns) {
        copyTargets << quoted(c);
        // Only the column being changed goes through a cast. The targets and expressions are built
        // in step, so both lists keep the same length and order.
        const bool target = kind == RebuildKind::ChangeType && c.compare(columnName, Qt::CaseInsensitive) == 0;
        copyExprs << (target ? castFor(c, newType) : quoted(c));
    }

    Transaction tx(conn);
    if (!tx.isOpen()) {
        setError(error, conn.lastError());
        return false;
    }
    // The order matters: the old table must be gone before its name can be reused, and the saved
    // indexes and triggers need the final name. The legacy setting stops the rename from checking
    // and rewriting views and triggers, which could fail while a view still refers to the table
    // just dropped.
    const QStringList steps = QStringList{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temp), parts.join(QLatin1Char(','))),
        // Copied in insertion order, so the rows keep it and a new counter column numbers them so.
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY %5")
            .arg(quoted(temp), copyTargets.join(QStringLiteral(", ")), copyExprs.join(QStringLiteral(", ")), quoted(table),
                 insertionOrder(conn)),
        QStringLiteral("DROP TABLE %1").arg(quoted(table)),
        QStringLiteral("PRAGMA legacy_alter_table = ON"),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(table)),
        QStringLiteral("PRAGMA legacy_alter_table = OFF"),
    } + recreate;
    for (const QString& step : steps) {
        if (!run(conn, step, {}, error)) {
            // The failed step may lie between switching the setting on and off, and the setting
            // belongs to the connection, so ending the transaction does not reset it. Passing null
            // keeps the message of the step that failed.
            run(conn, QStringLiteral("PRAGMA legacy_alter_table = OFF"), {}, nullptr);
            return false;
        }
    }
    if (!tx.commit()) {
        setError(error, conn.lastError());
        return false;
    }
    return true;
}

// Accepts ASCII letters, digits and underscores with no digit in front: TAX_2 passes, while 2TAX,
// TAX-2 and an empty name do not. Callers pass the trimmed name.
bool validIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The columns of table :T on a server, as pragma_table_info gives them on SQLite; the declared type
// is the comment the layer keeps on the column.
QString serverColumnsSql()
{
    return QStringLiteral(
        "SELECT upper(a.attname) AS name, COALESCE(col_description(a.attrelid, a.attnum), '') AS type, "
        "a.attnotnull::int AS \"notnull\", pg_get_expr(d.adbin, d.adrelid) AS dflt_value, (EXISTS (SELECT 1 FROM pg_index i "
        "WHERE i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)))::int AS pk, "
        "(a.attidentity <> '')::int AS autoinc FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid LEFT JOIN "
        "pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE c.relnamespace = "
        "current_schema()::regnamespace AND c.relkind = 'r' AND upper(c.relname) = :T AND a.attnum > 0 AND NOT "
        "a.attisdropped AND a.attname <> '_kovra_rowid' ORDER BY a.attnum");
}

// A column's type changed in place: the server converts the rows inside the transaction, and the
// comment keeps the new declared type.
bool changeServerColumnType(Connection& conn, const QString& table, const QString& columnName, const QString& declared,
                            QString* error)
{
    if (!hasColumn(conn, table, columnName)) {
        setError(error, QStringLiteral("The table %1 has no column %2.").arg(table, columnName));
        return false;
    }
    const QString type = serverColumnType(declared);
    const QString column = quoted(serverName(columnName));
    Transaction tx(conn);
    if (!tx.isOpen()) {
        setError(error, conn.lastError());
        return false;
    }
    // Text that is no number becomes NULL, as SQLite's CAST gives 0 or the text; the layer keeps what converts.
    const QString conversion = type == QLatin1String("text")
                                   ? column + QStringLiteral("::text")
                                   : QStringLiteral("CASE WHEN %1::text ~ '^ *[-+]?[0-9]+(\\.[0-9]*)? *$' THEN %1::text::%2 END")
                                         .arg(column, type == QLatin1String("bigint") ? QStringLiteral("numeric") : type);
    // For bigint the text goes through numeric and is rounded, because casting '12.7' straight to
    // bigint is an error: '12.7' becomes 13, and 'abc' fails the pattern and becomes NULL. The
    // type and the column comment change in one transaction, so columns() cannot read a declared
    // type that differs from the real one.
    if (!run(conn, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %4").arg(quoted(serverName(table)), column, type,
                                                                                      type == QLatin1String("bigint") ? QStringLiteral("round(%1)::bigint").arg(conversion) : conversion),
             {}, error)
        || !run(conn, QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(quoted(serverName(table)), column, declared.toUpper()), {}, error))
        return false;
    if (!tx.commit()) {
        setError(error, conn.lastError());
        return false;
    }
    return true;
}

} // namespace

// Sends a server address to the server's own routine; any other path is treated as an SQLite file
// that must not exist yet. The file gets the layer's bookkeeping tables, its kind and, for a
// dictionary, two users. When a step fails the new files are deleted again.
bool createCompanyDatabase(const QString& connectPath, Kind kind, const QString& adminPassword,
                           const QString& payrollUserPassword, QString* error)
{
    if (isServerAddress(connectPath)) {
        const std::optional<ServerAddress> address = parseServerAddress(connectPath, error);
        return address && createServerCompanyDatabase(*address, kind, adminPassword, payrollUserPassword, error);
    }
    // Used only to work out the file name from the connect path; it is not connected here.
    Connection probe;
    probe.setKind(kind);
    probe.setConnectPath(connectPath);
    const QString file = probe.databaseFile();
    // This refusal also protects the clean-up at the end, which deletes the file on failure and
    // may do so only because the file was not there before.
    if (QFileInfo::exists(file)) {
        setError(error, QStringLiteral("The database file %1 already exists.").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        setError(error, QStringLiteral("The folder of %1 cannot be created.").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    const QString name = QStringLiteral("kovra-create#%1").arg(++adminCounter);
    bool ok = true;
    {
        // The database and query objects live in this inner block because Qt requires them to be
        // gone before removeDatabase() is called for their connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        if (!ok)
            setError(error, db.lastError().databaseText());
        QSqlQuery q(db);
        // After the first failure ok is false and the remaining calls do nothing. The steps can
        // thus be written as a plain list, and the error keeps the message of the step that really
        // failed.
        auto exec = [&](const QString& sql, const QVariantList& values = {}) {
            if (!ok)
                return;
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec()) {
                setError(error, q.lastError().databaseText());
                ok = false;
            }
        };
        // This has to come before BEGIN, as SQLite does not change to or from WAL mode inside a
        // transaction.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        exec(QStringLiteral("CREATE TABLE _kovra_meta (key TEXT PRIMARY KEY, value TEXT)"));
        exec(QStringLiteral("CREATE TABLE _ads_users (name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE _ads_grants (table_name TEXT NOT NULL, grantee TEXT NOT NULL, "
                            "privilege TEXT NOT NULL, PRIMARY KEY (table_name, grantee, privilege))"));
        exec(QStringLiteral("CREATE TABLE _ads_table_props (table_name TEXT NOT NULL, property TEXT NOT NULL, "
                            "value TEXT, option TEXT, fail_table TEXT, PRIMARY KEY (table_name, property))"));
        exec(QStringLiteral("CREATE TABLE _ads_encrypted (table_name TEXT PRIMARY KEY, security INTEGER NOT NULL DEFAULT 0)"));
        exec(QStringLiteral("INSERT INTO _kovra_meta (key, value) VALUES ('kind', ?)"), {kindName(kind)});
        if (kind == Kind::Dictionary) {
            for (const auto& [user, password] : {std::pair{QString::fromLatin1(AdminUser), adminPassword},
                                                 std::pair{QString::fromLatin1(PayrollUser), payrollUserPassword}}) {
                // A salt for each user, so equal passwords still give different hashes.
                const QString salt = newSalt();
                exec(QStringLiteral("INSERT INTO _ads_users (name, salt, hash) VALUES (?, ?, ?)"),
                     {user, salt, passwordHash(salt, password)});
            }
        }
        exec(QStringLiteral("COMMIT"));
        // Ends the last statement so that it no longer holds the database when it is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        // Removes the half-made database, so that a second attempt is not refused because the file
        // exists. In WAL mode SQLite may also have left the two side files.
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
    }
    return ok;
}

// On SQLite the user must already exist, as the UPDATE adds no one. The user name is trimmed and
// capitalised before the lookup, and a new salt is drawn at every change, so setting the same
// password again still stores a different hash.
bool setUserPassword(Connection& conn, const QString& user, const QString& password, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    if (conn.isServer())
        return setServerUserPassword(conn, user, password, error);
    const QString salt = newSalt();
    Query q(conn);
    q.setSql(QStringLiteral("UPDATE _ads_users SET salt = :SALT, hash = :HASH WHERE name = :NAME"));
    q.bind(QStringLiteral("SALT"), salt);
    q.bind(QStringLiteral("HASH"), passwordHash(salt, password));
    q.bind(QStringLiteral("NAME"), user.trimmed().toUpper());
    if (!q.exec()) {
        setError(error, q.lastError());
        return false;
    }
    // The name is the table's primary key, so the count is 1 for a known user and 0 for an unknown
    // one. An UPDATE that finds no row is no error in SQL and has to be caught here.
    if (q.rowsAffected() != 1) {
        setError(error, QStringLiteral("There is no database user %1.").arg(user.trimmed().toUpper()));
        return false;
    }
    return true;
}

// Sets the rights of one grantee on one table instead of adding to them: the old rows are deleted
// and one row is stored for each right now given. With only select and insert set, two rows
// remain; with nothing set, none do.
bool GrantTableRights(Connection& conn, const QString& table, TableRights rights, const QString& grantee, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    const QString t = normaliseTableName(table);
    const QString g = grantee.trimmed().toUpper();
    Transaction tx(conn);
    if (!tx.isOpen()) {
        setError(error, conn.lastError());
        return false;
    }
    if (!run(conn, QStringLiteral("DELETE FROM _ads_grants WHERE table_name = :T AND grantee = :G"),
             {{QStringLiteral("T"), t}, {QStringLiteral("G"), g}}, error))
        return false;
    const std::pair<bool, const char*> list[] = {{rights.select, "SELECT"}, {rights.update, "UPDATE"},
                                                 {rights.insert, "INSERT"}, {rights.remove, "DELETE"},
                                                 {rights.inherit, "INHERIT"}};
    for (const auto& [granted, right] : list) {
        if (granted && !run(conn, QStringLiteral("INSERT INTO _ads_grants (table_name, grantee, privilege) VALUES (:T, :G, :R)"),
                            {{QStringLiteral("T"), t}, {QStringLiteral("G"), g}, {QStringLiteral("R"), QString::fromLatin1(right)}},
                            error))
            return false;
    }
    // On a server the real grants are made inside the same transaction as the rows, so a failure
    // here returns before either is committed.
    if (conn.isServer() && !grantServerTableRights(conn, t, rights, g, error))
        return false;
    if (!tx.commit()) {
        setError(error, conn.lastError());
        return false;
    }
    // Comes after the commit, so the connection does not reload rights that were never stored.
    conn.reloadRights();
    return true;
}

bool markEncrypted(Connection& conn, const QString& table, std::optional<bool> securityTable, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    const QString t = normaliseTableName(table);
    // Without an explicit choice, isSecurityTable() decides from the table's name. A caller's true
    // or false always wins over it.
    const bool security = securityTable.value_or(isSecurityTable(t));
    // The table name is the key, so marking a table again only updates its security flag. The
    // binds carry the column names in capitals.
    if (!run(conn,
             replaceOrInsert(conn, QStringLiteral("_ads_encrypted"), {QStringLiteral("table_name"), QStringLiteral("security")},
                             {QStringLiteral("table_name")}),
             {{QStringLiteral("TABLE_NAME"), t}, {QStringLiteral("SECURITY"), security ? 1 : 0}}, error))
        return false;
    conn.reloadRights();
    return true;
}

// The number of deleted rows is not checked, so removing the mark from a table that has none
// succeeds as well.
bool unmarkEncrypted(Connection& conn, const QString& table, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    if (!run(conn, QStringLiteral("DELETE FROM _ads_encrypted WHERE table_name = :T"),
             {{QStringLiteral("T"), normaliseTableName(table)}}, error))
        return false;
    conn.reloadRights();
    return true;
}

// Turns a field type code, in any case and with spaces around it, into the declared type stored
// with a column. The size counts only for the character codes and is raised to at least 1, so C
// with size 0 gives CHAR(1). An unknown code gives an empty string, which addColumn() and
// changeColumnType() test to refuse it.
QString declaredTypeForCode(const QString& code, int size)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("C") || c == QLatin1String("IC") || c == QLatin1String("AS"))
        return QStringLiteral("CHAR(%1)").arg(std::max(size, 1));
    if (c == QLatin1String("$"))
        return QStringLiteral("CURDOUBLE");
    if (c == QLatin1String("Z"))
        return QStringLiteral("DOUBLE");
    if (c == QLatin1String("I") || c == QLatin1String("AI"))
        return QStringLiteral("INTEGER");
    if (c == QLatin1String("L"))
        return QStringLiteral("LOGICAL");
    if (c == QLatin1String("D"))
        return QStringLiteral("DATE");
    if (c == QLatin1String("T"))
        return QStringLiteral("TIME");
    if (c == QLatin1String("TS"))
        return QStringLiteral("TIMESTAMP");
    if (c == QLatin1String("B"))
        return QStringLiteral("BLOB");
    if (c == QLatin1String("+"))
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (c == QLatin1String("M") || c == QLatin1String("MEMO"))
        return QStringLiteral("MEMO TEXT");
    return {};
}

FieldType fieldTypeForCode(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    // Handled apart because the declared text of a counter begins with INTEGER and would come back
    // as a plain Integer below.
    if (c == QLatin1String("+"))
        return FieldType::AutoInc;
    // The size has no effect on the field type, so 1 stands in for it. For example, $ gives
    // CURDOUBLE, which is read as Currency.
    const QString declared = declaredTypeForCode(c, 1);
    return declared.isEmpty() ? FieldType::Unknown : fieldTypeForDeclared(declared);
}

// Reads a declared type back into a field type, so a type added to declaredTypeForCode() needs a
// matching test here or its columns come back as Unknown. Prefix tests allow for what may follow
// the word, as in CHAR(20) or INTEGER PRIMARY KEY. TIME and TIMESTAMP are compared whole, so
// neither is taken for the other. The autoIncrement flag affects integer types only.
FieldType fieldTypeForDeclared(const QString& declaredType, bool autoIncrement)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.startsWith(QLatin1String("CHAR")) || t.startsWith(QLatin1String("VARCHAR")) || t == QLatin1String("TEXT"))
        return FieldType::String;
    if (t.startsWith(QLatin1String("MEMO")))
        return FieldType::Memo;
    if (t == QLatin1String("CURDOUBLE") || t == QLatin1String("MONEY"))
        return FieldType::Currency;
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL") || t == QLatin1String("FLOAT"))
        return FieldType::Double;
    if (t.startsWith(QLatin1String("INTEGER")) || t == QLatin1String("INT"))
        return autoIncrement ? FieldType::AutoInc : FieldType::Integer;
    if (t == QLatin1String("LOGICAL"))
        return FieldType::Logical;
    if (t == QLatin1String("DATE"))
        return FieldType::Date;
    if (t == QLatin1String("TIME"))
        return FieldType::Time;
    if (t == QLatin1String("TIMESTAMP"))
        return FieldType::TimeStamp;
    if (t == QLatin1String("BLOB"))
        return FieldType::Blob;
    return FieldType::Unknown;
}

// For character types the size is the declared length, so VARCHAR(30) gives 30; for the other
// types it is a fixed number of bytes. A character type without a length, memos, blobs and unknown
// types give 0. A counter counts as an integer here and gives 4.
int dataSizeForDeclared(const QString& declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    static const QRegularExpression charSize(QStringLiteral("^(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch m = charSize.match(t);
    if (m.hasMatch())
        return m.captured(1).toInt();
    switch (fieldTypeForDeclared(t)) {
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::TimeStamp:
        return 8;
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::Logical:
        return 1;
    default:
        return 0;
    }
}

// False can also mean that the connection or the query failed, as there is no error argument to
// tell the cases apart.
bool tableExists(Connection& conn, const QString& table)
{
    if (!needConnection(conn, nullptr))
        return false;
    Query q(conn);
    q.setSql(conn.isServer() ? QStringLiteral("SELECT relname AS name FROM pg_class WHERE relnamespace = "
                                              "current_schema()::regnamespace AND relkind = 'r' AND upper(relname) = :T")
                             : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :T COLLATE NOCASE"));
    q.bind(QStringLiteral("T"), normaliseTableName(table));
    return q.open() && q.recordCount() > 0;
}

QStringList tables(Connection& conn)
{
    QStringList out;
    if (!needConnection(conn, nullptr))
        return out;
    Query q(conn);
    // Names that begin with an underscore are left out, which hides the layer's own tables such as
    // _ads_users. In LIKE an underscore matches any character, so it is escaped; PostgreSQL takes
    // the backslash by default, while SQLite has to be told with ESCAPE.
    q.setSql(conn.isServer()
                 ? QStringLiteral("SELECT upper(relname) AS name FROM pg_class WHERE relnamespace = "
                                  "current_schema()::regnamespace AND relkind = 'r' AND relname NOT LIKE '\\_%' ORDER BY 1")
                 : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                  "AND name NOT LIKE '\\_%' ESCAPE '\\' ORDER BY name"));
    if (q.open())
        for (q.first(); !q.eof(); q.next())
            out << q.asString(QStringLiteral("name"));
    return out;
}

std::vector<ColumnInfo> columns(Connection& conn, const QString& table)
{
    std::vector<ColumnInfo> out;
    if (!needConnection(conn, nullptr))
        return out;
    const QString t = normaliseTableName(table);
    const bool server = conn.isServer();
    const bool autoInc = !server && tableSql(conn, t).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    Query q(conn);
    // The constant autoinc column gives the SQLite result the same shape as the server's, so the
    // loop below needs no branch.
    q.setSql(server ? serverColumnsSql() : QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, 0 AS autoinc FROM pragma_table_info(:T) ORDER BY cid"));
    q.bind(QStringLiteral("T"), t);
    if (!q.open())
        return out;
    for (q.first(); !q.eof(); q.next()) {
        ColumnInfo c;
        c.name = q.asString(QStringLiteral("name"));
        c.declaredType = q.asString(QStringLiteral("type")).toUpper();
        c.notNull = q.asInt(QStringLiteral("notnull")) != 0;
        c.defaultValue = q.value(QStringLiteral("dflt_value"));
        c.primaryKey = q.asInt(QStringLiteral("pk")) != 0;
        c.type = fieldTypeForDeclared(c.declaredType, (autoInc && c.primaryKey) || q.asInt(QStringLiteral("autoinc")) != 0);
        c.dataSize = dataSizeForDeclared(c.declaredType);
        out.push_back(c);
    }
    return out;
}

// Reads just the names and, unlike columns(), can report why it failed. A table that does not
// exist gives an empty list without an error, so the caller has to treat that case itself.
QStringList columnNames(Connection& conn, const QString& table, QString* error)
{
    QStringList out;
    if (!needConnection(conn, error))
        return out;
    Query q(conn);
    q.setSql(conn.isServer() ? QStringLiteral("SELECT name FROM (%1) AS c").arg(serverColumnsSql())
                             : QStringLiteral("SELECT name FROM pragma_table_info(:T) ORDER BY cid"));
    q.bind(QStringLiteral("T"), normaliseTableName(table));
    if (!q.open()) {
        setError(error, q.lastError());
        return out;
    }
    for (q.first(); !q.eof(); q.next())
        out << q.asString(QStringLiteral("name"));
    return out;
}

// Compares names in any case and returns a copy with the spelling the database uses. Each call
// reads all columns of the table again, so a loop over many columns is better served by one call
// of columns().
std::optional<ColumnInfo> column(Connection& conn, const QString& table, const QString& columnName)
{
    for (const ColumnInfo& c : columns(conn, table))
        if (c.name.compare(columnName.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

bool hasColumn(Connection& conn, const QString& table, const QString& columnName)
{
    return column(conn, table, columnName).has_value();
}

// Index names must be unique across the whole schema and not just within a table, so the table's
// name goes in front. For a table EMP and an index byname the result is EMP__BYNAME. indexes()
// takes the same prefix off again, so the two must agree.
QString physicalIndexName(const QString& table, const QString& indexName)
{
    return normaliseTableName(table) + QStringLiteral("__") + indexName.trimmed().toUpper();
}

std::vector<IndexInfo> indexes(Connection& conn, const QString& table)
{
    std::vector<IndexInfo> out;
    if (!needConnection(conn, nullptr))
        return out;
    const QString t = normaliseTableName(table);
    Query list(conn);
    // The server query imitates the origin letters of SQLite: c for an index made with CREATE
    // INDEX, u for one behind a UNIQUE constraint, pk for the primary key. dropIndex() relies on
    // them.
    list.setSql(conn.isServer()
                    ? QStringLiteral("SELECT upper(ic.relname) AS name, i.indisunique::int AS \"unique\", CASE WHEN "
                                     "i.indisprimary THEN 'pk' WHEN EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = "
                                     "i.indexrelid AND k.contype = 'u') THEN 'u' ELSE 'c' END AS origin FROM pg_index i "
                                     "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_class ic ON ic.oid = i.indexrelid WHERE "
                                     "c.relnamespace = current_schema()::regnamespace AND upper(c.relname) = :T ORDER BY 1")
                    : QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(:T) ORDER BY name"));
    list.bind(QStringLiteral("T"), t);
    if (!list.open())
        return out;
    const QString prefix = t + QStringLiteral("__");
    for (list.first(); !list.eof(); list.next()) {
        IndexInfo info;
        info.physicalName = list.asString(QStringLiteral("name"));
        // For the table EMP, EMP__BYNAME is listed as BYNAME. An index made without the prefix
        // keeps its full name, so it can still be found and dropped.
        info.name = info.physicalName.startsWith(prefix, Qt::CaseInsensitive) ? info.physicalName.mid(prefix.size())
                                                                              : info.physicalName;
        info.unique = list.asInt(QStringLiteral("unique")) != 0;
        info.origin = list.asString(QStringLiteral("origin"));
        Query cols(conn);
        // On a server the key columns are numbered in the order they stand in the index, since
        // that order decides what the index can be used for. The LEFT JOIN keeps a row for an
        // index part that is an expression and not a column.
        cols.setSql(conn.isServer()
                        ? QStringLiteral("SELECT upper(a.attname) AS name FROM pg_index i JOIN pg_class ic ON ic.oid = "
                                         "i.indexrelid CROSS JOIN LATERAL unnest(string_to_array(i.indkey::text, ' ')) WITH "
                                         "ORDINALITY AS k(attnum, seqno) LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                         "AND a.attnum = k.attnum::smallint "
                                         "WHERE ic.relnamespace = current_schema()::regnamespace AND upper(ic.relname) = :I "
                                         "ORDER BY k.seqno")
                        : QStringLiteral("SELECT name FROM pragma_index_info(:I) ORDER BY seqno"));
        cols.bind(QStringLiteral("I"), info.physicalName);
        if (cols.open())
            for (cols.first(); !cols.eof(); cols.next())
                info.columns << cols.asString(QStringLiteral("name"));
        out.push_back(info);
    }
    return out;
}

// The expression is a list of column names parted by semicolons, such as LASTNAME;FIRSTNAME, in
// the order they are to have in the index. An index of the same name on the table is replaced.
bool createIndex(Connection& conn, const QString& table, const QString& indexName, const QString& expression,
                 bool unique, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    const QString t = normaliseTableName(table);
    if (!validIdentifier(indexName.trimmed())) {
        setError(error, QStringLiteral("The index name \"%1\" is not valid.").arg(indexName));
        return false;
    }
    if (!tableExists(conn, t)) {
        setError(error, QStringLiteral("The table %1 does not exist.").arg(t));
        return false;
    }
    QStringList cols;
    // Each part has to be a column of the table, and the spelling from the database is used, not
    // the typed one. Doubled or trailing semicolons are skipped, but a part of blanks only is
    // refused as an unknown column.
    for (const QString& part : expression.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto c = column(conn, t, part.trimmed());
        if (!c) {
            setError(error, QStringLiteral("The table %1 has no column %2 for the index %3.").arg(t, part.trimmed(), indexName));
            return false;
        }
        cols << quoted(c->name);
    }
    if (cols.isEmpty()) {
        setError(error, QStringLiteral("The index %1 has no columns.").arg(indexName));
        return false;
    }
    const QString physical = physicalIndexName(t, indexName);
    LayerOperation gate(conn);
    Transaction tx(conn);
    if (!tx.isOpen()) {
        setError(error, conn.lastError());
        return false;
    }
    // Drop and create share a transaction: if CREATE fails, as UNIQUE does over duplicate values,
    // the function returns before the drop is committed.
    if (!run(conn, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(physical)), {}, error)
        || !run(conn, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(physical), quoted(t),
                               cols.join(QStringLiteral(", "))),
                {}, error))
        return false;
    if (!tx.commit()) {
        setError(error, conn.lastError());
        return false;
    }
    return true;
}

bool dropIndex(Connection& conn, const QString& table, const QString& indexName, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    const QString t = normaliseTableName(table);
    for (const IndexInfo& i : indexes(conn, t)) {
        // Indexes behind a UNIQUE constraint or a primary key belong to the table's definition and
        // cannot be dropped by themselves, so they are passed over and reported as not existing.
        // The name is matched in any case.
        if (i.name.compare(indexName.trimmed(), Qt::CaseInsensitive) != 0 || i.origin != QLatin1String("c"))
            continue;
        return run(conn, QStringLiteral("DROP INDEX %1").arg(quoted(i.physicalName)), {}, error);
    }
    setError(error, QStringLiteral("The index %1 of the table %2 does not exist.").arg(indexName, t));
    return false;
}

bool addColumn(Connection& conn, const QString& table, const QString& columnName, const QString& code, int size,
               QString* error)
{
    if (!needConnection(conn, error))
        return false;
    const QString t = normaliseTableName(table);
    const QString declared = declaredTypeForCode(code, size);
    if (declared.isEmpty()) {
        setError(error, QStringLiteral("The field type code \"%1\" is not known.").arg(code));
        return false;
    }
    if (!validIdentifier(columnName.trimmed())) {
        setError(error, QStringLiteral("The column name \"%1\" is not valid.").arg(columnName));
        return false;
    }
    if (!tableExists(conn, t)) {
        setError(error, QStringLiteral("The table %1 does not exist.").arg(t));
        return false;
    }
    if (hasColumn(conn, t, columnName)) {
        setError(error, QStringLiteral("The table %1 already has a column %2.").arg(t, columnName.trimmed()));
        return false;
    }
    // SQLite refuses ADD COLUMN for a primary key, so a counter goes through a rebuild, which also
    // numbers the rows already there. This return stands ahead of the gate below because
    // rebuildTable() opens its own and the two must not be nested.
    if (code.trimmed() == QLatin1String("+") && !conn.isServer())
        return rebuildTable(conn, t, columnName.trimmed(), code, size, RebuildKind::AddAutoInc, error);
    LayerOperation gate(conn);
    return run(conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(t), quoted(columnName.trimmed()), declared),
               {}, error);
}

// A server converts the column in place, while SQLite rebuilds the table. Both paths report an
// unknown column themselves, so only the type code is checked here.
bool changeColumnType(Connection& conn, const QString& table, const QString& columnName, const QString& code, int size,
                      QString* error)
{
    if (!needConnection(conn, error))
        return false;
    if (declaredTypeForCode(code, size).isEmpty()) {
        setError(error, QStringLiteral("The field type code \"%1\" is not known.").arg(code));
        return false;
    }
    if (conn.isServer())
        return changeServerColumnType(conn, normaliseTableName(table), columnName.trimmed(),
                                      declaredTypeForCode(code.trimmed().toUpper(), size), error);
    // The code is trimmed and capitalised here because rebuildTable() compares it directly with
    // the counter code.
    return rebuildTable(conn, normaliseTableName(table), columnName.trimmed(), code.trimmed().toUpper(), size,
                        RebuildKind::ChangeType, error);
}

QString engineVersion(Connection& conn)
{
    if (!needConnection(conn, nullptr))
        return {};
    Query q(conn);
    q.setSql(conn.isServer() ? QStringLiteral("SELECT current_setting('server_version') AS version")
                             : QStringLiteral("SELECT sqlite_version() AS version"));
    return q.open() ? q.asString(QStringLiteral("version")) : QString();
}

bool setStatementLimit(Connection&, int) { return true; }

// Stores one row per table and property. A second call for the same pair replaces value, option
// and fail table together, so a caller changing one of them has to pass the other two again. The
// property name is kept in capitals, and tableProperty() looks it up the same way.
bool modifyTableProperty(Connection& conn, const QString& table, const QString& property, const QString& value,
                         const QString& option, const QString& failTable, QString* error)
{
    if (!needConnection(conn, error))
        return false;
    return run(conn,
               replaceOrInsert(conn, QStringLiteral("_ads_table_props"),
                               {QStringLiteral("table_name"), QStringLiteral("property"), QStringLiteral("value"),
                                QStringLiteral("option"), QStringLiteral("fail_table")},
                               {QStringLiteral("table_name"), QStringLiteral("property")}),
               {{QStringLiteral("TABLE_NAME"), normaliseTableName(table)}, {QStringLiteral("PROPERTY"), property.trimmed().toUpper()},
                {QStringLiteral("VALUE"), value}, {QStringLiteral("OPTION"), option}, {QStringLiteral("FAIL_TABLE"), failTable}},
               error);
}

// An empty result can mean that the property was never set, that its value is empty or that the
// query failed; callers cannot tell these apart.
QString tableProperty(Connection& conn, const QString& table, const QString& property)
{
    if (!needConnection(conn, nullptr))
        return {};
    Query q(conn);
    q.setSql(QStringLiteral("SELECT value FROM _ads_table_props WHERE table_name = :T AND property = :P"));
    q.bind(QStringLiteral("T"), normaliseTableName(table));
    q.bind(QStringLiteral("P"), property.trimmed().toUpper());
    return q.open() && q.recordCount() > 0 ? q.asString(QStringLiteral("value")) : QString();
}

} // namespace db
