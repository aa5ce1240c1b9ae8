#include "platform/db/CompanyList.h"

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
}

bool openCompanyList(Connection& conn, const QString& dataFolder)
{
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
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE MCOMPANY (COMPANY_CODE CHAR(8) NOT NULL UNIQUE, COMPANY_NAME CHAR(40), "
                                       "TOTAL_STAFF INTEGER, PAYROLL_ACCESS_NO INTEGER, MERGE CHAR(1), BACKUPDATE2 DATE, "
                                       "BACKUPDATE DATE)"))
                && q.exec(QStringLiteral("CREATE UNIQUE INDEX MCOMPANY__COMPANY_CODE ON MCOMPANY (COMPANY_CODE)"));
            if (!ok && error)
                *error = q.lastError().databaseText();
            q.finish();
            db.close();
        } else if (error) {
            *error = db.lastError().databaseText();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(file);
    return ok;
}

} // namespace db
