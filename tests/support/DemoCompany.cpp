/*
 * Gives a test its own demo payroll installation in a temporary folder and sets the process up to
 * work in it. A demo in files without a caller's upgrade step is built once by a separate builder
 * process into a shared cache, then copied, and the paths in its .ini files are rewritten for the
 * new place. Server demos and those with an upgrade step are made from within the test process
 * instead. A DemoCompany comes first and a DemoScope on it second, because the scope points
 * process-wide settings at the installation's folders.
 */
#include "support/DemoCompany.h"
#include "support/ServerDemoTemplate.h"

#include "payroll/DemoCompanyWriter.h"
#include "payroll/DemoSecrets.h"
#include "platform/db/Admin.h"
#include "platform/db/Db.h"
#include "platform/paths/Paths.h"
#include "shell/FreeTablePassword.h"
#include "shell/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

namespace testing_support {

namespace {

// The result is false in every case, so a caller can report and leave in one `return fail(...)`; a
// null `error` just drops the message.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The cache entry's name: the options, and the builder's size and time, which change whenever the
// builder, the payroll schema or the program's upgrade linked into it is rebuilt.
QString entryPrefix(const payroll::DemoOptions& options)
{
    // Free tables with 10 employees give "free-10-upgraded-". The closing dash matters to the
    // clean-up in cachedEntry, which matches by this prefix. An option that changes what the
    // builder writes has to appear both here and in runBuilder's arguments, or two different demos
    // would share one entry.
    return QStringLiteral("%1-%2-%3-")
        .arg(options.freeTables ? QStringLiteral("free") : QStringLiteral("dict"))
        .arg(options.employees)
        .arg(options.beforeUpgrade ? QStringLiteral("payroll") : QStringLiteral("upgraded"));
}

QString builderStamp()
{
    const QFileInfo builder(QStringLiteral(KOVRA_DEMO_BUILDER));
    // Base 36 keeps to digits and lower-case letters: a size of 1000 becomes "rs" (27 * 36 + 28).
    return QString::number(builder.size(), 36) + QLatin1Char('-')
           + QString::number(builder.lastModified().toMSecsSinceEpoch(), 36);
}

// Where the builder wrote the installation; its program files name that folder.
const QString OriginFile = QStringLiteral("origin");

bool runBuilder(const QString& folder, const payroll::DemoOptions& options, QString* error)
{
    QProcess builder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Per-user data the builder writes under this variable lands in the staging folder and not in
    // the developer's own.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/userdata"));
    builder.setProcessEnvironment(environment);
    QStringList arguments{folder + QStringLiteral("/data"), QStringLiteral("--employees"), QString::number(options.employees),
                          QStringLiteral("--program-folder"), folder + QStringLiteral("/program")};
    if (options.freeTables)
        arguments << QStringLiteral("--free-tables");
    if (options.beforeUpgrade)
        arguments << QStringLiteral("--before-upgrade");
    builder.start(QStringLiteral(KOVRA_DEMO_BUILDER), arguments);
    // -1 waits without a limit, where the default would give up after 30 seconds. False then means
    // that the builder could not be started.
    const bool finished = builder.waitForFinished(-1);
    if (!finished || builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0)
        return fail(error, QStringLiteral("The demo builder failed: %1 %2")
                               .arg(builder.errorString(), QString::fromLocal8Bit(builder.readAllStandardError())));
    // `folder` is still the staging path here, before cachedEntry renames it. That is the path the
    // .ini files hold, so installDemo must search for this one and not for the entry's name.
    QFile origin(folder + QLatin1Char('/') + OriginFile);
    if (!origin.open(QIODevice::WriteOnly) || origin.write(folder.toUtf8()) != folder.toUtf8().size())
        return fail(error, QStringLiteral("Cannot write %1").arg(origin.fileName()));
    return true;
}

// The entry of `options`, built when missing. ctest -j starts many test processes at once: one of
// them builds while the others wait on the lock, and the entry appears whole by a rename or not at all.
bool cachedEntry(const payroll::DemoOptions& options, QString* entry, QString* error)
{
    const QString root = QStringLiteral(KOVRA_TEST_COMPANY_CACHE);
    const QString prefix = entryPrefix(options);
    *entry = root + QLatin1Char('/') + prefix + builderStamp();
    // This check needs no lock, since an entry under its final name is already complete.
    if (QFileInfo::exists(*entry))
        return true;
    if (!QDir().mkpath(root))
        return fail(error, QStringLiteral("Cannot create the folder %1").arg(root));
    QLockFile lock(*entry + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // stale only when its process has died
    if (!lock.lock())
        return fail(error, QStringLiteral("Cannot lock %1").arg(*entry));
    // Another process may have built the entry while this one waited for the lock.
    if (QFileInfo::exists(*entry))
        return true;
    // Staging lies in the cache root itself, because a rename works only within one file system.
    QTemporaryDir staging(root + QStringLiteral("/.building-XXXXXX"));
    if (!staging.isValid())
        return fail(error, staging.errorString());
    if (!runBuilder(staging.path(), options, error))
        return false;
    if (std::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(*entry).constData()) != 0)
        return fail(error, QStringLiteral("Cannot move the demo into %1").arg(*entry));
    // The folder now lives under the entry's name, so there is nothing left to remove at the
    // staging path. Each failing return above leaves auto-removal on, which deletes a half-built
    // demo.
    staging.setAutoRemove(false);
    // Entries of an earlier builder are never read again.
    for (const QFileInfo& old : QDir(root).entryInfoList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (old.absoluteFilePath() != QFileInfo(*entry).absoluteFilePath())
            QDir(old.absoluteFilePath()).removeRecursively();
    return true;
}

bool copyFolder(const QString& from, const QString& to, QString* error)
{
    if (!QDir().mkpath(to))
        return fail(error, QStringLiteral("Cannot create the folder %1").arg(to));
    for (const QFileInfo& item : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + item.fileName();
        // QFile::copy refuses to overwrite, so a file already in the target makes the copy fail.
        // Each level of the recursion replaces the message of the one below, so the caller reads
        // the name of the outermost item.
        if (item.isDir() ? !copyFolder(item.filePath(), target, error) : !QFile::copy(item.filePath(), target))
            return fail(error, QStringLiteral("Cannot copy %1 to %2").arg(item.filePath(), target));
    }
    return true;
}

// The program files name the data folder (KOVRA.ini) and the mail outbox below it (RWEmail.ini).
bool moveProgramFiles(const QString& programFolder, const QByteArray& origin, const QByteArray& folder, QString* error)
{
    for (const QFileInfo& item : QDir(programFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files)) {
        QFile file(item.filePath());
        if (!file.open(QIODevice::ReadWrite))
            return fail(error, QStringLiteral("Cannot open %1").arg(file.fileName()));
        const QByteArray text = file.readAll();
        if (!text.contains(origin))
            continue;
        // With origin /c/.building-Ab12cd and folder /tmp/t1, the text /c/.building-Ab12cd/data
        // becomes /tmp/t1/data. Working on bytes leaves the rest of the file's encoding alone.
        const QByteArray moved = QByteArray(text).replace(origin, folder);
        // readAll() left the position at the old end; without the seek the new text would start
        // there, behind a gap.
        if (!file.resize(0) || !file.seek(0) || file.write(moved) != moved.size())
            return fail(error, QStringLiteral("Cannot write %1").arg(file.fileName()));
    }
    return true;
}

} // namespace

bool installDemo(const QString& folder, const payroll::DemoOptions& options, payroll::DemoSummary* summary, QString* error)
{
    QString entry;
    if (!cachedEntry(options, &entry, error))
        return false;
    QFile originFile(entry + QLatin1Char('/') + OriginFile);
    if (!originFile.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read %1").arg(originFile.fileName()));
    const QByteArray origin = originFile.readAll();
    // This path is written into the .ini files, so it must hold whatever the current directory is:
    // demo/../t seen from /w becomes /w/t.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString& part : {QStringLiteral("data"), QStringLiteral("program")})
        if (!copyFolder(entry + QLatin1Char('/') + part, target + QLatin1Char('/') + part, error))
            return false;
    if (!moveProgramFiles(target + QStringLiteral("/program"), origin, target.toUtf8(), error))
        return false;
    // The builder ran in another process, perhaps for an earlier test run, so the summary is put
    // together here from the paths and the options; only these three fields are set.
    if (summary) {
        summary->dataFolder = target + QStringLiteral("/data");
        summary->programFolder = target + QStringLiteral("/program");
        summary->companies.clear();
        for (const payroll::DemoCompany& company : payroll::demoCompanies(options))
            summary->companies << company.code;
    }
    return true;
}

std::unique_ptr<db::Connection> openEmptyCompany(const QString& folder, const QString& connectionName,
                                                 const QString& adminPassword, QString* error)
{
    // Free tables have no database users, so no payroll user's password either.
    if (!db::createCompanyDatabase(folder, db::Kind::FreeTables, adminPassword, QString(), error))
        return nullptr;
    auto conn = std::make_unique<db::Connection>(connectionName);
    conn->setKind(db::Kind::FreeTables);
    conn->setConnectPath(folder);
    // The message is taken while the connection still exists; returning null destroys it.
    if (!conn->connect()) {
        fail(error, conn->lastError());
        return nullptr;
    }
    return conn;
}

QString kindName(db::Kind kind) { return kind == db::Kind::Dictionary ? QStringLiteral("Dictionary") : QStringLiteral("FreeTables"); }

// GoogleTest allows only letters, digits and underscores in such a name, which both words of
// kindName keep to.
std::string kindParamName(const ::testing::TestParamInfo<db::Kind>& info) { return testing_support::kindName(info.param).toStdString(); }

DemoCompany::DemoCompany(db::Kind kind, payroll::DemoOptions options) : kind_(kind)
{
    QDir(folder()).mkpath(QStringLiteral("program"));
    QDir(folder()).mkpath(QStringLiteral("userdata"));
    // The kind overrules whatever the caller set in `freeTables`.
    options.freeTables = kind == db::Kind::FreeTables;
    server_ = options.server;
    // Only this case can use the cache, because runBuilder has no argument for a server or for a
    // caller's upgrade step. Of the rest, a server demo is copied when it has no such step or
    // `beforeUpgrade` is set; the others are built in this process.
    if (server_.isEmpty() && !options.upgrade) {
        ok_ = installDemo(folder(), options, &summary_, &error_);
        return;
    }
    // The builder writes the private settings into the program folder.
    const QString previous = paths::programFolder();
    paths::setProgramFolder(programFolder());
    // A demo on a server is a copy of one built once per server, unless an upgrade step of the
    // caller's own runs in the build.
    if (!server_.isEmpty() && (options.beforeUpgrade || !options.upgrade))
        ok_ = copyServerDemo(options, &summary_, &error_);
    else
        ok_ = payroll::buildDemo(dataFolder(), options, &summary_, &error_);
    // Put back after success and failure alike, as the setting belongs to the whole process;
    // DemoScope sets it again for the test.
    paths::setProgramFolder(previous);
}

QString DemoCompany::code() const { return freeTables() ? QStringLiteral("DEMOFT") : QStringLiteral("DEMO"); }

QString DemoCompany::connectPath(const QString& code) const
{
    return payroll::DemoCompanyWriter::connectPath(server_.isEmpty() ? dataFolder() : server_,
                                                   code.isEmpty() ? this->code() : code, kind_);
}

std::unique_ptr<db::Connection> DemoCompany::connect(const QString& code, const QString& user) const
{
    // The counter gives each connection of the process a name of its own, also when threads
    // connect at once.
    static std::atomic<int> serial{0};
    auto conn = std::make_unique<db::Connection>(QStringLiteral("demo-test-%1").arg(++serial));
    conn->setKind(kind_);
    conn->setConnectPath(connectPath(code));
    conn->setUserName(user);
    const payroll::DemoPasswords& p = payroll::demoPasswords();
    if (conn->userName() == QLatin1String(db::AdminUser))
        conn->setPassword(code == QLatin1String("MULTI") ? p.admin2019 : p.admin);
    else
        conn->setPassword(p.payrollUser);
    conn->connect();
    return conn;
}

std::unique_ptr<db::Connection> DemoCompany::connectAsAdmin(const QString& code) const
{
    return connect(code, QString::fromLatin1(db::AdminUser));
}

std::unique_ptr<db::Connection> DemoCompany::connectToWork() const { return freeTables() ? connect() : connectAsAdmin(); }

DemoScope::DemoScope(const DemoCompany& demo)
    : previousXdg_(qgetenv("XDG_DATA_HOME")), hadXdg_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    // The initialisers have already saved the old value. `hadXdg_` is needed beside it because
    // qgetenv returns an empty array both for an unset variable and for an empty one.
    qputenv("XDG_DATA_HOME", demo.userDataFolder().toUtf8());
    paths::setProgramFolder(demo.programFolder());
    db::setPasswordProviders({[] { return payroll::demoPasswords().admin; },
                              [] { return payroll::demoPasswords().securityTable; }});
    shell::InstallFreeTablePasswordRule();
    shell::UpgradeStepHistory().clear();
}

DemoScope::~DemoScope()
{
    // The rule, the providers and the program folder return to empty values, not to saved ones, so
    // scopes are for use one after another and not nested.
    db::setTablePasswordRule({});
    db::setPasswordProviders({});
    paths::setProgramFolder({});
    if (hadXdg_)
        qputenv("XDG_DATA_HOME", previousXdg_);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace testing_support
