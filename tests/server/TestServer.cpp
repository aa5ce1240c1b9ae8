/*
 * Gives the server tests their access to the cluster. The state file is read on first use into one
 * shared TestServer, which the addresses and the administrator's sessions draw on. The same
 * reading puts the user and password into the process environment, where libpq looks when a
 * connection names none. The helpers for sessions and database names build on that.
 */
#include "TestServer.h"

#include "platform/db/Query.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTextStream>

namespace servertest {

const TestServer& testServer()
{
    // The lambda runs once per process, at the first call. A failed reading is kept too, so later
    // calls return the same error.
    static const TestServer server = [] {
        TestServer s;
        const QString state = qEnvironmentVariable("KOVRA_TEST_SERVER_STATE");
        QFile file(state);
        if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            s.error = QStringLiteral("The test server's state file \"%1\" cannot be read: the cluster did not start.").arg(state);
            return s;
        }
        QString user;
        QString password;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QString key = line.section(QLatin1Char('='), 0, 0);
            // Everything after the first "=" is the value: "password=a=b" gives "a=b".
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("host"))
                s.host = value;
            else if (key == QLatin1String("port"))
                s.port = value.toInt();
            else if (key == QLatin1String("user"))
                user = value;
            else if (key == QLatin1String("password"))
                password = value;
        }
        if (s.host.isEmpty() || s.port == 0 || user.isEmpty())
            s.error = QStringLiteral("The test server's state file \"%1\" is incomplete.").arg(state);
        qputenv("PGUSER", user.toUtf8());
        qputenv("PGPASSWORD", password.toUtf8());
        return s;
    }();
    return server;
}

db::ServerAddress serverAddress(const QString& database)
{
    db::ServerAddress a;
    a.host = testServer().host;
    a.port = testServer().port;
    a.database = database;
    return a;
}

QString address(const QString& database) { return serverAddress(database).text(); }

int sessionProcess(db::Connection& conn)
{
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT pg_backend_pid() AS PID"));
    if (!q.open() || q.eof())
        return 0;
    return q.asInt(QStringLiteral("PID"));
}

bool asServerAdmin(const std::function<bool(QSqlQuery&)>& work, QString* error)
{
    const QString name = QStringLiteral("kovra-test-server-admin");
    bool done = false;
    {
        // No user is set, so libpq takes PGUSER and PGPASSWORD. The block destroys the connection
        // and query objects before removeDatabase, which needs them gone. The name is fixed, so
        // `work` must not call asServerAdmin itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(testServer().host);
        db.setPort(testServer().port);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            done = work(q);
            if (!done && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

bool endSession(int process, QString* error)
{
    return asServerAdmin(
        [process](QSqlQuery& q) {
            // The second argument is a wait in milliseconds; the result is true once the session
            // has ended within those ten seconds.
            return q.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(process)) && q.next()
                   && q.value(0).toBool();
        },
        error);
}

QString uniqueDatabaseName(const QString& stem)
{
    // In base 36 a number below 1000000000 takes at most six characters: 999999999 becomes
    // "gjdgxr".
    return stem + QLatin1Char('_') + QString::number(QRandomGenerator::system()->generate() % 1000000000u, 36);
}

} // namespace servertest
