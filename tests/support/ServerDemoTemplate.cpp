/*
 * Gives a test its demo databases by cloning templates that are kept on the PostgreSQL server.
 * copyServerDemo names the template for the requested kind of demo, takes a server-wide lock on
 * that name, builds the template if it is absent, and then has copyDatabase clone the company list
 * and each company database. AdminSession carries the SQL and keeps its first error, after which
 * its later calls do nothing, so a series of statements needs one check at the end. When a step of
 * the copying fails, the addresses gathered so far are dropped again.
 */
#include "support/ServerDemoTemplate.h"

#include "payroll/DemoSecrets.h"
#include "platform/db/Db.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/ServerAdmin.h"
#include "platform/paths/Paths.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace testing_support {

namespace {

// A session as the server's administrator (libpq's PGUSER and PGPASSWORD) on one database.
class AdminSession {
public:
    AdminSession(const db::ServerAddress& server, const QString& database)
    {
        // Qt registers connections by name for the whole process, and adding a name that exists
        // replaces the earlier connection. The number keeps apart the two sessions that are open
        // at once during a copy, here and across threads.
        static std::atomic<int> serial{0};
        name_ = QStringLiteral("demo-template-%1").arg(++serial);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        d.setHostName(server.host);
        d.setPort(server.port);
        d.setDatabaseName(database);
        if (!d.open())
            error_ = d.lastError().text();
        // The copies' roles get plain passwords here: this session stays out of the statement log that
        // a test may turn on to look for the program's own passwords.
        else if (QSqlQuery off(d); !off.exec(QStringLiteral("SET log_statement = 'none'")))
            error_ = off.lastError().text();
    }
    ~AdminSession()
    {
        // The handle is a temporary that is gone by the end of this statement, because
        // removeDatabase must find no handle of the connection still in use. The false keeps the
        // lookup from opening a connection that had failed.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // The rows of a statement with positional values, each row's columns as text.
    QList<QStringList> rows(const QString& sql, const QVariantList& values = {})
    {
        QList<QStringList> out;
        // An earlier error makes this return no rows, so an empty result means "nothing found"
        // only while ok() holds.
        if (!ok())
            return out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            error_ = q.lastError().text() + QStringLiteral(" (") + sql + QLatin1Char(')');
            return out;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }
    // A statement quoted by the server itself (format's %I and %L), then run.
    bool run(const QString& pattern, const QVariantList& values = {})
    {
        // Two values give "SELECT format(?::text, ?::text, ?::text)", the first placeholder being
        // the pattern itself. The casts tell the server the parameter types, which format's own
        // signature leaves open.
        QString placeholders;
        for (qsizetype i = 0; i < values.size(); ++i)
            placeholders += QStringLiteral(", ?::text");
        const QList<QStringList> text = rows(QStringLiteral("SELECT format(?::text%1)").arg(placeholders), QVariantList{pattern} + values);
        if (!ok() || text.isEmpty())
            return false;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        // The finished text runs without binds, since PostgreSQL takes no parameters in statements
        // such as CREATE ROLE or GRANT.
        if (!q.exec(text.front().value(0))) {
            error_ = q.lastError().text() + QStringLiteral(" (") + text.front().value(0) + QLatin1Char(')');
            return false;
        }
        return true;
    }

private:
    QString name_;
    QString error_;
};

// Roles belong to the whole server and not to one database, so the role name is derived from the
// database name as well as the user.
QString role(const QString& database, const char* user) { return db::serverRoleName(database, QString::fromLatin1(user)); }

// A copy of the template database `from` as `to`, with database users of its own that have the
// rights the template's users have.
bool copyDatabase(const db::ServerAddress& server, AdminSession& admin, const QString& from, const QString& to,
                  const QString& adminPassword, QString* error)
{
    const QString payrollPassword = payroll::demoPasswords().payrollUser;
    const QString toAdmin = role(to, db::AdminUser);
    const QString toPayroll = role(to, db::PayrollUser);
    // The roles come first because CREATE DATABASE names one of them as owner. Results are not
    // checked one by one: the session keeps the first error and admin.ok() below reports it.
    admin.run(QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"), {toAdmin, adminPassword});
    admin.run(QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"), {toPayroll, payrollPassword});
    admin.run(QStringLiteral("CREATE DATABASE %I TEMPLATE %I OWNER %I"), {to, from, toAdmin});
    // Rights on the database itself do not come along with TEMPLATE, and a new database lets
    // PUBLIC connect, so both are set here.
    admin.run(QStringLiteral("REVOKE ALL ON DATABASE %I FROM PUBLIC"), {to});
    admin.run(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I"), {to, toPayroll});
    // Free tables: the payroll user may do what the owner does.
    const bool member = !admin.rows(QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid JOIN "
                                                   "pg_roles u ON u.oid = m.member WHERE r.rolname = ? AND u.rolname = ?"),
                                    {role(from, db::AdminUser), role(from, db::PayrollUser)})
                             .isEmpty();
    if (member)
        admin.run(QStringLiteral("GRANT %I TO %I"), {toAdmin, toPayroll});
    if (!admin.ok()) {
        *error = admin.error();
        return false;
    }
    // A second session is needed because tables and sequences can be changed only from inside
    // their own database. It is opened after the cloning, on the copy and not on the template.
    AdminSession copy(server, to);
    copy.run(QStringLiteral("REASSIGN OWNED BY %I TO %I"), {role(from, db::AdminUser), toAdmin});
    // The cloned tables still carry the grants of the template's payroll user. aclexplode gives
    // one row for each privilege, and relations without a grant list give none.
    const QList<QStringList> grants = copy.rows(
        QStringLiteral("SELECT c.relname, a.privilege_type, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace CROSS JOIN aclexplode(c.relacl) a WHERE n.nspname = 'public' AND a.grantee = "
                       "(SELECT oid FROM pg_roles WHERE rolname = ?)"),
        {role(from, db::PayrollUser)});
    for (const QStringList& g : grants)
        copy.run(g.value(2) == QLatin1String("S") ? QStringLiteral("GRANT %s ON SEQUENCE %I TO %I")
                                                  : QStringLiteral("GRANT %s ON TABLE %I TO %I"),
                 {g.value(1), g.value(0), toPayroll});
    if (!copy.ok()) {
        *error = copy.error();
        return false;
    }
    return true;
}

} // namespace

bool copyServerDemo(const payroll::DemoOptions& options, payroll::DemoSummary* summary, QString* error)
{
    const std::optional<db::ServerAddress> list = db::parseServerAddress(options.server, error);
    if (!list)
        return false;
    db::ServerAddress templ = *list;
    // Free tables with 50 employees before the upgrade give "kovra_template_ft_50_before"; without
    // the two flags it is "kovra_template_dd_50". Demos that agree in these three options share a
    // template, so an option that changes the built data has to be part of the name.
    templ.database = QStringLiteral("kovra_template_%1_%2%3")
                         .arg(options.freeTables ? QStringLiteral("ft") : QStringLiteral("dd"))
                         .arg(options.employees)
                         .arg(options.beforeUpgrade ? QStringLiteral("_before") : QString());
    const std::vector<payroll::DemoCompany> companies = payroll::demoCompanies(options);
    // Connected to "postgres" because CREATE DATABASE refuses a template that another session is
    // using.
    AdminSession admin(*list, QStringLiteral("postgres"));
    // One process builds a template; the others that need it wait for it.
    admin.rows(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {templ.database});
    // The lock belongs to the session, so the early returns below release it when admin's
    // connection closes.
    if (!admin.ok()) {
        *error = admin.error();
        return false;
    }
    // The company list's template stands for the whole set: if it exists, the company templates
    // are not looked for.
    const bool built = !admin.rows(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {templ.database}).isEmpty();
    if (!built) {
        payroll::DemoOptions once = options;
        once.server = templ.text();
        if (!payroll::buildDemo(QString(), once, nullptr, error))
            return false;
        // The template's databases belong to the server's administrator, so that handing a copy's
        // objects to its own user leaves the template alone.
        const QString me = admin.rows(QStringLiteral("SELECT current_user")).value(0).value(0);
        // REASSIGN OWNED also hands over databases that the old role owns, so without this change
        // the first copy would take the templates with it.
        admin.run(QStringLiteral("ALTER DATABASE %I OWNER TO %I"), {templ.database, me});
        for (const payroll::DemoCompany& c : companies)
            admin.run(QStringLiteral("ALTER DATABASE %I OWNER TO %I"),
                      {db::parseServerAddress(db::companyServerAddress(templ.text(), c.code))->database, me});
    }
    QStringList made;
    bool ok = admin.ok();
    if (ok)
        ok = copyDatabase(*list, admin, templ.database, list->database, payroll::demoPasswords().admin, error);
    made << list->text();
    for (const payroll::DemoCompany& c : companies) {
        if (!ok)
            break;
        const QString to = db::companyServerAddress(list->text(), c.code);
        // Noted before the copy is tried, so that a half-made database is dropped too.
        made << to;
        const QString password = c.dbVersion == QLatin1String("@2019") ? payroll::demoPasswords().admin2019
                                                                       : payroll::demoPasswords().admin;
        ok = copyDatabase(*list, admin, db::parseServerAddress(db::companyServerAddress(templ.text(), c.code))->database,
                          db::parseServerAddress(to)->database, password, error);
    }
    admin.rows(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {templ.database});
    if (ok)
        ok = payroll::writeDemoProgramFolder(paths::programFolder(), list->text(), options.freeTables, error);
    if (!ok) {
        // A failure while changing the templates' owners has set only the session's error, so it
        // is fetched here.
        if (error && error->isEmpty())
            *error = admin.error();
        for (const QString& address : made)
            db::dropServerCompanyDatabase(*db::parseServerAddress(address));
        return false;
    }
    if (summary) {
        summary->dataFolder = list->text();
        summary->programFolder = paths::programFolder();
        summary->companies.clear();
        for (const payroll::DemoCompany& c : companies)
            summary->companies << c.code;
    }
    return true;
}

} // namespace testing_support
