/*
 * Reads, checks and writes the addresses of company databases on a PostgreSQL server, and derives
 * names from them. parseServerAddress() splits a location into host, port and database, and
 * ServerAddress::text() writes the parts back in the same form. companyServerAddress() parses the
 * list's address, extends its database name by the company code and returns the new text. Nothing
 * here connects to a server: a good address may still name a database that does not exist.
 */
#include "platform/db/ServerAddress.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace db {

namespace {

const QLatin1String Scheme("postgresql://");
constexpr int MaxNameLength = 63;  // the server's longest database or role name

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool validDatabaseName(const QString& name)
{
    // The first character is required, so an empty name fails too.
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return name.size() <= MaxNameLength && pattern.match(name).hasMatch();
}

} // namespace

QString ServerAddress::text() const
{
    QString h = host;
    // The host's own slashes must not look like the one before the database: "/run/pg" is written
    // "%2Frun%2Fpg".
    h.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return Scheme + h + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
}

QString ServerAddress::serverName() const { return host + QLatin1Char(':') + QString::number(port); }

bool isServerAddress(const QString& location)
{
    return location.trimmed().startsWith(Scheme, Qt::CaseInsensitive);
}

std::optional<ServerAddress> parseServerAddress(const QString& location, QString* error)
{
    const QString text = location.trimmed();
    const auto refuse = [&](const QString& why) {
        fail(error, QStringLiteral("\"%1\" is not a database server address (postgresql://host[:port]/database): %2")
                        .arg(location, why));
        return std::nullopt;
    };
    if (!isServerAddress(text))
        return refuse(QStringLiteral("it does not begin with postgresql://."));
    QString rest = text.mid(Scheme.size());
    while (rest.endsWith(QLatin1Char('/')) || rest.endsWith(QLatin1Char('\\')))
        rest.chop(1);
    const int slash = static_cast<int>(rest.indexOf(QLatin1Char('/')));
    if (slash < 0)
        return refuse(QStringLiteral("it names no database."));
    const QString authority = rest.left(slash);
    ServerAddress address;
    address.database = rest.mid(slash + 1);
    if (authority.contains(QLatin1Char('@')))
        return refuse(QStringLiteral("user names and passwords are never written into an address; they come from the "
                                     "private settings."));
    QString host = authority;
    const int colon = static_cast<int>(authority.lastIndexOf(QLatin1Char(':')));
    // In "[::1]" the last colon belongs to the IPv6 address, so a closing bracket at the end means
    // that no port is given and 5432 stays.
    if (colon >= 0 && !authority.endsWith(QLatin1Char(']'))) {
        bool ok = false;
        const QString portText = authority.mid(colon + 1);
        address.port = portText.toInt(&ok);
        // toInt() would accept "+5432", hence the extra test; an empty port, as in "host:", fails
        // the conversion.
        if (!ok || portText.startsWith(QLatin1Char('+')) || address.port < 1 || address.port > 65535)
            return refuse(QStringLiteral("the port \"%1\" is not a number from 1 to 65535.").arg(portText));
        host = authority.left(colon);
    }
    // Decoded only after the split, so an encoded slash cannot act as a separator:
    // "%2Frun%2Fpg:5433/kovra" gives host "/run/pg", port 5433 and database "kovra".
    address.host = QUrl::fromPercentEncoding(host.toUtf8());
    if (address.host.isEmpty())
        return refuse(QStringLiteral("it names no server."));
    if (!validDatabaseName(address.database))
        return refuse(QStringLiteral("the database name \"%1\" must be lower-case letters, digits and _ (at most %2), "
                                     "starting with a letter or _.")
                          .arg(address.database)
                          .arg(MaxNameLength));
    return address;
}

QString companyServerAddress(const QString& listAddress, const QString& code, QString* error)
{
    std::optional<ServerAddress> address = parseServerAddress(listAddress, error);
    if (!address)
        return {};
    const QString name = address->database + QLatin1Char('_') + code.trimmed().toLower();
    // Leaves room for the 8 characters of "_pendra8", which serverRoleName() appends, so a company
    // database name has at most 55. List "kovra" and code "AB1" give "kovra_ab1" (9), whose role
    // "kovra_ab1_pendra8" has 17. A blank code is tested separately because "kovra_" would pass as
    // a name.
    if (code.trimmed().isEmpty() || !validDatabaseName(name) || name.size() + 8 > MaxNameLength) {
        fail(error, QStringLiteral("The company code \"%1\" cannot name a database on the server %2: codes of letters, "
                                   "digits and _ fit.")
                        .arg(code, address->serverName()));
        return {};
    }
    address->database = name;
    return address->text();
}

QString serverRoleName(const QString& database, const QString& user)
{
    return database + QLatin1Char('_') + user.trimmed().toLower();
}

QString locationRefusal(const QString& location, bool remoteServerOnly)
{
    // A malformed server address is refused under either setting; remoteServerOnly decides just
    // about files.
    if (isServerAddress(location)) {
        QString error;
        return parseServerAddress(location, &error) ? QString() : error;
    }
    if (!remoteServerOnly)
        return {};
    return QStringLiteral("The database %1 is a file on this machine, but SERVERTYPE is REMOTE in KOVRA.ini: only "
                          "companies on a database server (postgresql://host[:port]/database) may be used. Set [PATH] "
                          "DIR to the server's address, or remove SERVERTYPE=REMOTE.")
        .arg(QDir::toNativeSeparators(location));
}

} // namespace db
