/*
 * Builds the demo data: the company databases, the company list that names them, and the program
 * folder whose settings point to them. buildDemo checks the options and either builds in a local
 * folder or hands over to buildServerDemo. Both write the companies first, then the list, then the
 * program folder. The local build works in a temporary folder that is renamed into place, while
 * the server build keeps a list of its databases to drop when a write fails.
 */
#include "DemoBuilder.h"

#include "platform/settings/PrivateSettings.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/CompanyList.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerAdmin.h"
#include "platform/db/Transaction.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace payroll {

namespace {

constexpr int MaxEmployees = 99999;  // employee numbers E00001 to E99999

// Always returns false, so a caller can set the message and leave in one statement. A null error
// pointer drops the message.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Creates the list, then adds a row per company in one transaction, so a failed insert leaves no
// partial set of rows. The connection uses the administrator password that createCompanyList was
// just given.
bool writeCompanyList(const QString& folder, const std::vector<DemoCompanyWriter>& writers, QString* error)
{
    QString listError;
    const DemoPasswords& passwords = demoPasswords();
    if (!db::createCompanyList(folder, passwords.admin, passwords.payrollUser, &listError))
        return fail(error, listError);
    db::Connection conn(QStringLiteral("kovra-demo-list"));
    conn.setKind(db::Kind::FreeTables);
    conn.setConnectPath(folder);
    conn.setFileName(QString::fromLatin1(db::CompanyListFile));
    // Free tables have no users; on a server the list's administrator writes it.
    conn.setUserName(QString::fromLatin1(db::AdminUser));
    conn.setPassword(passwords.admin);
    if (!conn.connect())
        return fail(error, conn.lastError());
    db::Transaction tx(conn);
    // If the transaction did not open, the loop ends at once and the commit is skipped.
    bool ok = tx.isOpen();
    int accessNo = 1;
    for (const DemoCompanyWriter& w : writers) {
        if (!ok)
            break;
        db::Query insert(conn);
        insert.setSql(QStringLiteral("INSERT INTO MCOMPANY (COMPANY_CODE, COMPANY_NAME, TOTAL_STAFF, "
                                     "PAYROLL_ACCESS_NO, MERGE, BACKUPDATE2, BACKUPDATE) "
                                     "VALUES (:CODE, :NAME, :STAFF, :ACCESS, :MERGE, :BACKUP2, :BACKUP)"));
        insert.bind(QStringLiteral("CODE"), w.company().code);
        insert.bind(QStringLiteral("NAME"), w.company().name);
        insert.bind(QStringLiteral("STAFF"), static_cast<int>(w.staff().size()));
        // Access numbers follow the order of the writers: with the two dictionary companies, DEMO
        // gets 1 and MULTI gets 2.
        insert.bind(QStringLiteral("ACCESS"), accessNo++);
        insert.bind(QStringLiteral("MERGE"), QStringLiteral("N"));
        insert.bind(QStringLiteral("BACKUP2"), QDate(2022, 12, 30));
        insert.bind(QStringLiteral("BACKUP"), QDate(2022, 12, 31));
        ok = insert.exec();
        if (!ok)
            listError = insert.lastError();
    }
    if (ok)
        ok = tx.commit();
    if (!ok) {
        // An insert's own message is kept. A failed open or commit has none, so the connection's
        // is taken, before the rollback and disconnect can change it.
        if (listError.isEmpty())
            listError = conn.lastError();
        tx.rollback();
    }
    // For a local build the caller renames the folder holding this list next, and on Windows open
    // files can block that.
    conn.disconnect();
    return ok ? true : fail(error, QStringLiteral("Company list: ") + listError);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier file as it was. Empty content passes too, since zero bytes written equals its size.
bool writeTextFile(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace

// Writes the files that tie a program folder to its data, replacing those from an earlier run.
// dataFolder may be a server address instead of a path. The first failure ends the work, and files
// already written stay.
bool writeDemoProgramFolder(const QString& programFolder, const QString& dataFolder, bool freeTables, QString* error)
{
    const bool server = db::isServerAddress(dataFolder);
    if (!QDir().mkpath(programFolder))
        return fail(error, QStringLiteral("Cannot create the program folder %1").arg(programFolder));
    // DIR ends in a separator: on Windows, D:/demo is written as D:\demo\.
    QByteArray ini = "[PATH]\r\nDIR=" + QDir::toNativeSeparators(dataFolder + '/').toUtf8() + "\r\n";
    ini += freeTables ? "DICTIONARY=NO\r\n" : "DICTIONARY=YES\r\n";
    if (!writeTextFile(paths::join(programFolder, QStringLiteral("KOVRA.ini")), ini, error))
        return false;
    if (!writeTextFile(paths::join(programFolder, QStringLiteral("COMDLL.DLL")), QByteArray(), error))
        return false;
    // The mail library's profile: messages of the Exchange road land in the data folder's outbox.
    const QString outbox = (server ? programFolder : dataFolder) + QStringLiteral("/outbox");
    // With a server the outbox lies under the program folder, because a server address cannot hold
    // files.
    const QByteArray mailProfile = "[Profile]\r\nSender=payroll@demo.test\r\nOutbox="
                                   + QDir::toNativeSeparators(outbox).toUtf8() + "\r\n";
    if (!writeTextFile(paths::join(programFolder, QStringLiteral("RWEmail.ini")), mailProfile, error))
        return false;
    QString settingsError;
    if (!PrivateSettings::write(demoPrivateSettings(), &settingsError))
        return fail(error, settingsError);
    return true;
}

// A free-table demo has a single company, otherwise there are two. options.employees sizes DEMO or
// DEMOFT only; MULTI has a fixed 42 in that place.
std::vector<DemoCompany> demoCompanies(const DemoOptions& options)
{
    if (options.freeTables) {
        const QString name = QStringLiteral("Kovra Free-Table Demo Pte Ltd");
        return {{QStringLiteral("DEMOFT"), name, db::Kind::FreeTables, QString(),
                 {{QStringLiteral("DEMOFT"), name, QStringLiteral("200812345D")}}, options.employees, 20221231}};
    }
    const QString demoName = QStringLiteral("Kovra Demo Pte Ltd");
    return {
        {QStringLiteral("DEMO"), demoName, db::Kind::Dictionary, QString(),
         {{QStringLiteral("DEMO"), demoName, QStringLiteral("199901234K")}}, options.employees, 20221231},
        {QStringLiteral("MULTI"), QStringLiteral("Kovra Group (Multi-company)"), db::Kind::Dictionary,
         QStringLiteral("@2019"),
         {{QStringLiteral("KVA"), QStringLiteral("Kovra Alpha Pte Ltd"), QStringLiteral("201912345K")},
          {QStringLiteral("KVB"), QStringLiteral("Kovra Beta Pte Ltd"), QStringLiteral("202054321M")},
          {QStringLiteral("KVC"), QStringLiteral("Kovra Gamma Pte Ltd"), QStringLiteral("201633333W")}},
         42, 20220707},
    };
}

// The demo on a server: the companies, then the list, as databases; on failure the databases this run
// made are dropped again, never one that was there before.
bool buildServerDemo(const DemoOptions& options, DemoSummary* summary, QString* error)
{
    const std::optional<db::ServerAddress> list = db::parseServerAddress(options.server, error);
    if (!list)
        return false;
    std::vector<DemoCompanyWriter> writers;
    for (const DemoCompany& company : demoCompanies(options))
        writers.emplace_back(company);
    // With beforeUpgrade set, an empty step is passed, so the companies are written without the
    // upgrade.
    const CompanyStep upgrade = options.beforeUpgrade ? CompanyStep() : options.upgrade;
    QStringList made;
    // Captures made by reference, so it covers addresses added later. Failed drops are not
    // reported, which keeps the message of the original failure for the caller.
    const auto undo = [&] {
        for (const QString& address : made)
            if (const auto a = db::parseServerAddress(address))
                db::dropServerCompanyDatabase(*a);
        return false;
    };
    for (DemoCompanyWriter& w : writers) {
        const QString address = DemoCompanyWriter::connectPath(list->text(), w.company().code, w.company().kind);
        if (address.isEmpty())
            return fail(error, QStringLiteral("The company %1 cannot be a database on the server.").arg(w.company().code));
        // A failed write may leave a half-made database, so its address joins the list to drop
        // unless the error says it already existed. The check reads the message text, so that
        // wording and this test must change together.
        if (!w.write(list->text(), upgrade, error)) {
            // A database that was there before is named in the error and left alone.
            if (!error || !error->contains(QLatin1String("already exists")))
                made << address;
            return undo();
        }
        made << address;
    }
    if (!writeCompanyList(list->text(), writers, error)) {
        if (!error || !error->contains(QLatin1String("already exists")))
            made << list->text();
        return undo();
    }
    // The list joins the addresses once it is complete, so a failure in the program folder drops
    // it along with the companies.
    made << list->text();
    const QString programFolder = paths::programFolder();
    if (!writeDemoProgramFolder(programFolder, list->text(), options.freeTables, error))
        return undo();
    // The summary is optional and is filled only after every step has succeeded.
    if (summary) {
        summary->dataFolder = list->text();
        summary->programFolder = programFolder;
        summary->companies.clear();
        for (const DemoCompanyWriter& w : writers)
            summary->companies << w.company().code;
    }
    return true;
}

bool buildDemo(const QString& dataFolder, const DemoOptions& options, DemoSummary* summary, QString* error)
{
    if (options.employees < 1 || options.employees > MaxEmployees)
        return fail(error, QStringLiteral("The number of employees must be from 1 to %1.").arg(MaxEmployees));
    // A server address takes precedence, and dataFolder is then not looked at.
    if (!options.server.isEmpty())
        return buildServerDemo(options, summary, error);
    if (dataFolder.trimmed().isEmpty())
        return fail(error, QStringLiteral("No data folder given."));
    // Cleaning removes a trailing slash; with it, fileName() below would be empty and
    // absolutePath() would give the folder itself instead of its parent.
    const QString target = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QFileInfo targetInfo(target);
    // An existing empty folder is accepted and replaced later; a plain file or a folder with
    // content is refused.
    if (targetInfo.exists() && (!targetInfo.isDir() || !QDir(target).isEmpty()))
        return fail(error, QStringLiteral("The data folder %1 already exists and is not empty.").arg(target));
    // The work folder is made in the target's parent, which keeps the final rename on one file
    // system, where it needs no copying.
    const QString parent = targetInfo.absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("Cannot create the folder %1").arg(parent));

    // Built beside the target and moved into place at the end, so a failure leaves nothing behind.
    QTemporaryDir staging(paths::join(parent, QLatin1Char('.') + targetInfo.fileName() + QStringLiteral("-XXXXXX")));
    if (!staging.isValid())
        return fail(error, QStringLiteral("Cannot create a work folder in %1: %2").arg(parent, staging.errorString()));

    std::vector<DemoCompanyWriter> writers;
    for (const DemoCompany& company : demoCompanies(options))
        writers.emplace_back(company);
    const CompanyStep upgrade = options.beforeUpgrade ? CompanyStep() : options.upgrade;
    // On an early return the destructor of staging deletes the work folder with everything written
    // so far.
    for (DemoCompanyWriter& w : writers) {
        if (!w.write(staging.path(), upgrade, error))
            return false;
    }
    if (!writeCompanyList(staging.path(), writers, error))
        return false;
    // rmdir removes only an empty folder, so files that appeared there during the build stop the
    // move instead of being lost.
    if (targetInfo.exists() && !QDir().rmdir(target))
        return fail(error, QStringLiteral("Cannot replace the empty folder %1").arg(target));
    if (!QDir().rename(staging.path(), target))
        return fail(error, QStringLiteral("Cannot move the demo data to %1").arg(target));
    // The folder now lives under its final name, so the destructor has nothing left to clean up at
    // the old path.
    staging.setAutoRemove(false);
    // The work folder was private to us; the data folder is shared like any other.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);

    const QString programFolder = paths::programFolder();
    if (!writeDemoProgramFolder(programFolder, target, options.freeTables, error))
        return false;
    if (summary) {
        summary->dataFolder = target;
        summary->programFolder = programFolder;
        summary->companies.clear();
        for (const DemoCompanyWriter& w : writers)
            summary->companies << w.company().code;
    }
    return true;
}

} // namespace payroll
