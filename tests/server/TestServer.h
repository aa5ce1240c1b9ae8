#pragma once
// The throwaway PostgreSQL cluster of the server tests (started by the CTest fixture with
// pg-cluster.sh): where it listens and the administrator the provisioning connects as. A cluster
// that is not there fails the test, it never skips it.
#include "platform/db/ServerAddress.h"
#include "platform/db/ServerAdmin.h"

#include <QString>

#include <functional>

class QSqlQuery;
namespace db {
class Connection;
}

namespace servertest {

struct TestServer {
    QString host;  // the Unix socket folder
    int port = 0;
    QString error;
};

// Reads the cluster's state file (KOVRA_TEST_SERVER_STATE) once and hands its administrator to libpq's
// environment (PGUSER, PGPASSWORD), as an administrator runs the demo builder.
const TestServer& testServer();

// "postgresql://<socket>:<port>/<database>".
QString address(const QString& database);
db::ServerAddress serverAddress(const QString& database);

// The process of the connection's server session; 0 with a test failure when it cannot be read.
int sessionProcess(db::Connection& conn);
// Ends that session as the server's administrator does (pg_terminate_backend), waiting until it is
// gone: what the connection meets when the server shuts down or an operator ends it.
bool endSession(int process, QString* error = nullptr);
// Runs `work` on a session of the server's administrator; false, with the server's words in *error,
// when the session cannot be had or `work` says it failed.
bool asServerAdmin(const std::function<bool(QSqlQuery&)>& work, QString* error = nullptr);

// A database name no other test process uses at the same time.
QString uniqueDatabaseName(const QString& stem);

// Drops the company databases of a demo built on the test server, and its company list.
template <typename Demo>
void dropDemo(const Demo* demo, const QString& listDatabase)
{
    if (demo && demo->ok())
        for (const QString& code : demo->summary().companies)
            db::dropServerCompanyDatabase(*db::parseServerAddress(demo->connectPath(code)));
    db::dropServerCompanyDatabase(serverAddress(listDatabase));
}

} // namespace servertest
