/*
 * Opens, guards and closes one database session, on a SQLite file or a PostgreSQL server, and
 * turns engine errors into sentences for the user. The setters fill Impl, connect() reads it, logs
 * in, checks the stored kind and loads the rights. From then on SQLite asks the authorizer about
 * each statement it prepares, while on a server engineStatement() looks for encrypted tables in
 * the text. Transactions on the server are tracked by flags and share one advisory write lock,
 * which stands in for SQLite's file lock. disconnect() clears the session but keeps the settings
 * and the last error.
 */
#include "platform/db/Connection.h"
#include "platform/db/EngineErrors.h"

#include "platform/db/Dialect.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/ServerSql.h"

#include "platform/paths/BusyTimeout.h"
#include "platform/paths/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <atomic>
#include <utility>

namespace db {

namespace {

// libpq's session behind a connection to a server; null for SQLite.
PGconn* serverSession(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return nullptr;
    // The variant holds a PGconn pointer, so its data is the address of that pointer and is read
    // through once more. The session still belongs to the driver and must not be finished here.
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
}

// False once libpq has given the server's session up (the server ended it or the socket broke).
bool serverSessionAlive(const QSqlDatabase& db)
{
    // Anything but an open QPSQL connection counts as alive, so SQLite never looks lost. PQstatus
    // tells what libpq learnt in its last exchange and sends nothing itself, so a session that
    // broke while idle reads as alive until a statement fails.
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL") || !db.driver() || !db.driver()->handle().isValid())
        return true;
    PGconn* conn = serverSession(db);
    return conn && PQstatus(conn) == CONNECTION_OK;
}

// The lines of a message as libpq words them, without their indentation; a line ending in the
// empty brackets Qt's driver leaves for a missing state loses them.
QString serverWordsOf(const QString& text)
{
    // For example, "FATAL:  bad login", a line break and "  ()" become "FATAL:  bad login": the
    // second line is empty once its brackets are gone and is dropped.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString words = line.trimmed();
        if (words.endsWith(QLatin1String("()")))
            words = words.chopped(2).trimmed();
        if (!words.isEmpty())
            lines << words;
    }
    return lines.join(QLatin1Char('\n'));
}

// What libpq last heard from the server on the session, such as why it ended it.
QString lastServerWords(const QSqlDatabase& db)
{
    PGconn* conn = serverSession(db);
    return conn ? serverWordsOf(QString::fromUtf8(PQerrorMessage(conn))) : QString();
}

// The sentence for a session the server ended or lost: inside a transaction, that transaction went
// with it; outside one nothing was being saved.
QString lostSessionText(const QString& server, const QString& database, bool inTransaction, const QString& driver)
{
    const QString lost = inTransaction
                             ? QStringLiteral("The connection to the database server %1 (database %2) was lost; nothing "
                                              "more was saved. Try again when the server can be reached.")
                             : QStringLiteral("The connection to the database server %1 (database %2) was lost. Try "
                                              "again when the server can be reached.");
    // Both names go in with one arg() call, so a percent sign in the server's name is not taken
    // for the next placeholder.
    return lost.arg(server, database) + (driver.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(driver));
}

// The primary result code; an extended code carries it in its low byte.
int primaryCode(const QSqlError& error) { return error.nativeErrorCode().toInt() & 0xff; }
} // namespace

bool isLockError(const QSqlError& error)
{
    // SQLITE_BUSY_SNAPSHOT, for example, arrives as 517, and 517 & 0xff is 5, SQLITE_BUSY, so the
    // extended forms count as locks too.
    const int code = primaryCode(error);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Picks the sentence by the primary code and puts the engine's own words after it in brackets. A
// write error with the extended code 778 gives 778 & 0xff = 10, SQLITE_IOERR, and so the sentence
// about a full or failing device. A code without a sentence returns the engine's words alone.
QString sqliteErrorText(const QSqlError& error, const QString& file)
{
    const QString database = error.databaseText().trimmed();
    const QString driver = database.isEmpty() ? error.driverText().trimmed() : database;
    const QString name = QDir::toNativeSeparators(file);
    QString sentence;
    switch (primaryCode(error)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        sentence = QStringLiteral("The company database %1 is locked: another user is writing to this company, for "
                                  "example a Period Initialize or a generation; try again when it has finished.");
        break;
    case SQLITE_READONLY:
        sentence = QStringLiteral("The company database %1 is read-only, so nothing can be saved in it; ask your "
                                  "administrator to let you write to the file and its folder.");
        break;
    case SQLITE_NOTADB:
        sentence = QStringLiteral("The file %1 is not a company database: it is damaged or a file of another kind; "
                                  "restore the company from a backup.");
        break;
    case SQLITE_CORRUPT:
        sentence = QStringLiteral("The company database %1 is damaged; restore the company from a backup.");
        break;
    case SQLITE_FULL:
        sentence = QStringLiteral("No space left on the device of %1; nothing was saved. Free some space on it "
                                  "and try again.");
        break;
    case SQLITE_IOERR:
        sentence = QStringLiteral("The company database %1 could not be written or read: the device may be full "
                                  "or failing. Free some space on it or check it, and try again.");
        break;
    case SQLITE_CANTOPEN:
        sentence = QStringLiteral("The company database %1 cannot be opened; check that the file and its folder "
                                  "exist and that you may read and write them.");
        break;
    default:
        return driver;
    }
    // The file name goes in before the engine's words are appended, so a "%1" inside those words
    // stays as it is.
    sentence = sentence.arg(name);
    return driver.isEmpty() ? sentence : sentence + QStringLiteral(" (") + driver + QLatin1Char(')');
}

QString serverErrorWords(const QSqlError& error)
{
    return serverWordsOf(error.databaseText().trimmed().isEmpty() ? error.driverText() : error.databaseText());
}

namespace {

std::atomic<int> connectionCounter{0};

QString fromUtf8(const unsigned char* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

void resultText(sqlite3_context* ctx, const QString& text)
{
    // The bytes live only until this function returns; SQLITE_TRANSIENT makes SQLite take its own
    // copy before that.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Folds the whole of Unicode through Qt, where SQLite's built-in upper() by default folds ASCII
// letters only. NULL stays NULL instead of becoming an empty text.
void fnUcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, fromUtf8(sqlite3_value_text(argv[0])).toUpper());
}

void fnLcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, fromUtf8(sqlite3_value_text(argv[0])).toLower());
}

void fnCurdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The local date, where SQLite's own date('now') gives UTC. The ISO form keeps the result
    // comparable as text with stored dates and readable by argDate().
    resultText(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnCurtime(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Takes a date or a timestamp: '2022-03-31 08:15:00' is cut to its first ten characters and read
// as 2022-03-31. NULL and text of another form give an invalid date, which the caller turns into
// NULL.
QDate argDate(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    return QDate::fromString(fromUtf8(sqlite3_value_text(v)).left(10), QStringLiteral("yyyy-MM-dd"));
}

// One body for three SQL functions: Part 0 gives the year, 1 the month and 2 the day, so
// '2022-03-31' yields 2022, 3 or 31.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDate d = argDate(argv[0]);
    if (!d.isValid())
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

struct RegisteredFunction {
    const char* name;
    int args;
    // Lets SQLite reuse a result for equal arguments. It must stay false for functions that read
    // the clock, whose answer changes without any argument changing.
    bool deterministic;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};
// Both registerFunctions() and registeredFunctionNames() walk this table, so a new SQL function
// needs its row here and nothing else in those two. The argument count has to match what the
// function reads from argv.
const RegisteredFunction registeredFunctions[] = {
    {"UCASE", 1, true, fnUcase},          {"LCASE", 1, true, fnLcase},
    {"CURDATE", 0, false, fnCurdate},     {"CURTIME", 0, false, fnCurtime},
    {"NOW", 0, false, fnNow},             {"YEAR", 1, true, fnDatePart<0>},
    {"MONTH", 1, true, fnDatePart<1>},    {"DAYOFMONTH", 1, true, fnDatePart<2>},
};

// SQLite keeps such functions per handle, so this runs again for each session that connect()
// opens.
bool registerFunctions(sqlite3* h)
{
    for (const RegisteredFunction& f : registeredFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(h, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// Expects the name in upper case, as checkTable() passes it: "_ads_grants" is recognised only as
// "_ADS_GRANTS".
bool isLayerTable(const QString& upperName)
{
    return upperName.startsWith(QLatin1String("_KOVRA_")) || upperName.startsWith(QLatin1String("_ADS_"));
}

bool isSystemTable(const QString& upperName)
{
    return upperName.startsWith(QLatin1String("SQLITE_")) || upperName.startsWith(QLatin1String("PRAGMA_"));
}

} // namespace

QStringList registeredFunctionNames()
{
    QStringList names;
    for (const RegisteredFunction& f : registeredFunctions)
        names << QString::fromLatin1(f.name);
    return names;
}

// Holds the settings, which outlive a disconnect(), next to the state of the current session.
// SQLite gets the address of this struct as the authorizer's context, so it must not move or go
// away while the authorizer is installed.
struct Connection::Impl {
    QString name;
    // The key in Qt's connection registry. It differs from the name because several connections
    // may carry the same name.
    QString qtName;
    QString connectPath;
    QString fileName;
    QString user = QString::fromLatin1(PayrollUser);
    QString password;
    Kind kind = Kind::FreeTables;
    bool readOnly = false;
    int busyTimeout = paths::BusyTimeoutMs;
    bool connected = false;
    QString lastError;
    bool lastErrorIsLock = false;
    std::function<void(Connection&)> afterConnect;
    std::optional<ServerAddress> server;  // set while connected to a server
    // Kept by hand by the begin and end methods, so a transaction started on the server by any
    // other statement is not seen here.
    bool serverTransaction = false;
    bool snapshot = false;        // the open server transaction is a run's snapshot
    bool snapshotWrites = false;  // in which the run writes its own rows
    int snapshotWriteLocks = 0;   // the write lock's session-level holds inside it

    // Authorizer state; the callback reads it through a pointer to this struct.
    sqlite3* handle = nullptr;
    // True only for ADSSYS on a dictionary connection; on free tables it stays false and the
    // checks go by the kind instead.
    bool admin = false;
    QMap<QString, QSet<QString>> grants;  // table -> rights of the connected user
    QMap<QString, bool> encrypted;        // table -> is a security table
    // Borrowed from the caller, so the map must live until it is replaced or set to null. Its keys
    // are looked up in upper case.
    const QMap<QString, QString>* statementPasswords = nullptr;
    QMap<QString, TablePassword> ruleGiven;  // table -> what the rule gave for the current statement
    // The reason for a denial in the user's words, kept here until takeRefusal() fetches it, since
    // SQLite's callback can return only a code.
    QString refusal;
    // The value at the last loading of the rights; -1 means none has been read in this session.
    // Such values can be compared only within the same SQLite connection.
    qint64 dataVersion = -1;
    // Asked before every statement outside a transaction: kept prepared for the connection's life.
    sqlite3_stmt* dataVersionStatement = nullptr;
    // A depth rather than a flag, so that nested operations work. While it is above zero the
    // password check of encrypted tables is lifted; grants are still checked.
    int layerOperation = 0;

    // PRAGMA data_version: it changes when another connection has committed.
    std::optional<qint64> readDataVersion()
    {
        if (!handle)
            return std::nullopt;
        if (!dataVersionStatement
            && sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &dataVersionStatement, nullptr) != SQLITE_OK) {
            dataVersionStatement = nullptr;
            return std::nullopt;
        }
        std::optional<qint64> version;
        if (sqlite3_step(dataVersionStatement) == SQLITE_ROW)
            version = sqlite3_column_int64(dataVersionStatement, 0);
        // Ends this run of the kept statement, so that the next call steps it from the start and
        // gets a fresh value.
        sqlite3_reset(dataVersionStatement);
        return version;
    }
    void dropDataVersionStatement()
    {
        // Finalizing null does nothing, so this can be called when no statement was ever prepared
        // or twice in a row.
        sqlite3_finalize(dataVersionStatement);
        dataVersionStatement = nullptr;
    }

    bool dictionary() const { return kind == Kind::Dictionary; }

    // What is opened depends on the kind. A server address is returned as it is, a dictionary path
    // already names the file, and for free tables the path is a folder to which the file name is
    // added: FREETABLES.sqlite unless another, such as the company list's, was set.
    QString file() const
    {
        if (isServerAddress(connectPath))
            return connectPath.trimmed();
        const QString path = paths::mapWindowsPath(connectPath);
        if (kind == Kind::Dictionary)
            return path;
        return paths::join(path, fileName.isEmpty() ? QStringLiteral("FREETABLES.sqlite") : fileName);
    }

    // What the statement gives for the table: a password the caller set, else the one rule's, asked
    // once per statement (the authorizer is called for every column read).
    TablePassword givenPassword(const QString& table)
    {
        if (statementPasswords) {
            const QString explicitPassword = statementPasswords->value(table);
            if (!explicitPassword.isEmpty())
                return explicitPassword;
        }
        // An empty answer of the rule is cached as well, so a table without a password does not
        // make the rule run again for each column.
        auto it = ruleGiven.constFind(table);
        if (it != ruleGiven.constEnd())
            return it.value();
        const TablePasswordRule& rule = tablePasswordRule();
        const TablePassword given = rule ? rule(table) : TablePassword();
        ruleGiven.insert(table, given);
        return given;
    }

    // Keeps the first reason. One statement can be denied at several places, and the first one is
    // what the user gets to read.
    int deny(const QString& why)
    {
        if (refusal.isEmpty())
            refusal = why;
        return SQLITE_DENY;
    }

    // Decides one access in order: the engine's own tables are open, the layer's tables can be
    // read by all and changed by ADSSYS or on free tables, and the rest depends on the kind. Free
    // tables ask for a password where the table is marked encrypted and ignore the right; a
    // dictionary asks for the grant.
    int checkTable(const QString& table, const char* right)
    {
        const QString t = table.toUpper();
        // JSON_EACH: the engine's reader of a bound list (db::inList), holding no company data.
        if (isSystemTable(t) || t == QLatin1String("JSON_EACH"))
            return SQLITE_OK;
        if (isLayerTable(t)) {
            if (qstrcmp(right, "SELECT") == 0 || admin || !dictionary())
                return SQLITE_OK;
            return deny(QStringLiteral("User %1 has no right to change the table %2.").arg(user, t));
        }
        if (!dictionary()) {
            auto it = encrypted.constFind(t);
            // A table that is not marked is open to everyone on a free-table connection.
            if (it == encrypted.constEnd() || layerOperation > 0)
                return SQLITE_OK;
            const TablePassword given = givenPassword(t);
            if (given.password.isEmpty()) {
                const QString why = given.missing.isEmpty() ? QString() : QLatin1Char(' ') + given.missing;
                return deny(QStringLiteral("The table %1 is encrypted and its table password was not given.").arg(t) + why);
            }
            const PasswordProviders& p = passwordProviders();
            // The mark's value picks which of the two passwords applies, the security tables' or
            // the ordinary one.
            const auto& provider = it.value() ? p.securityTable : p.table;
            const QString expected = provider ? provider() : QString();
            // Without a provider, or when it supplies nothing, the table stays closed whatever
            // password was given.
            if (expected.isEmpty() || given.password != expected)
                return deny(QStringLiteral("The table password given for the encrypted table %1 is not valid.").arg(t));
            return SQLITE_OK;
        }
        // A table without a grant row yields an empty set and is refused. With only SELECT granted
        // on a table, reading passes and an UPDATE of it is denied.
        if (admin || grants.value(t).contains(QString::fromLatin1(right)))
            return SQLITE_OK;
        return deny(QStringLiteral("User %1 has no %2 right on the table %3.").arg(user, QString::fromLatin1(right), t));
    }

    // Called by SQLite while it compiles a statement, so a denial stops the statement before it
    // touches a row. The meaning of a1 and a2 changes with the action: for an index they are the
    // index and its table, for ALTER TABLE the database and the table.
    int authorize(int action, const char* a1, const char* a2, const char* dbName)
    {
        const QString arg1 = a1 ? QString::fromUtf8(a1) : QString();
        const QString arg2 = a2 ? QString::fromUtf8(a2) : QString();
        // Reads and writes in the temp database concern this connection only and need no right.
        const bool temp = dbName && qstrcmp(dbName, "temp") == 0;
        // Free tables have no user rights, so anyone connected may change their schema; on a
        // dictionary only ADSSYS may.
        const bool schemaAllowed = admin || !dictionary();
        switch (action) {
        case SQLITE_READ:
            return temp ? SQLITE_OK : checkTable(arg1, "SELECT");
        case SQLITE_INSERT:
            return temp ? SQLITE_OK : checkTable(arg1, "INSERT");
        case SQLITE_UPDATE:
            return temp ? SQLITE_OK : checkTable(arg1, "UPDATE");
        case SQLITE_DELETE:
            return temp ? SQLITE_OK : checkTable(arg1, "DELETE");
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            if (schemaAllowed)
                return SQLITE_OK;
            return deny(QStringLiteral("User %1 has no right to create, alter or drop the table %2.").arg(user, arg1.toUpper()));
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
            if (schemaAllowed)
                return SQLITE_OK;
            return deny(QStringLiteral("User %1 has no right to create or drop the index %2 of the table %3.")
                            .arg(user, arg1, arg2.toUpper()));
        case SQLITE_ALTER_TABLE:
            if (schemaAllowed)
                return SQLITE_OK;
            return deny(QStringLiteral("User %1 has no right to create, alter or drop the table %2.").arg(user, arg2.toUpper()));
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            if (schemaAllowed)
                return SQLITE_OK;
            return deny(QStringLiteral("User %1 has no right to attach databases.").arg(user));
        case SQLITE_PRAGMA:
            if (!schemaAllowed && arg1.compare(QLatin1String("writable_schema"), Qt::CaseInsensitive) == 0)
                return deny(QStringLiteral("User %1 has no right to change the database schema.").arg(user));
            return SQLITE_OK;
        default:
            return SQLITE_OK;
        }
    }

    // SQLite calls a plain C function, so the object comes back through the context pointer. The
    // last argument, the trigger or view behind the access, is not used.
    static int callback(void* self, int action, const char* a1, const char* a2, const char* dbName, const char*)
    {
        return static_cast<Impl*>(self)->authorize(action, a1, a2, dbName);
    }
};

Connection::Connection(const QString& name) : d(std::make_unique<Impl>())
{
    d->name = name;
    // The counter runs through the whole process, so two connections both named "run" get
    // different keys, for example "run#1" and "run#2", and do not replace each other in Qt's
    // registry.
    d->qtName = QStringLiteral("%1#%2").arg(name).arg(++connectionCounter);
}

Connection::~Connection()
{
    // At process exit (after the application object) Qt's connection registry may already be gone;
    // there is nothing left to close then.
    if (QCoreApplication::instance())
        disconnect();
}

QString Connection::name() const { return d->name; }

std::unique_ptr<Connection> Connection::makeLike(const QString& name) const
{
    // Copies the settings only. The new object has its own registry key, is not connected and has
    // no after-connect handler, so its owner calls connect() and sets a handler if one is needed.
    auto like = std::make_unique<Connection>(name);
    like->d->connectPath = d->connectPath;
    like->d->fileName = d->fileName;
    like->d->kind = d->kind;
    like->d->user = d->user;
    like->d->password = d->password;
    like->d->readOnly = d->readOnly;
    like->d->busyTimeout = d->busyTimeout;
    return like;
}
// The setters only store a value, and the session takes it up at the next connect(). The path is
// the exception to watch: isServer() and databaseFile() read it directly and follow a change at
// once.
void Connection::setConnectPath(const QString& path) { d->connectPath = path; }
QString Connection::connectPath() const { return d->connectPath; }
void Connection::setKind(Kind kind) { d->kind = kind; }
Kind Connection::kind() const { return d->kind; }
bool Connection::isDictionary() const { return d->dictionary(); }
void Connection::setFileName(const QString& fileName) { d->fileName = fileName; }
QString Connection::databaseFile() const { return d->file(); }
QString Connection::displayName() const
{
    if (!isServer())
        return QDir::toNativeSeparators(databaseFile());
    const std::optional<ServerAddress> address = d->server ? d->server : parseServerAddress(d->connectPath);
    return address ? QStringLiteral("%1 on the server %2").arg(address->database, address->serverName())
                   : d->connectPath.trimmed();
}
// Upper case is what the lookups in _ads_users and _ads_grants and the comparison with ADSSYS
// expect.
void Connection::setUserName(const QString& user) { d->user = user.trimmed().toUpper(); }
QString Connection::userName() const { return d->user; }
void Connection::setPassword(const QString& password) { d->password = password; }
void Connection::setReadOnly(bool readOnly) { d->readOnly = readOnly; }
void Connection::setAfterConnect(std::function<void(Connection&)> handler) { d->afterConnect = std::move(handler); }
bool Connection::isReadOnly() const { return d->readOnly; }
void Connection::setBusyTimeout(int milliseconds) { d->busyTimeout = milliseconds; }
int Connection::busyTimeout() const { return d->busyTimeout; }
QString Connection::lastError() const { return d->lastError; }
bool Connection::lastErrorIsLock() const { return d->lastErrorIsLock; }
void Connection::setLastError(const QString& error, bool isLock)
{
    d->lastError = error;
    d->lastErrorIsLock = isLock;
}
QString Connection::connectionType() const { return isServer() ? QStringLiteral("Remote") : QStringLiteral("Local"); }
bool Connection::isServer() const { return isServerAddress(d->connectPath); }
bool Connection::isConnected() const { return d->connected && (!d->server || serverSessionAlive(database())); }
sqlite3* Connection::sqliteHandle() const { return d->connected ? d->handle : nullptr; }

// The false keeps Qt from opening a closed connection by itself, which would skip the login, the
// kind check and the authorizer of connect().
QSqlDatabase Connection::database() const { return QSqlDatabase::database(d->qtName, false); }

bool Connection::connect()
{
    // Repeated calls cost little: an open session is kept, and on a server its state is checked
    // first so that a dead one can be replaced.
    if (d->connected) {
        if (!d->server || serverSessionAlive(database()))
            return true;
        // The server ended the session (a restart, an administrator). A transaction went with it, so
        // the run it belongs to fails; outside one the next statement gets a new session.
        if (d->serverTransaction) {
            setLastError(lostSessionText(d->server->serverName(), d->server->database, true, lastServerWords(database())));
            return false;
        }
        disconnect();
    }
    setLastError({});
    const QString file = d->file();
    // Each failure leaves through here, so a half-opened session is closed with its registry
    // entry. The error is set after disconnect(), and the lock mark is reset with it.
    auto fail = [this](const QString& error) {
        disconnect();
        setLastError(error);
        return false;
    };
    if (d->connectPath.isEmpty())
        return fail(QStringLiteral("No connect path was given to the connection %1.").arg(d->name));
    if (isServer())
        return connectServer() || fail(d->lastError);
    // QSQLITE would create a missing file, and a mistyped path would then show up as an empty
    // database instead of this message.
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(QDir::toNativeSeparators(file)));
    // SQLite packs its version as major * 1000000 + minor * 1000 + patch, so 3.33.0 is 3033000 and
    // 3.32.3, at 3032003, is refused.
    if (sqlite3_libversion_number() < 3033000)
        return fail(QStringLiteral("SQLite %1 is too old: version 3.33 or later is needed.")
                        .arg(QString::fromLatin1(sqlite3_libversion())));

    QSqlDatabase db = QSqlDatabase::contains(d->qtName) ? QSqlDatabase::database(d->qtName, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->qtName);
    db.setDatabaseName(file);
    // Not the driver's: kept where a second connection to the same database (another thread's) finds it.
    db.setPassword(d->password);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(d->busyTimeout);
    if (d->readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        return fail(sqliteErrorText(db.lastError(), file));
    // As on the server, the variant's data is the address of the handle pointer. The handle stays
    // the driver's and is closed by it.
    const QVariant handle = db.driver()->handle();
    sqlite3* h = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!h)
        return fail(QStringLiteral("The SQLite driver gave no database handle."));
    // Set before the remaining checks: disconnect() needs the handle to clean up after a failure,
    // and reloadRights() does nothing while connected is false.
    d->handle = h;
    d->connected = true;
    sqlite3_busy_timeout(h, d->busyTimeout);

    QSqlQuery q(db);
    // Write-ahead logging lets readers go on while another connection writes. The mode is stored
    // in the file, so a read-only connection cannot set it and takes the file as it is.
    if (!d->readOnly && !q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return fail(sqliteErrorText(q.lastError(), file));
    if (!registerFunctions(h))
        return fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // A test mode: rows of a statement without a total ORDER BY come in another order, so a result
    // that leans on the engine's order shows up.
    if (qEnvironmentVariableIntValue("KOVRA_REVERSE_UNORDERED_SELECTS") == 1
        && !q.exec(QStringLiteral("PRAGMA reverse_unordered_selects = ON")))
        return fail(sqliteErrorText(q.lastError(), file));

    // An empty file name means a company database, which must carry a kind record. A file that was
    // named, such as the company list, has no _kovra_meta table and skips the check.
    if (d->fileName.isEmpty()) {
        if (!q.exec(QStringLiteral("SELECT value FROM _kovra_meta WHERE key = 'kind'")) || !q.next())
            return fail(QStringLiteral("The file %1 is not a company database: it has no kind record.")
                            .arg(QDir::toNativeSeparators(file)));
        const QString stored = q.value(0).toString();
        const QString wanted = kindName(d->kind);
        if (stored != wanted)
            return fail(QStringLiteral("Database kind mismatch: %1 is a %2 database, but the connection expects a %3 "
                                       "database (INI [PATH] DICTIONARY).")
                            .arg(QDir::toNativeSeparators(file), stored, wanted));
        q.finish();
    }

    if (d->dictionary()) {
        q.prepare(QStringLiteral("SELECT salt, hash FROM _ads_users WHERE name = ?"));
        q.addBindValue(d->user);
        bool ok = q.exec() && q.next();
        if (ok) {
            // Must match the way the stored hash was made: SHA-256 over the salt's text followed
            // by the password, both as UTF-8, written in lower-case hex. An unknown user and a
            // wrong password end in the same message.
            const QByteArray digest = QCryptographicHash::hash((q.value(0).toString() + d->password).toUtf8(),
                                                               QCryptographicHash::Sha256).toHex();
            ok = QString::fromLatin1(digest) == q.value(1).toString();
        }
        q.finish();
        if (!ok)
            return fail(QStringLiteral("Login failed for user %1: the user name or password is not valid.").arg(d->user));
    }
    d->admin = d->dictionary() && d->user == QLatin1String(AdminUser);
    reloadRights();
    // Installed after the set-up statements, so the login and the loading of the rights run
    // unchecked, whereas what the after-connect handler does is already checked.
    sqlite3_set_authorizer(h, &Impl::callback, d.get());
    if (d->afterConnect)
        d->afterConnect(*this);
    return true;
}

// Can be called at any time, also before the first connect(). lastError is left alone, so that
// callers can close first and still report what went wrong.
void Connection::disconnect()
{
    d->server.reset();
    d->serverTransaction = false;
    d->snapshot = false;
    d->snapshotWriteLocks = 0;
    // The kept statement goes before the driver closes the handle, because SQLite does not release
    // a connection that still has prepared statements. The authorizer is taken off for the same
    // reason of order, while the handle is still valid.
    d->dropDataVersionStatement();
    if (d->handle)
        sqlite3_set_authorizer(d->handle, nullptr, nullptr);
    d->handle = nullptr;
    d->connected = false;
    d->grants.clear();
    d->encrypted.clear();
    d->statementPasswords = nullptr;
    d->dataVersion = -1;
    if (QSqlDatabase::contains(d->qtName)) {
        {
            // The inner block ends the life of this copy before removeDatabase(), which needs the
            // name to be free of users.
            QSqlDatabase db = QSqlDatabase::database(d->qtName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(d->qtName);
    }
}

bool Connection::reconnectAs(const QString& user, const QString& password)
{
    // Closing first is needed because connect() keeps an open session and would ignore the new
    // user.
    disconnect();
    setUserName(user);
    setPassword(password);
    return connect();
}

// Replaces both maps with what the tables hold now. It runs at connect and again when another
// connection has committed; a failed read leaves the maps empty, so on a dictionary a user other
// than ADSSYS has no grants then.
void Connection::reloadRights()
{
    d->grants.clear();
    d->encrypted.clear();
    if (!d->connected)
        return;
    QSqlDatabase db = database();
    QSqlQuery q(db);
    ++d->layerOperation;
    // The version is read before the tables. A commit that falls between the two reads then shows
    // as a difference at the next statement and leads to one more reload; the other order would
    // miss it.
    if (const std::optional<qint64> version = isServer() ? std::nullopt : d->readDataVersion())
        d->dataVersion = *version;
    if (d->dictionary()) {
        q.prepare(QStringLiteral("SELECT table_name, privilege FROM _ads_grants WHERE grantee = ?"));
        q.addBindValue(d->user);
        if (q.exec())
            while (q.next())
                d->grants[q.value(0).toString().toUpper()].insert(q.value(1).toString().toUpper());
    } else if (q.exec(QStringLiteral("SELECT table_name, security FROM _ads_encrypted"))) {
        while (q.next())
            d->encrypted.insert(q.value(0).toString().toUpper(), q.value(1).toInt() != 0);
    }
    q.finish();
    --d->layerOperation;
}

bool Connection::hasRight(const QString& table, const QString& right) const
{
    // Answers from the loaded grants without asking the database. Free tables have no grants, so
    // there each right is present, also on an encrypted table whose password is still to be
    // checked.
    if (!d->dictionary() || d->admin)
        return true;
    return d->grants.value(normaliseTableName(table)).contains(right.toUpper());
}

bool Connection::isEncrypted(const QString& table) const
{
    return !d->dictionary() && d->encrypted.contains(normaliseTableName(table));
}

void Connection::setStatementPasswords(const QMap<QString, QString>* passwords)
{
    d->statementPasswords = passwords;
    // The rule's answers hold for one statement only, so they are dropped at its start and at its
    // end. Null ends the statement: nothing is reloaded, and a refusal already noted stays for
    // takeRefusal().
    d->ruleGiven.clear();
    if (!passwords || !d->connected)
        return;
    d->refusal.clear();
    // Inside a transaction no other connection's commit shows: a write transaction holds the lock,
    // a read transaction its snapshot. A server gives no data version; its grants are its own.
    if (inTransaction() || isServer())
        return;
    // Another connection may have granted rights or marked tables since we last looked.
    if (const std::optional<qint64> version = d->readDataVersion(); version && *version != d->dataVersion) {
        const auto* keep = d->statementPasswords;
        reloadRights();
        d->statementPasswords = keep;
    }
}

QString Connection::takeRefusal()
{
    // Reading the reason also clears it, so that it cannot be reported again for a later
    // statement.
    QString r = d->refusal;
    d->refusal.clear();
    return r;
}

// Each call with true needs its call with false, on error paths too, or the password check stays
// lifted for the rest of the connection's life.
void Connection::setLayerOperation(bool on) { d->layerOperation += on ? 1 : -1; }

namespace {
// lock_not_available, deadlock_detected, serialization_failure: another user holds the company.
bool isServerLockError(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    return state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001");
}

bool execRaw(Connection& c, const QString& sql)
{
    // Runs the statement past the layer's own translation and checks, as needed for transaction
    // control. Success leaves lastError untouched, so an earlier error survives a clean ROLLBACK.
    QSqlQuery q(c.database());
    if (!q.exec(sql)) {
        c.setDriverError(q.lastError());
        return false;
    }
    return true;
}

// The key of a company's write lock on the server: one advisory lock per database (the server keeps
// advisory locks per database), taken by every writing transaction as SQLite's BEGIN IMMEDIATE takes
// the file's write lock.
constexpr const char* ServerWriteLock = "SELECT pg_advisory_xact_lock(2022)";
// The same lock taken for a while inside a snapshot, which ends with the run: a session-level hold
// is given back when the run's write transaction ends.
constexpr const char* ServerSessionWriteLock = "SELECT pg_advisory_lock(2022)";
// Must name the same key as the two statements above, or the hold would stay with the session and
// block other writers.
constexpr const char* ServerSessionWriteUnlock = "SELECT pg_advisory_unlock(2022)";

// Undoes what a failed begin had done, keeping the error that stopped it.
template <typename Undo>
bool failedKeepingError(QString& lastError, Undo undo)
{
    const QString error = lastError;
    undo();
    lastError = error;
    return false;
}
} // namespace

// Takes the write lock at the start rather than at the first change, so a busy company shows
// before any work is done. On the server the lock is bound to the transaction and goes with its
// COMMIT or ROLLBACK.
bool Connection::beginImmediate()
{
    if (!isServer())
        return execRaw(*this, QStringLiteral("BEGIN IMMEDIATE"));
    if (!execRaw(*this, QStringLiteral("BEGIN")))
        return false;
    // Set as soon as BEGIN has worked, so that a session lost while waiting for the lock is
    // reported as lost inside a transaction.
    d->serverTransaction = true;
    if (execRaw(*this, QString::fromLatin1(ServerWriteLock)))
        return true;
    return failedKeepingError(d->lastError, [this] { rollback(); });
}

// Gives a run one unchanging view of the data on the server. On SQLite it returns true without
// beginning anything, so inTransaction() does not become true through this call. The write lock is
// not taken here, not even for a run that writes.
bool Connection::beginSnapshot(bool writes)
{
    if (!isServer())
        return true;
    if (!execRaw(*this, writes ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                               : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
        return false;
    d->serverTransaction = true;
    d->snapshot = true;
    d->snapshotWrites = writes;
    return true;
}

// Gives a name under which other sessions can see the same data. The transaction here has to stay
// open until they have taken it over. Outside a server transaction the result is empty and no
// error is set.
QString Connection::exportSnapshot()
{
    if (!isServer() || !inTransaction())
        return {};
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT pg_export_snapshot()")) || !q.next()) {
        setLastError(errorText(q.lastError()));
        return {};
    }
    return q.value(0).toString();
}

// The receiving side of exportSnapshot(), for a read-only session beside the run. A name such as
// 00000003-0000001B-1 passes the pattern; an empty one or one with a quote does not.
bool Connection::beginExportedSnapshot(const QString& snapshot)
{
    // SET TRANSACTION SNAPSHOT takes no parameter: only a name of the server's own form is spliced in.
    static const QRegularExpression name(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!isServer() || !name.match(snapshot).hasMatch()) {
        setLastError(QStringLiteral("The snapshot \"%1\" of the run cannot be shared.").arg(snapshot));
        return false;
    }
    if (!execRaw(*this, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
        return false;
    d->serverTransaction = true;
    // PostgreSQL accepts this only before the first query of the transaction, so no other
    // statement may come between it and BEGIN.
    if (execRaw(*this, QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(snapshot)))
        return true;
    return failedKeepingError(d->lastError, [this] { rollback(); });
}

bool Connection::changeNeedsWriteLock() const
{
    // True in two cases on a server: a change outside a transaction, and a change inside a writing
    // snapshot that does not hold the lock yet. A transaction from beginImmediate() has the lock
    // already, and SQLite locks the file by itself.
    return isServer() && (!inTransaction() || (d->snapshot && d->snapshotWrites && d->snapshotWriteLocks == 0));
}

bool Connection::lockSnapshotWrites()
{
    // Session-level holds add up on the server: two locks need two unlocks. The counter mirrors
    // that number, so it rises only after the server has granted the lock.
    if (!d->snapshot || !execRaw(*this, QString::fromLatin1(ServerSessionWriteLock)))
        return false;
    ++d->snapshotWriteLocks;
    return true;
}

void Connection::unlockSnapshotWrites()
{
    if (d->snapshotWriteLocks == 0)
        return;
    // Lowered before the statement runs, so the loop in endServerTransaction() moves on even when
    // the unlock fails.
    --d->snapshotWriteLocks;
    // Kept apart so that the transaction's own error stays the one reported; a lock that cannot be
    // given back goes with the connection.
    const QString error = d->lastError;
    const bool isLock = d->lastErrorIsLock;
    if (!execRaw(*this, QString::fromLatin1(ServerSessionWriteUnlock)))
        disconnect();
    d->lastError = error;
    d->lastErrorIsLock = isLock;
}

// On SQLite a COMMIT that fails because the file is busy leaves the transaction open, and
// inTransaction() goes on saying so; the caller can then try again or roll back.
bool Connection::commit()
{
    const bool ok = execRaw(*this, QStringLiteral("COMMIT"));
    if (isServer()) {
        // A failed COMMIT on the server ends the transaction all the same (rolled back).
        endServerTransaction();
    }
    return ok;
}

bool Connection::rollback()
{
    const bool ok = execRaw(*this, QStringLiteral("ROLLBACK"));
    if (isServer())
        endServerTransaction();
    return ok;
}

void Connection::endServerTransaction()
{
    // The flags fall first, since the transaction is over by now and the unlocks below run outside
    // it. The loop ends in either case: each unlock lowers the counter, and a failed one
    // disconnects, which sets it to zero and clears the server.
    d->serverTransaction = false;
    d->snapshot = false;
    // A write transaction of the run that was never ended gives its hold back with the snapshot.
    while (d->snapshotWriteLocks > 0 && d->server)
        unlockSnapshotWrites();
}

// SQLite is asked directly, because autocommit is off exactly while a transaction is open, however
// it was begun. The server's answer is the flag kept by the methods above.
bool Connection::inTransaction() const
{
    if (d->server)
        return d->serverTransaction;
    return d->handle && sqlite3_get_autocommit(d->handle) == 0;
}

// Stores the text together with the lock mark, which each engine signals in its own way: SQLite by
// a result code, the server by a five-character state.
void Connection::setDriverError(const QSqlError& error)
{
    setLastError(errorText(error), isServer() ? isServerLockError(error) : isLockError(error));
}

QString Connection::errorText(const QSqlError& error) const
{
    if (!isServer())
        return sqliteErrorText(error, databaseFile());
    const QString driver = serverErrorWords(error);
    const QString state = error.nativeErrorCode();
    // The server and the database as a user reads them, never the percent-encoded address.
    const std::optional<ServerAddress> address = d->server ? d->server : parseServerAddress(d->connectPath);
    const QString server = address ? address->serverName() : d->connectPath.trimmed();
    const QString databaseName = address ? address->database : QString();
    // Tested before the lost session, so that a lock keeps its own advice to try again when the
    // other user has finished.
    if (isServerLockError(error))
        return QStringLiteral("The company database %1 is locked: another user is writing to this company, for example "
                              "a Period Initialize or a generation; try again when it has finished. (%2)")
            .arg(displayName(), driver);
    // The server ended the session or could no longer be reached: connection_exception, the
    // operator_intervention class (shutdown, crash, a terminated backend) and a driver that lost
    // the socket without a state. An open transaction went with the session; outside one there was
    // nothing being saved to lose.
    const bool gone = !serverSessionAlive(database());
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) || (state.isEmpty() && gone))
        return lostSessionText(server, databaseName, d->serverTransaction,
                               driver.isEmpty() ? lastServerWords(database()) : driver);
    return driver;
}

// Gives the statement to send to the engine: unchanged on SQLite, translated on a server. An empty
// result means it was refused, and the reason waits in takeRefusal(); it is stored again here
// because serverRefusal() has already taken it out.
QString Connection::engineStatement(const QString& sql)
{
    if (!isServer())
        return sql;
    const QString statement = serverStatements(sql).statement;
    const QString refusal = serverRefusal(statement);
    if (refusal.isEmpty())
        return statement;
    d->refusal = refusal;
    return {};
}

// Does on a server what the authorizer does on SQLite, but only for encrypted free tables; on a
// dictionary the server's own grants decide. An empty result lets the statement through.
QString Connection::serverRefusal(const QString& statement)
{
    if (!isServer() || d->dictionary() || d->encrypted.isEmpty() || d->layerOperation > 0)
        return {};
    d->refusal.clear();
    // The first alternative swallows string literals without capturing anything, so in SELECT
    // 'PASS' FROM T the words found are SELECT, FROM and T. The others capture a quoted name or a
    // plain word.
    static const QRegularExpression names(QStringLiteral(R"re('(?:[^']|'')*'|"([^"]+)"|\b([A-Za-z_][A-Za-z0-9_]*)\b)re"));
    QSet<QString> seen;
    for (auto it = names.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toUpper();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        // A word that equals the name of an encrypted table is taken for that table wherever it
        // stands. The right passed makes no difference, since encrypted tables are checked by
        // password alone. The first refusal ends the search.
        if (d->encrypted.contains(name) && d->checkTable(name, "SELECT") != SQLITE_OK)
            break;
    }
    d->ruleGiven.clear();
    return takeRefusal();
}

// The server's half of connect(), with the same steps in the same order but no authorizer. On
// failure it only notes lastError; connect() does the closing.
bool Connection::connectServer()
{
    QString parseError;
    const std::optional<ServerAddress> address = parseServerAddress(d->connectPath, &parseError);
    if (!address) {
        d->lastError = parseError;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(d->qtName) ? QSqlDatabase::database(d->qtName, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->qtName);
    if (!db.isValid()) {
        d->lastError = QStringLiteral("The database server %1 cannot be used: the PostgreSQL driver of Qt Sql is not "
                                      "installed (package libqt6sql6-psql).")
                           .arg(address->serverName());
        return false;
    }
    // Roles belong to the whole server, not to one database, so the role name is built from the
    // database and the user together. An empty user gives no role name and counts as the
    // administrator in the messages.
    const QString role = d->user.isEmpty() ? QString() : serverRoleName(address->database, d->user);
    db.setHostName(address->host);
    db.setPort(address->port);
    db.setDatabaseName(address->database);
    db.setUserName(role);
    db.setPassword(d->password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=kovra-iras"));
    if (!db.open()) {
        const QString cause = serverErrorWords(db.lastError());
        // libpq words a refused login with these; anything else kept the program from the server.
        static const QRegularExpression refused(
            QStringLiteral("authentication failed|does not exist|no pg_hba.conf entry|permission denied|password"),
            QRegularExpression::CaseInsensitiveOption);
        d->lastError = refused.match(cause).hasMatch()
                           ? QStringLiteral("The database server %1 refused the login of user %2 to the database %3: %4")
                                 .arg(address->serverName(), d->user.isEmpty() ? QStringLiteral("(administrator)") : d->user,
                                      address->database, cause.trimmed())
                           : QStringLiteral("The database server %1 cannot be reached: %2")
                                 .arg(address->serverName(), cause.trimmed());
        return false;
    }
    // Set before the first statements, because errorText() and reloadRights() depend on them:
    // without the address an error would have to parse the path again, and without connected no
    // rights would be loaded.
    d->server = address;
    d->connected = true;
    d->serverTransaction = false;
    QSqlQuery q(db);
    // A statement waits the busy timeout for the company's write lock, as on SQLite; the server's
    // notices ("does not exist, skipping") are no news to the user.
    if (!q.exec(QStringLiteral("SET lock_timeout = %1").arg(d->busyTimeout))
        || !q.exec(QStringLiteral("SET client_min_messages = warning"))
        || (d->readOnly && !q.exec(QStringLiteral("SET default_transaction_read_only = on")))) {
        d->lastError = errorText(q.lastError());
        return false;
    }
    // The check is skipped for a named file, as on SQLite, and also for a login without a user,
    // which may be to a database that holds no kind record.
    if (d->fileName.isEmpty() && !d->user.isEmpty()) {
        if (!q.exec(QStringLiteral("SELECT value FROM _kovra_meta WHERE key = 'kind'")) || !q.next()) {
            d->lastError = QStringLiteral("The database %1 on the server %2 is not a company database: it has no kind "
                                          "record.")
                               .arg(address->database, address->serverName());
            return false;
        }
        const QString stored = q.value(0).toString();
        const QString wanted = kindName(d->kind);
        if (stored != wanted) {
            d->lastError = QStringLiteral("Database kind mismatch: %1 is a %2 database, but the connection expects a %3 "
                                          "database (INI [PATH] DICTIONARY).")
                               .arg(address->text(), stored, wanted);
            return false;
        }
    }
    q.finish();
    d->admin = d->dictionary() && d->user == QLatin1String(AdminUser);
    reloadRights();
    if (d->afterConnect)
        d->afterConnect(*this);
    return true;
}

} // namespace db
