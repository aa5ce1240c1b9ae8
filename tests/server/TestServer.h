#pragma once
// The throwaway PostgreSQL cluster of the server tests (started by the CTest fixture with
// pg-cluster.sh): where it listens and the administrator the provisioning connects as. A cluster
// that is not there fails the test, it never skips it.
#include "platform/db/ServerAddress.h"

#include <QString>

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

// A database name no other test process uses at the same time.
QString uniqueDatabaseName(const QString& stem);

} // namespace servertest
