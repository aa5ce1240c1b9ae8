/*
 * Creates and drops company databases on a PostgreSQL server, and sets passwords, run locks and
 * table rights there. Creating and dropping open short-lived Session objects of their own; the
 * other operations use the caller's Connection. A Session keeps its first error and skips later
 * statements, so a row of calls can be written without tests and judged once at the end. Creation
 * works in three stages, as the server's administrator, as the company's administrator and as the
 * server's administrator again, and a failure in one skips the rest and leads to the clean-up.
 */
#include "platform/db/ServerAdmin.h"

#include "platform/db/EngineErrors.h"
#include "platform/db/ServerSql.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <libpq-fe.h>

namespace db {

namespace {

// Gives each Session its own connection name, since Qt keeps connections in one register per
// process; atomic so that two threads cannot draw the same number.
std::atomic<int> serverAdminCounter{0};

// The result is false in every case, so a caller can store the text and fail in one return
// statement.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The password as the server keeps it, a SCRAM-SHA-256 verifier made here by libpq: the password
// itself never travels in a statement, so no statement log of the server holds it. Empty with
// `error` when libpq cannot make one.
QString scramVerifier(const QSqlDatabase& db, const QString& role, const QString& password, QString* error)
{
    // For QPSQL the driver's handle is a QVariant holding a PGconn pointer, so constData() points
    // to that pointer and must be dereferenced once. Another driver, or a closed connection,
    // yields a null conn and the message below.
    const QVariant handle =
        db.isOpen() && db.driverName() == QLatin1String("QPSQL") && db.driver() ? db.driver()->handle() : QVariant();
    PGconn* conn = handle.isValid() ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
    if (!conn) {
        setError(error, QStringLiteral("The password cannot be prepared: there is no connection to the server."));
        return {};
    }
    // Naming the method makes libpq use it whatever the server's password_encryption setting says.
    char* made = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!made) {
        setError(error, QStringLiteral("The password cannot be prepared: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
        return {};
    }
    // Copied before the release below: libpq allocated the buffer, and it must be given back with
    // PQfreemem().
    const QString verifier = QString::fromLatin1(made);
    PQfreemem(made);
    return verifier;
}

// A session on one database of the server, closed and unregistered when it goes.
class Session {
public:
    // The constructor reports failure through error_ alone, so callers look at ok() or error(), or
    // rely on later calls doing nothing.
    Session(const ServerAddress& address, const QString& database, const QString& user, const QString& password)
        : name_(QStringLiteral("kovra-server-admin#%1").arg(++serverAdminCounter)), server_(address.serverName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=kovra-iras"));
        if (!db.isValid())
            error_ = QStringLiteral("The PostgreSQL driver of Qt Sql is not installed (package libqt6sql6-psql).");
        else if (!db.open())
            error_ = QStringLiteral("The database server %1 cannot be used for %2: %3")
                         .arg(server_, database, serverErrorWords(db.lastError()));
        else
            exec(QStringLiteral("SET client_min_messages = warning"));
    }
    // The inner block lets the QSqlDatabase handle go before removeDatabase(), which otherwise
    // warns that the connection is still in use. The false keeps database() from opening a closed
    // connection.
    ~Session()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would share the connection name, and the first destructor to run would take the
    // connection from the other.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // The role's password as a verifier; empty, with the error kept, when it cannot be made.
    QString verifier(const QString& role, const QString& password)
    {
        // Without this test a later failure would overwrite the first one in error_.
        if (!ok())
            return {};
        return scramVerifier(QSqlDatabase::database(name_, false), role, password, &error_);
    }

    // Runs a statement with positional values; the first failure is kept and stops every later one.
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        if (!ok())
            return false;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        // The server prepares no statement of its own administration (CREATE, GRANT, ...): those
        // run as they are, and only statements with values are prepared.
        bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (ok && !values.isEmpty())
            ok = q.exec();
        if (!ok) {
            // The start of the statement, up to 120 characters, goes into the message, because
            // callers run many statements before they look at the error.
            error_ = serverErrorWords(q.lastError()) + QStringLiteral(" (") + sql.left(120) + QLatin1Char(')');
            return false;
        }
        return true;
    }
    // A statement built by the server's own quoting: format() gives every name %I and every value %L,
    // so no name or password is spliced into SQL text here. Then runs it.
    bool execFormatted(const QString& pattern, const QVariantList& values)
    {
        // Pattern and values travel as bound text: two values make "SELECT format(?::text,
        // ?::text, ?::text)", the first being the pattern. If the server cannot build the
        // statement, single() has set the error and nothing is run.
        const QVariant text = single(QStringLiteral("SELECT format(?::text%1)").arg(QStringLiteral(", ?::text").repeated(values.size())),
                                     QVariantList{pattern} + values);
        return ok() && exec(text.toString());
    }
    // Gives the first column of the first row. No row and a failure both give an invalid QVariant,
    // which reads as 0 through toInt(), so the two are told apart only by ok().
    QVariant single(const QString& sql, const QVariantList& values = {})
    {
        if (!ok())
            return {};
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            error_ = serverErrorWords(q.lastError());
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    }
    // Makes the session usable again after a failure that has a fallback. This works because no
    // transaction is opened here, so a failed statement does not block the next.
    void clearError() { error_.clear(); }

private:
    QString name_;
    QString server_;
    QString error_;
};

QString adminRole(const ServerAddress& a) { return serverRoleName(a.database, QString::fromLatin1(AdminUser)); }
QString payrollRole(const ServerAddress& a) { return serverRoleName(a.database, QString::fromLatin1(PayrollUser)); }

// A failed query also gives false, but it leaves the session's error set, which stops the
// statements that follow.
bool roleExists(Session& s, const QString& role)
{
    return s.single(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {role}).toInt() > 0;
}

} // namespace

// Only builds the texts; createServerCompanyDatabase() runs them inside the new database. In the
// date pattern %1 is the function's name and %2 the part to extract, so dayofmonth('2024-02-29')
// gives 29, while '2023-02-29' makes make_date() raise an error that is caught and turned into
// NULL.
QStringList serverFunctionDefinitions()
{
    // The date helpers read the text "YYYY-MM-DD" that the layer stores; anything else, or a day
    // the calendar does not have, gives NULL.
    const QString datePart = QStringLiteral(
        "CREATE FUNCTION %1(text) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN IF $1 ~ "
        "'^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN RETURN extract(%2 FROM make_date(substr($1, 1, 4)::int, substr($1, 6, 2)::int, "
        "substr($1, 9, 2)::int))::int; END IF; RETURN NULL; EXCEPTION WHEN datetime_field_overflow OR "
        "invalid_datetime_format OR data_exception THEN RETURN NULL; END $$");
    // The two-argument max and min stand beside the built-in aggregates, which take one argument.
    // They test for NULL themselves because greatest() and least() skip it. round goes through
    // numeric, as PostgreSQL has no round(double precision, integer). curdate and curtime are
    // STABLE since localtimestamp stands still within a transaction.
    return {
        QStringLiteral("CREATE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1) $$"),
        QStringLiteral("CREATE FUNCTION lcase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1) $$"),
        QStringLiteral("CREATE FUNCTION curdate() RETURNS text LANGUAGE sql STABLE AS $$ SELECT to_char(localtimestamp, "
                       "'YYYY-MM-DD') $$"),
        QStringLiteral("CREATE FUNCTION curtime() RETURNS text LANGUAGE sql STABLE AS $$ SELECT to_char(localtimestamp, "
                       "'HH24:MI:SS') $$"),
        // SQLite's two-argument max and min (NULL when either is NULL) and round to decimals of a REAL.
        QStringLiteral("CREATE FUNCTION max(double precision, double precision) RETURNS double precision LANGUAGE sql "
                       "IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE greatest($1, $2) END $$"),
        QStringLiteral("CREATE FUNCTION min(double precision, double precision) RETURNS double precision LANGUAGE sql "
                       "IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE least($1, $2) END $$"),
        QStringLiteral("CREATE FUNCTION round(double precision, integer) RETURNS double precision LANGUAGE sql IMMUTABLE "
                       "AS $$ SELECT round($1::numeric, $2)::double precision $$"),
        datePart.arg(QStringLiteral("year"), QStringLiteral("year")),
        datePart.arg(QStringLiteral("month"), QStringLiteral("month")),
        datePart.arg(QStringLiteral("dayofmonth"), QStringLiteral("day")),
    };
}

// CREATE DATABASE cannot run inside a transaction, so there is no rollback to lean on. What has
// been made is noted on the way and taken back by hand at the end. Both passwords are required
// before anything is touched.
bool createServerCompanyDatabase(const ServerAddress& address, Kind kind, const QString& adminPassword,
                                 const QString& payrollUserPassword, QString* error)
{
    if (adminPassword.isEmpty() || payrollUserPassword.isEmpty())
        return setError(error, QStringLiteral("The database %1 on the server %2 needs the passwords of both database "
                                              "users in the private settings.")
                                   .arg(address.database, address.serverName()));
    const QString admin = adminRole(address);
    const QString payroll = payrollRole(address);
    // These two limit the clean-up to what this call made: a role that existed before is altered
    // but not dropped.
    bool createdDatabase = false;
    QStringList createdRoles;
    QString failure;
    {
        // An empty user and password leave the choice to libpq's defaults, such as PGUSER or the
        // account the program runs under. That role needs the right to create roles and databases.
        Session server(address, QStringLiteral("postgres"), {}, {});
        // Returns before any change, so an existing database and its roles stay as they are.
        if (server.single(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {address.database}).toInt() > 0)
            return setError(error, QStringLiteral("The database %1 already exists on the server %2.")
                                       .arg(address.database, address.serverName()));
        for (const auto& [role, password] : {std::pair{admin, adminPassword}, std::pair{payroll, payrollUserPassword}}) {
            const bool exists = roleExists(server, role);
            const QString verifier = server.verifier(role, password);
            if (verifier.isEmpty()
                || !server.execFormatted(exists ? QStringLiteral("ALTER ROLE %I LOGIN PASSWORD %L")
                                                : QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"),
                                         {role, verifier}))
                break;
            // Noted only once the statement has succeeded, so the clean-up does not drop a role
            // this call failed to create.
            if (!exists)
                createdRoles << role;
        }
        // Text compares byte by byte ("C"); upper case reaches beyond A-Z where the server has C.UTF-8.
        if (server.ok()
            && !server.execFormatted(QStringLiteral("CREATE DATABASE %I OWNER %I TEMPLATE template0 ENCODING 'UTF8' "
                                                    "LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'"),
                                     {address.database, admin})) {
            // The first error is dropped whatever its cause. If the cause was not the locale, the
            // second attempt normally fails as well, and its message is the one reported.
            server.clearError();
            server.execFormatted(QStringLiteral("CREATE DATABASE %I OWNER %I TEMPLATE template0 ENCODING 'UTF8' "
                                                "LC_COLLATE 'C' LC_CTYPE 'C'"),
                                 {address.database, admin});
        }
        // Taken before the grants: if one of those fails, the database exists and has to be
        // dropped. After a failure among the roles it is false, because the session has skipped
        // the creation.
        createdDatabase = server.ok();
        // PostgreSQL lets PUBLIC connect to a new database by default. After this the payroll role
        // needs the grant that follows, while the owner keeps its own rights.
        server.execFormatted(QStringLiteral("REVOKE ALL ON DATABASE %I FROM PUBLIC"), {address.database});
        server.execFormatted(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I"), {address.database, payroll});
        if (kind == Kind::FreeTables)  // free tables have no users: the payroll user may do what the owner does
            server.execFormatted(QStringLiteral("GRANT %I TO %I"), {admin, payroll});
        failure = server.error();
    }
    if (failure.isEmpty()) {
        // Logged in as the company's administrator, so the tables and functions made here belong
        // to that role. The login also shows that the new password works.
        Session company(address, address.database, admin, adminPassword);
        company.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
        const QStringList layerTables = {
            QStringLiteral("CREATE TABLE _kovra_meta (key TEXT PRIMARY KEY, value TEXT)"),
            QStringLiteral("CREATE TABLE _ads_grants (table_name TEXT NOT NULL, grantee TEXT NOT NULL, privilege TEXT NOT "
                           "NULL, PRIMARY KEY (table_name, grantee, privilege))"),
            QStringLiteral("CREATE TABLE _ads_table_props (table_name TEXT NOT NULL, property TEXT NOT NULL, value TEXT, "
                           "option TEXT, fail_table TEXT, PRIMARY KEY (table_name, property))"),
            QStringLiteral("CREATE TABLE _ads_encrypted (table_name TEXT PRIMARY KEY, security INTEGER NOT NULL DEFAULT 0)"),
        };
        for (const QString& sql : layerTables) {
            // One definition can become several server statements: the main one, then those in
            // following, which run after it in their given order.
            const ServerStatements s = serverStatements(sql);
            company.exec(s.statement);
            for (const QString& then : s.following)
                company.exec(then);
        }
        for (const QString& function : serverFunctionDefinitions())
            company.exec(function);
        company.exec(QStringLiteral("INSERT INTO _kovra_meta (key, value) VALUES ('kind', ?)"), {kindName(kind)});
        // The payroll role may read the layer's own tables but gets no right to write them here.
        // The table names are fixed text, so the role is the one value to quote.
        company.execFormatted(QStringLiteral("GRANT SELECT ON _kovra_meta, _ads_grants, _ads_table_props, _ads_encrypted "
                                             "TO %I"),
                              {payroll});
        failure = company.error();
    }
    if (failure.isEmpty()) {
        // The company's administrator changes the passwords of the company's two roles, and only
        // those: a function of the server's administrator does it for him, so his own role needs no
        // right over roles of the server. The function itself checks who calls it (a copy of the
        // database under other roles keeps working).
        Session owner(address, address.database, {}, {});
        // SECURITY DEFINER runs the function with the rights of its creator, the server's
        // administrator, so the caller is recognised by session_user, the role that logged in. In
        // database "kovra_ab1" that must be "kovra_ab1_adssys". For "kovra_ab1_pendra8" the
        // refusal names PENDRA8, cut from position 9 + 2 = 11. A user other than the two, or one
        // without a role, gives false instead of an error.
        owner.exec(QStringLiteral(
            "CREATE FUNCTION _kovra_set_password(user_name text, verifier text) RETURNS boolean LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$ DECLARE target text := current_database() "
            "|| '_' || lower(btrim(user_name)); BEGIN IF session_user::text <> current_database() || '_adssys' THEN "
            "RAISE EXCEPTION 'User % has no right to change the password of a database user.', "
            "upper(substr(session_user::text, length(current_database()) + 2)) USING ERRCODE = '42501'; END IF; IF "
            "verifier !~ '^SCRAM-SHA-256\\$' THEN RAISE EXCEPTION 'A password reaches the server only as its SCRAM "
            "verifier.' USING ERRCODE = '22023'; END IF; IF "
            "lower(btrim(user_name)) NOT IN ('adssys', 'pendra8') OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
            "= target) THEN RETURN false; END IF; EXECUTE format('ALTER ROLE %I PASSWORD %L', target, verifier); "
            "RETURN true; END $$"));
        failure = owner.error();
    }
    if (failure.isEmpty())
        return true;
    {
        // Nothing half-made stays: the database, and the roles made for it.
        Session server(address, QStringLiteral("postgres"), {}, {});
        // The database goes first, since a role that still owns one cannot be dropped. The earlier
        // sessions have ended with their blocks, as DROP DATABASE fails while others are
        // connected. An error here is not reported; the message keeps the failure that led here.
        if (createdDatabase)
            server.execFormatted(QStringLiteral("DROP DATABASE IF EXISTS %I"), {address.database});
        for (const QString& role : createdRoles)
            server.execFormatted(QStringLiteral("DROP ROLE IF EXISTS %I"), {role});
    }
    return setError(error, QStringLiteral("The database %1 cannot be created on the server %2: %3")
                               .arg(address.database, address.serverName(), failure));
}

bool dropServerCompanyDatabase(const ServerAddress& address, QString* error)
{
    Session server(address, QStringLiteral("postgres"), {}, {});
    // FORCE ends the sessions still open on the database, which would otherwise block the drop. If
    // it fails all the same, the session's kept error skips the roles, so the database does not
    // lose its users.
    server.execFormatted(QStringLiteral("DROP DATABASE IF EXISTS %I WITH (FORCE)"), {address.database});
    for (const QString& role : {payrollRole(address), adminRole(address)})
        server.execFormatted(QStringLiteral("DROP ROLE IF EXISTS %I"), {role});
    return server.ok() || setError(error, server.error());
}

bool setServerUserPassword(Connection& conn, const QString& user, const QString& password, QString* error)
{
    // The company is read from the connection's own path, so the change applies to the database
    // that conn is connected to. The function called below accepts only the company's
    // administrator as the logged-in user.
    const std::optional<ServerAddress> address = parseServerAddress(conn.connectPath(), error);
    if (!address)
        return false;
    const QString verifier = scramVerifier(conn.database(), serverRoleName(address->database, user), password, error);
    if (verifier.isEmpty())
        return false;
    QSqlQuery q(conn.database());
    q.prepare(QStringLiteral("SELECT _kovra_set_password(?, ?)"));
    q.addBindValue(user.trimmed());
    q.addBindValue(verifier);
    // A refusal raised inside the function arrives here as a failed statement; a false result,
    // handled next, means that the user is unknown.
    if (!q.exec() || !q.next())
        return setError(error, conn.errorText(q.lastError()));
    if (!q.value(0).toBool())
        return setError(error, QStringLiteral("There is no database user %1.").arg(user.trimmed().toUpper()));
    return true;
}

// Three outcomes: true when the lock was taken, false when another session holds it, and nothing,
// with the error set, when the server could not be asked. It does not wait for the lock.
std::optional<bool> tryServerRunLock(Connection& conn, const QString& name, QString* error)
{
    if (!conn.isServer() || !conn.isConnected()) {
        setError(error, QStringLiteral("A run lock is taken only on a connected database server."));
        return std::nullopt;
    }
    // The two-key form: its keys never meet the one-key write lock of the company.
    QSqlQuery q(conn.database());
    // The lock belongs to the server session and lasts until it is released or the connection
    // ends, across transactions. Taking it twice on one connection succeeds twice and needs two
    // releases.
    q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(hashtext('kovra-run'), hashtext(?))"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        setError(error, conn.errorText(q.lastError()));
        return std::nullopt;
    }
    return q.value(0).toBool();
}

bool releaseServerRunLock(Connection& conn, const QString& name, QString* error)
{
    if (!conn.isServer() || !conn.isConnected())
        return setError(error, QStringLiteral("A run lock is given up only on a connected database server."));
    QSqlQuery q(conn.database());
    // Must run on the connection that took the lock, with the same name: the server answers false
    // for a lock this session does not hold.
    q.prepare(QStringLiteral("SELECT pg_advisory_unlock(hashtext('kovra-run'), hashtext(?))"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return setError(error, conn.errorText(q.lastError()));
    return q.value(0).toBool() || setError(error, QStringLiteral("The run lock %1 was not held.").arg(name));
}

bool grantServerTableRights(Connection& conn, const QString& table, const TableRights& rights, const QString& grantee,
                            QString* error)
{
    const std::optional<ServerAddress> address = parseServerAddress(conn.connectPath(), error);
    if (!address)
        return false;
    // An empty list is valid and means that the grantee ends up with no rights on the table.
    QStringList privileges;
    const std::pair<bool, const char*> list[] = {
        {rights.select, "SELECT"}, {rights.update, "UPDATE"}, {rights.insert, "INSERT"}, {rights.remove, "DELETE"}};
    for (const auto& [granted, right] : list)
        if (granted)
            privileges << QString::fromLatin1(right);
    const QString role = serverRoleName(address->database, grantee);
    const QString name = serverName(table);
    QSqlQuery q(conn.database());
    // Names quoted by the server itself; the privilege words are the layer's own.
    q.prepare(QStringLiteral("SELECT format('REVOKE ALL ON %I FROM %I', ?::text, ?::text), format('GRANT %1 ON %I TO %I', ?::text, ?::text)")
                  .arg(privileges.isEmpty() ? QStringLiteral("SELECT") : privileges.join(QStringLiteral(", "))));
    // Each of the two format() calls takes the table, then the role. With select and update
    // granted the second pattern reads "GRANT SELECT, UPDATE ON %I TO %I"; with no rights SELECT
    // merely fills the gap, and that statement is not run.
    for (const QString& v : {name, role, name, role})
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return setError(error, conn.errorText(q.lastError()));
    const QString revoke = q.value(0).toString();
    const QString grant = q.value(1).toString();
    q.finish();
    QSqlQuery run(conn.database());
    // Revoking first makes the given rights replace the old ones: a role that had SELECT and
    // UPDATE and is now given SELECT alone loses UPDATE.
    if (!run.exec(revoke) || (!privileges.isEmpty() && !run.exec(grant)))
        return setError(error, conn.errorText(run.lastError()));
    return true;
}

} // namespace db
