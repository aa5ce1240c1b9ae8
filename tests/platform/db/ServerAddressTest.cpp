/*
 * Checks how the text of a PostgreSQL server address is taken apart, written back and used to
 * derive names. A table of addresses goes through parseServerAddress(), which gives either host,
 * port and database or a message. The later tests build on that form: text() must restore an
 * address, companyServerAddress() derives one company's database from the list's address,
 * serverRoleName() derives its roles, and locationRefusal() decides which locations may be used.
 * Nothing here opens a connection.
 */
#include "platform/db/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below. When valid is false, host, port and database are placeholders that
// are not compared; when it is true, errorPart is not looked at.
struct AddressCase {
    const char* text;
    bool valid;
    const char* host;
    int port;
    const char* database;
    const char* errorPart;  // a piece of the message for an invalid one
};

class ServerAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressParse, GivesTheServerAndDatabaseOrSaysWhatIsWrong)
{
    const AddressCase& c = GetParam();
    QString error;
    const std::optional<db::ServerAddress> address = db::parseServerAddress(QString::fromUtf8(c.text), &error);
    // This has to be an ASSERT: the branch below dereferences address, which must not happen when
    // parsing failed unexpectedly.
    ASSERT_EQ(address.has_value(), c.valid) << error.toStdString();
    if (c.valid) {
        EXPECT_EQ(address->host.toStdString(), c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->database.toStdString(), c.database);
    } else {
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
    }
}

// The accepted rows show that a missing port becomes 5432, the scheme may be in capitals, one
// trailing separator is dropped and %2F in the host is decoded to a slash. The refused rows cover
// ports of 0, above 65535 or with letters, database names with capitals or other signs, and a user
// name or password in the address.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAddressParse,
    ::testing::Values(
        AddressCase{"postgresql://payroll-db/kovra", true, "payroll-db", 5432, "kovra", ""},
        AddressCase{"postgresql://10.0.0.5:6543/kovra", true, "10.0.0.5", 6543, "kovra", ""},
        AddressCase{"POSTGRESQL://db:5432/kovra_2022", true, "db", 5432, "kovra_2022", ""},
        // A data folder setting ends with a separator; the picker appends one when it is missing.
        AddressCase{"postgresql://db/kovra\\", true, "db", 5432, "kovra", ""},
        AddressCase{"postgresql://db/kovra/", true, "db", 5432, "kovra", ""},
        AddressCase{"postgresql://%2Fvar%2Frun%2Fpostgresql:5433/kovra", true, "/var/run/postgresql", 5433, "kovra", ""},
        AddressCase{"postgresql://db", false, "", 0, "", "names no database"},
        AddressCase{"postgresql://:5432/kovra", false, "", 0, "", "names no server"},
        AddressCase{"postgresql://db:0/kovra", false, "", 0, "", "port \"0\""},
        AddressCase{"postgresql://db:99999/kovra", false, "", 0, "", "port \"99999\""},
        AddressCase{"postgresql://db:54x/kovra", false, "", 0, "", "port \"54x\""},
        AddressCase{"postgresql://db/Kovra", false, "", 0, "", "database name \"Kovra\""},
        AddressCase{"postgresql://db/kovra;drop", false, "", 0, "", "database name"},
        AddressCase{"postgresql://db/kovra/COMPANY", false, "", 0, "", "database name \"kovra/COMPANY\""},
        AddressCase{"postgresql://payroll:secret@db/kovra", false, "", 0, "", "never written into an address"},
        AddressCase{"C:\\KOVRA\\DATA\\", false, "", 0, "", "does not begin with postgresql://"}));

TEST(ServerAddress, TextGivesTheAddressBackWithTheSocketFolderEncoded)
{
    const auto address = db::parseServerAddress(QStringLiteral("postgresql://%2Ftmp%2Fpg:5433/kovra"));
    ASSERT_TRUE(address);
    // The slashes of a socket folder have to be encoded again, since a bare slash would end the
    // host and begin the database name.
    EXPECT_EQ(address->text().toStdString(), "postgresql://%2Ftmp%2Fpg:5433/kovra");
    // serverName() is the decoded form with the port, without scheme or database.
    EXPECT_EQ(address->serverName().toStdString(), "/tmp/pg:5433");
}

TEST(ServerAddress, EachCompanyHasItsOwnDatabaseBesideTheCompanyList)
{
    struct Case {
        const char* list;
        const char* code;
        const char* expected;  // empty: refused
    };
    // The code is put in lower case and joined to the list's database with an underscore, so kovra
    // and DEMO give kovra_demo, and the default port is written out. A code with a hyphen, a blank
    // one, one of 52 letters and a list that is a folder are refused.
    const Case cases[] = {
        {"postgresql://db:5432/kovra\\", "DEMO", "postgresql://db:5432/kovra_demo"},
        {"postgresql://db/kovra", "MULTI", "postgresql://db:5432/kovra_multi"},
        {"postgresql://db/kovra", "A-1", ""},
        {"postgresql://db/kovra", " ", ""},
        {"postgresql://db/kovra", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", ""},
        {"C:\\DATA\\", "DEMO", ""},
    };
    for (const Case& c : cases) {
        QString error;
        const QString address = db::companyServerAddress(QString::fromLatin1(c.list), QString::fromLatin1(c.code), &error);
        EXPECT_EQ(address.toStdString(), c.expected) << c.list << " " << c.code;
        // The message must be there exactly when the address is empty, so a caller can rely on
        // either sign.
        EXPECT_EQ(error.isEmpty(), *c.expected != '\0') << c.code;
    }
}

TEST(ServerAddress, RolesAreThoseOfTheCompanyDatabase)
{
    // The database name goes in front of the user name in lower case, so the same user has a
    // separate role in each company's database.
    EXPECT_EQ(db::serverRoleName(QStringLiteral("kovra_demo"), QStringLiteral("PENDRA8")).toStdString(), "kovra_demo_pendra8");
    EXPECT_EQ(db::serverRoleName(QStringLiteral("kovra_multi"), QStringLiteral("ADSSYS")).toStdString(), "kovra_multi_adssys");
}

TEST(ServerAddress, RemoteServerTypeAdmitsOnlyServerAddresses)
{
    struct Case {
        const char* location;
        bool remoteOnly;
        bool admitted;
    };
    // A file location is admitted only while remoteOnly is off, and a server address in both
    // settings. An address without a database is refused in both as well, as it leads nowhere.
    const Case cases[] = {
        {"/data/COMPANY/DEMO/DEMO.ADD", false, true},
        {"/data/COMPANY/DEMO/DEMO.ADD", true, false},
        {"postgresql://db/kovra_demo", true, true},
        {"postgresql://db/kovra_demo", false, true},
        {"postgresql://db", false, false},
        {"postgresql://db", true, false},
    };
    for (const Case& c : cases) {
        const QString refusal = db::locationRefusal(QString::fromLatin1(c.location), c.remoteOnly);
        EXPECT_EQ(refusal.isEmpty(), c.admitted) << c.location << " " << c.remoteOnly;
    }
    // The message has to name both the setting and the location that it turned down.
    const QString refusal = db::locationRefusal(QStringLiteral("/data/COMPANY/DEMO/DEMO.ADD"), true);
    EXPECT_TRUE(refusal.contains(QLatin1String("SERVERTYPE is REMOTE"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QLatin1String("/data/COMPANY/DEMO/DEMO.ADD"))) << refusal.toStdString();
}

} // namespace
