/*
 * Creates the company list, an MCOMPANY table in a database of its own, and opens it for reading.
 * The data folder decides the path: a server address leads to a database made on the server and
 * filled through a Connection, any other folder to a new SQLite file written through plain Qt Sql.
 * Both paths run the same two statements and undo a half-made list when one fails.
 */
#include "platform/db/CompanyList.h"

#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace db {

namespace {
std::atomic<int> listCounter{0};

// Run as they stand on SQLite and on the server, so the declared types must be ones that both
// engines accept.
const char* const CreateListTable = "CREATE TABLE MCOMPANY (COMPANY_CODE CHAR(8) NOT NULL UNIQUE, COMPANY_NAME CHAR(40), "
                                    "TOTAL_STAFF INTEGER, PAYROLL_ACCESS_NO INTEGER, MERGE CHAR(1), BACKUPDATE2 DATE, "
                                    "BACKUPDATE DATE)";
const char* const CreateListIndex = "CREATE UNIQUE INDEX MCOMPANY__COMPANY_CODE ON MCOMPANY (COMPANY_CODE)";
} // namespace

bool createCompanyList(const QString& dataFolder, const QString& adminPassword, const QString& payrollUserPassword,
                       QString* error)
{
    if (!isServerAddress(dataFolder))
        return createCompanyList(dataFolder, error);
    const std::optional<ServerAddress> address = parseServerAddress(dataFolder, error);
    if (!address || !createServerCompanyDatabase(*address, Kind::FreeTables, adminPassword, payrollUserPassword, error))
        return false;
    // No file name is set, so connect() also checks the stored kind, which must match the kind the
    // database was just created with.
    Connection conn(QStringLiteral("kovra-companylist-server"));
    conn.setKind(Kind::FreeTables);
    conn.setConnectPath(address->text());
    conn.setUserName(QString::fromLatin1(AdminUser));
    conn.setPassword(adminPassword);
    bool ok = conn.connect();
    QString failure = conn.lastError();
    for (const char* sql : {CreateListTable, CreateListIndex}) {
        if (!ok)
            break;
        Query q(conn);
        q.setSql(QString::fromLatin1(sql));
        ok = q.exec();
        failure = q.lastError();
    }
    // The session has to end before the drop below, because PostgreSQL does not drop a database
    // that still has sessions.
    conn.disconnect();
    if (ok)
        return true;
    dropServerCompanyDatabase(*address);
    if (error)
        *error = failure;
    return false;
}

bool openCompanyList(Connection& conn, const QString& dataFolder)
{
    // An open connection would answer connect() with true at once and keep its old database, so it
    // is closed before the new settings go in.
    conn.disconnect();
    conn.setKind(Kind::FreeTables);
    conn.setConnectPath(dataFolder);
    conn.setFileName(QString::fromLatin1(CompanyListFile));
    conn.setReadOnly(true);
    return conn.connect();
}

bool createCompanyList(const QString& dataFolder, QString* error)
{
    const QString folder = paths::mapWindowsPath(dataFolder);
    const QString file = paths::join(folder, QString::fromLatin1(CompanyListFile));
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("The company list %1 already exists.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QString name = QStringLiteral("kovra-companylist#%1").arg(++listCounter);
    bool ok = false;
    {
        // QSQLITE creates a missing file on open, whereas Connection::connect() refuses one. The
        // block drops db and q before removeDatabase(), which needs the name to be unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QString::fromLatin1(CreateListTable)) && q.exec(QString::fromLatin1(CreateListIndex));
            if (!ok && error)
                *error = q.lastError().databaseText();
            q.finish();
            db.close();
        } else if (error) {
            *error = db.lastError().databaseText();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // A file left behind would make the next attempt stop at the check for an existing list.
    if (!ok)
        QFile::remove(file);
    return ok;
}

} // namespace db
