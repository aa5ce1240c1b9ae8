/*
 * Opens connections to the demo companies and switches settings of the database and path layers
 * for as long as a guard object lives. The administrator and free-table variants only choose kind,
 * user and password; both end in open(), which returns the connection even if connecting failed.
 * Free tables are opened with an empty password, so a DemoPasswordGate should exist first.
 */
#include "DemoInstall.h"

#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Db.h"
#include "platform/db/ServerAddress.h"
#include "platform/paths/Paths.h"

namespace testing_payroll {

std::unique_ptr<db::Connection> DemoInstall::open(const QString& code, db::Kind kind, const QString& user,
                                                  const QString& password) const
{
    static int serial = 0;
    // The running number gives each connection a name of its own, so several can be open at once.
    auto conn = std::make_unique<db::Connection>(QStringLiteral("payroll-test-%1").arg(++serial));
    // On a server the list's address stands where the data folder stands.
    const QString where = db::isServerAddress(summary().dataFolder) ? summary().dataFolder : dataFolder();
    conn->setConnectPath(payroll::DemoCompanyWriter::connectPath(where, code, kind));
    conn->setKind(kind);
    conn->setUserName(user);
    conn->setPassword(password);
    conn->connect();
    return conn;
}

std::unique_ptr<db::Connection> DemoInstall::openAsAdmin(const QString& code) const
{
    const payroll::DemoPasswords& p = payroll::demoPasswords();
    return open(code, db::Kind::Dictionary, QString::fromLatin1(db::AdminUser),
                code == QLatin1String("MULTI") ? p.admin2019 : p.admin);
}

std::unique_ptr<db::Connection> DemoInstall::openFreeTables(const QString& code) const
{
    return open(code, db::Kind::FreeTables, QString::fromLatin1(db::PayrollUser), QString());
}

DemoPasswordGate::DemoPasswordGate()
{
    db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                              [] { return payroll::demoPasswords().securityTable; }});
}

// Clears the providers instead of restoring earlier ones, so gates must not be nested.
DemoPasswordGate::~DemoPasswordGate() { db::setPasswordProviders({}); }

ProgramFolderScope::ProgramFolderScope(const QString& folder) { paths::setProgramFolder(folder); }

ProgramFolderScope::~ProgramFolderScope() { paths::setProgramFolder({}); }

} // namespace testing_payroll
