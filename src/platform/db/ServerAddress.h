#pragma once
// Company databases on a PostgreSQL server: the address form "postgresql://host[:port]/database",
// the databases and server roles the layer derives from it, and the SERVERTYPE "REMOTE" rule.
#include <QString>
#include <optional>

namespace db {

struct ServerAddress {
    QString host;      // a name, an IP address, or the folder of a Unix socket ("%2F" spelled "/")
    int port = 5432;
    QString database;  // lower-case letters, digits and "_", starting with a letter or "_"

    // "postgresql://host:port/database", the host's "/" spelled "%2F".
    QString text() const;
    // "host:port", or the socket folder and port, as messages name the server.
    QString serverName() const;
};

// True when the location is written as a server address (whether or not it is a valid one).
bool isServerAddress(const QString& location);
// The address, or nothing with `error` saying what is wrong with it. A trailing "/" or "\" after the
// database name is ignored, as a data folder setting carries one.
std::optional<ServerAddress> parseServerAddress(const QString& location, QString* error = nullptr);

// The database of the company `code` whose company list lies in the database of `listAddress`:
// "<list database>_<code in lower case>" on the same server. Empty with `error` when the address or
// the code cannot make a database name.
QString companyServerAddress(const QString& listAddress, const QString& code, QString* error = nullptr);

// The server role of a database user (PENDRA8, ADSSYS) in one company database: every company has
// its own two roles, so each keeps the passwords of its own settings.
QString serverRoleName(const QString& database, const QString& user);

// With SERVERTYPE "REMOTE" only server addresses are admitted; otherwise both kinds. Empty when the
// location is admitted, else the message to show.
QString locationRefusal(const QString& location, bool remoteServerOnly);

} // namespace db
