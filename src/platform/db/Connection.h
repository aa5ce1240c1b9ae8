#pragma once
// A named connection to one company database (an SQLite file): connect path, kind, user and
// password, after-connect step, and the rights of its user.
#include "platform/db/Db.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
class QSqlError;

namespace db {

class Connection {
public:
    explicit Connection(const QString& name = QStringLiteral("Connection"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString name() const;
    // A connection with this one's settings (path, kind, file, user, password, read-only, busy
    // timeout), not connected: a run's other connection, connected by the thread that uses it.
    std::unique_ptr<Connection> makeLike(const QString& name) const;

    // Dictionary kind: the path "COMPANY/<code>/<code>.ADD" is the SQLite file itself.
    // Free-table kind: the folder "COMPANY/<code>"; the file is FREETABLES.sqlite inside it.
    // Windows paths (backslashes) are accepted. Changing any setting takes effect at the next connect.
    void setConnectPath(const QString& path);
    QString connectPath() const;
    void setKind(Kind kind);
    Kind kind() const;
    bool isDictionary() const;
    // Free-table kind only: another file in the folder (the company list "mcompany.sqlite"). Such a
    // file need not hold _kovra_meta, so no kind check is made on it.
    void setFileName(const QString& fileName);
    // The SQLite file that connect() opens; for a server, the address.
    QString databaseFile() const;
    // The company database as messages name it: the file's native path, or on a server the database
    // "on the server" host:port (a socket folder by its path), never the percent-encoded address.
    QString displayName() const;
    // A connect path "postgresql://host[:port]/database" names a company database on a PostgreSQL
    // server: the user connects as the server role of that database (serverRoleName), with the
    // password set here; an empty user connects as the server's administrator of the environment
    // (PGUSER, PGPASSWORD), which only provisioning does.
    bool isServer() const;

    void setUserName(const QString& user);  // compared case-insensitively; stored upper case
    QString userName() const;
    void setPassword(const QString& password);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Milliseconds a statement waits for another writer before failing with "database is locked".
    void setBusyTimeout(int milliseconds);  // default paths::BusyTimeoutMs, 10 seconds
    int busyTimeout() const;

    // Opens the file and runs the after-connect step: busy timeout, WAL journal, SQL functions
    // (UCASE, LCASE, CURDATE, CURTIME, NOW, YEAR, MONTH, DAYOFMONTH), the SQLite version check
    // (3.33 or later), the kind check, the user check (dictionary kind) and the authorizer.
    // False with lastError() when anything fails; the connection is then closed again.
    bool connect();
    // Runs after every successful connect, the reconnections of a credential switch included.
    void setAfterConnect(std::function<void(Connection&)> handler);
    void disconnect();
    bool isConnected() const;
    // Credential switch: close, set user and password, reopen.
    bool reconnectAs(const QString& user, const QString& password);

    // The last error: the driver's (SQLite's) message, or the layer's own for its refusals.
    QString lastError() const;
    // True when the last error is another connection's write lock that outlasted the busy timeout.
    bool lastErrorIsLock() const;
    // "Local" for an SQLite file, "Remote" for a server.
    QString connectionType() const;
    // "Select", "Update", "Insert", "Delete" for the connected user on the table. ADSSYS and the
    // free-table kind have every right.
    bool hasRight(const QString& table, const QString& right) const;
    // Rereads _ads_grants and _ads_encrypted (the layer does this itself after its own changes and
    // when another connection has committed).
    void reloadRights();

    // Transactions on this connection; write transactions go through db::Transaction. Every one
    // begins IMMEDIATE, so a second writer waits the busy timeout for the lock instead of failing
    // when its first write finds another writer. "Open exclusively" is beginImmediate().
    bool beginImmediate();
    bool commit();
    bool rollback();
    bool inTransaction() const;
    // A run that reads sees one snapshot: on a server, a REPEATABLE READ transaction (READ ONLY when
    // the run writes nothing). SQLite is left as it is (true, nothing begun): its runs keep their own
    // transactions and waits.
    bool beginSnapshot(bool writes);
    // The open server snapshot's name, for the other connections of the same run; empty on SQLite or
    // when the server gives none (lastError() then says why).
    QString exportSnapshot();
    // A read-only transaction on the snapshot another connection exported.
    bool beginExportedSnapshot(const QString& snapshot);
    // True when a change must first take the company's write lock: on a server outside a transaction,
    // or inside a snapshot that writes while none of the run's own write transactions holds the lock.
    bool changeNeedsWriteLock() const;
    // Inside a snapshot on a server, one write transaction of the run (a savepoint) takes the write
    // lock with the waits and message of beginImmediate() and gives it back when it ends, so that the
    // other users write between the run's transactions as they do on SQLite. The run's rows are
    // committed when the snapshot ends.
    bool lockSnapshotWrites();
    void unlockSnapshotWrites();

    // The Qt connection, for code that needs it directly (the authorizer still applies). Such code
    // prepares the text engineStatement gives.
    QSqlDatabase database() const;
    // A statement as this connection's engine takes it, for a QSqlQuery on database(): the text
    // itself on SQLite; on a server the layer's rewriting of it, or an empty text (which no engine
    // prepares) with the free-table gate's refusal waiting in takeRefusal().
    QString engineStatement(const QString& sql);
    // SQLite's own handle of the open connection (null when closed), for reads that skip Qt Sql's
    // per-value work; its authorizer is the connection's.
    sqlite3* sqliteHandle() const;

    // The message for an error of the engine's driver: SQLite's with the file named, the server's
    // with the server named.
    QString errorText(const QSqlError& error) const;

    // Used by Query: the passwords the caller set for the next statement (the rule gives the others,
    // asked afresh for each statement), and the refusal, if any, that the layer recorded while SQLite
    // prepared it.
    void setStatementPasswords(const QMap<QString, QString>* passwords);
    QString takeRefusal();
    // True when the table is marked encrypted (free-table kind only).
    bool isEncrypted(const QString& table) const;
    // On a server, the free-table gate judged on the statement's text before it runs (the server has
    // no authorizer): the layer's refusal, or empty when the statement may run.
    QString serverRefusal(const QString& statement);

    void setLastError(const QString& error, bool isLock = false);
    // The driver's error in the program's words (errorText), told apart as a lock error or not.
    void setDriverError(const QSqlError& error);
    // The layer's own administration (table rebuilds, index work) runs with the free-table gate open:
    // it must read and rewrite every row of the table it changes.
    void setLayerOperation(bool on);

private:
    bool connectServer();
    void endServerTransaction();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
