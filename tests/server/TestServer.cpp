#include "TestServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

namespace servertest {

const TestServer& testServer()
{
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

QString uniqueDatabaseName(const QString& stem)
{
    return stem + QLatin1Char('_') + QString::number(QRandomGenerator::system()->generate() % 1000000000u, 36);
}

} // namespace servertest
